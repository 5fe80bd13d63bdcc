#include "offline/paint/sparse_tile_group.h"

#include <utility>

#include "offline/paint/proto/paint_protos.sx.h"

namespace carmo_vzd_offline {
namespace paint {

namespace {

// A message's serialization is the concatenation of its fields' in field
// order, and a repeated field's the concatenation of its elements': the
// group is written as pieces, each serialized by TileGroup itself.
void AppendEmpties(int32_t count, std::string* out) {
  static const std::string* const kOne = [] {
    TileGroup one;
    one.add_tiles(std::string());
    return new std::string(one.SerializeAsString());
  }();
  constexpr int32_t kChunk = 256;
  static const std::string* const kMany = [] {
    std::string* many = new std::string();
    for (int32_t i = 0; i < kChunk; ++i) many->append(*kOne);
    return many;
  }();
  out->reserve(out->size() + static_cast<size_t>(count) * kOne->size());
  for (; count >= kChunk; count -= kChunk) out->append(*kMany);
  for (; count > 0; --count) out->append(*kOne);
}

}  // namespace

void SparseTileGroup::Add(std::string payload) {
  if (payload.empty()) {
    AddEmpty(1);
    return;
  }
  payloads_.push_back(Payload{trailing_empties_, std::move(payload)});
  trailing_empties_ = 0;
  ++size_;
}

void SparseTileGroup::AddEmpty(int32_t count) {
  trailing_empties_ += count;
  size_ += count;
}

void SparseTileGroup::Clear() {
  payloads_.clear();
  trailing_empties_ = 0;
  size_ = 0;
}

void SparseTileGroup::Swap(SparseTileGroup* other) {
  payloads_.swap(other->payloads_);
  std::swap(trailing_empties_, other->trailing_empties_);
  std::swap(size_, other->size_);
}

void SparseTileGroup::TakeSerialized(bool last, int32_t index, std::string* out) {
  TileGroup batch;  // payloads that follow one another without empties
  for (Payload& p : payloads_) {
    if (p.empties_before > 0) {
      batch.AppendToString(out);
      batch.Clear();
      AppendEmpties(p.empties_before, out);
    }
    *batch.add_tiles() = std::move(p.bytes);
  }
  batch.AppendToString(out);
  AppendEmpties(trailing_empties_, out);
  TileGroup rest;
  if (last) rest.set_last_group(true);
  if (index >= 0) rest.set_group_index(index);
  rest.AppendToString(out);
  Clear();
}

}  // namespace paint
}  // namespace carmo_vzd_offline

// The tiles of one TileGroup being built, with every run of empty payloads
// held as a count: a group of millions of filled-in empty tiles costs what
// its payloads do.
#ifndef VZD_OFFLINE_PAINT_SPARSE_TILE_GROUP_H_
#define VZD_OFFLINE_PAINT_SPARSE_TILE_GROUP_H_

#include <stdint.h>

#include <string>
#include <vector>

namespace carmo_vzd_offline {
namespace paint {

class SparseTileGroup {
 public:
  int32_t size() const { return size_; }
  bool AllPayloadsEmpty() const { return payloads_.empty(); }
  // Entries held: one per non-empty payload.
  size_t PayloadCount() const { return payloads_.size(); }

  void Add(std::string payload);
  void AddEmpty(int32_t count);
  void Clear();
  void Swap(SparseTileGroup* other);

  // Appends the serialized TileGroup of these tiles, `last_group` when
  // `last`, `group_index` when `index` is not below 0: the bytes the message
  // holding them all would serialize to. Moves the payloads out.
  void TakeSerialized(bool last, int32_t index, std::string* out);

 private:
  struct Payload {
    int32_t empties_before;
    std::string bytes;
  };

  std::vector<Payload> payloads_;
  int32_t trailing_empties_ = 0;
  int32_t size_ = 0;
};

}  // namespace paint
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_PAINT_SPARSE_TILE_GROUP_H_

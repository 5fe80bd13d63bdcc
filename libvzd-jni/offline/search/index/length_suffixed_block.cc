#include "offline/search/index/length_suffixed_block.h"

#include <algorithm>
#include <utility>

#include "offline/common/io/window_reader.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

common::Status Damaged() { return common::Status(common::kUnknown, 0); }

uint32_t LoadLittleEndian32(const char* p) {
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

// The footer is searched for in one read of this many bytes at the end.
constexpr int64_t kFooterProbe = 4096;

}  // namespace

common::Status AppendLengthSuffixedBlock(const std::string& block, std::string* out) {
  if (block.size() > kMaxLengthSuffixedBlock) return Damaged();
  const uint32_t n = static_cast<uint32_t>(block.size());
  out->append(block);
  const char length[4] = {static_cast<char>(n), static_cast<char>(n >> 8),
                          static_cast<char>(n >> 16), static_cast<char>(n >> 24)};
  out->append(length, 4);
  return common::Status();
}

common::Status WriteLengthSuffixedBlock(const std::string& block, common::Writer* writer) {
  std::string framed;
  VZD_RETURN_IF_ERROR(AppendLengthSuffixedBlock(block, &framed));
  return writer->Write(framed.data(), framed.size());
}

common::Status ReadIndexFooter(std::unique_ptr<common::Reader>* reader, std::string* out) {
  const int64_t size = (*reader)->Size();
  if (size < 4) return Damaged();
  const int64_t probe = std::min(size, kFooterProbe);
  std::string tail(static_cast<size_t>(probe), '\0');
  VZD_RETURN_IF_ERROR((*reader)->Read(size - probe, probe, &tail[0]));
  const int64_t length = LoadLittleEndian32(tail.data() + probe - 4);
  if (length > size - 4) return Damaged();
  if (length <= probe - 4) {
    out->assign(tail, static_cast<size_t>(probe - 4 - length), static_cast<size_t>(length));
  } else {
    if (length > kMaxLengthSuffixedBlock) return Damaged();
    std::string block(static_cast<size_t>(length), '\0');
    VZD_RETURN_IF_ERROR((*reader)->Read(size - 4 - length, length, &block[0]));
    *out = std::move(block);
  }
  *reader = std::make_unique<common::WindowReader>(std::move(*reader), 0, size - 4 - length);
  return common::Status();
}

common::Status PopLengthSuffixedBlock(std::string* data, std::string* out) {
  if (data->size() < 4) return Damaged();
  const size_t before = data->size() - 4;
  const uint32_t length = LoadLittleEndian32(data->data() + before);
  if (length > before) return Damaged();
  out->assign(*data, before - length, length);
  data->resize(before - length);
  return common::Status();
}

}  // namespace search
}  // namespace carmo_vzd_offline

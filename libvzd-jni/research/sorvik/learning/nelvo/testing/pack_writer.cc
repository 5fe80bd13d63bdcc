/*
 * Serialises records into the bytes of a tensor pack and computes where each record's data begins.
 * Add collects records, which may then be altered, and Bytes and DataOffset walk them in the same
 * order, so a change of layout in one has to be made in the other.
 */
#include "research/sorvik/learning/nelvo/testing/pack_writer.h"

#include <cstring>

namespace sorvik {
namespace nelvo {
namespace testing {
namespace {

// Copies the value in the host's byte order; the argument's type sets the field width.
template <class T>
void Append(std::string* out, T value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out->append(bytes, sizeof value);
}

}  // namespace

PackWriter& PackWriter::Add(const std::string& name, Shape shape,
                            const std::vector<float>& values) {
  PackRecord r;
  r.name = name;
  r.shape = shape;
  r.values = values;
  records_.push_back(r);
  return *this;
}

std::string PackWriter::Bytes() const {
  std::string out;
  Append(&out, header_magic_);
  Append(&out, static_cast<uint32_t>(count_ < 0 ? records_.size() : count_));
  for (const PackRecord& r : records_) {
    const int64_t data_size = r.data_size < 0 ? 4 * static_cast<int64_t>(r.values.size())
                                              : r.data_size;
    Append(&out, r.magic);
    Append(&out, static_cast<uint32_t>(r.name.size()));
    Append(&out, static_cast<uint32_t>(data_size));
    Append(&out, r.shape.batch);
    Append(&out, r.shape.height);
    Append(&out, r.shape.width);
    Append(&out, r.shape.depth);
    out += r.name;
    // Padding counts from the start of the file. A first record named "w" ends its name at 12 + 28
    // + 1 = 41, so 7 zeros bring its data to 48.
    out.append((kTensorDataAlignment - out.size() % kTensorDataAlignment) % kTensorDataAlignment,
               '\0');
    for (float v : r.values) Append(&out, v);
  }
  return out + trailer_;
}

// Needs 0 <= i < record_count(). Steps over the values actually held, as Bytes writes them, not
// over an overridden data_size.
int64_t PackWriter::DataOffset(int i) const {
  int64_t offset = kTensorPackHeaderSize;
  for (int k = 0;; ++k) {
    const PackRecord& r = records_[static_cast<size_t>(k)];
    offset += kTensorRecordHeaderSize + static_cast<int64_t>(r.name.size());
    offset += (kTensorDataAlignment - offset % kTensorDataAlignment) % kTensorDataAlignment;
    if (k == i) return offset;
    offset += 4 * static_cast<int64_t>(r.values.size());
  }
}

}  // namespace testing
}  // namespace nelvo
}  // namespace sorvik

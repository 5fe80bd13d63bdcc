// WriteTracker: a Writer that counts the bytes written through it, so that
// what is written can record its own file offsets.
#ifndef VZD_OFFLINE_SEARCH_INDEX_WRITE_TRACKER_H_
#define VZD_OFFLINE_SEARCH_INDEX_WRITE_TRACKER_H_

#include <stdint.h>

#include "offline/common/io/reader.h"

namespace carmo_vzd_offline {
namespace search {

class WriteTracker : public common::Writer {
 public:
  // `output` is borrowed.
  explicit WriteTracker(common::Writer* output) : output_(output) {}

  // Counts the bytes once the output took them.
  common::Status Write(const void* data, size_t size) override {
    common::Status s = output_->Write(data, size);
    if (s.ok()) position_ += size;
    return s;
  }
  common::Status Close() override { return output_->Close(); }

  uint64_t position() const { return position_; }

 private:
  common::Writer* output_;
  uint64_t position_ = 0;
};

}  // namespace search
}  // namespace carmo_vzd_offline

#endif  // VZD_OFFLINE_SEARCH_INDEX_WRITE_TRACKER_H_

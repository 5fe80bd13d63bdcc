// Test-only writer of tensor packs (the system only reads them). Records are
// written as the reader expects them; each part of the layout can also be
// set by hand, so that tests and fuzz seeds can make every kind of broken
// pack.
//
//   PackWriter pack;
//   pack.Add("w", {1, 1, 2, 2}, {1, 2, 3, 4});
//   pack.mutable_record(0)->magic = 0;   // a bad record magic
//   std::string bytes = pack.Bytes();
#ifndef RESEARCH_SORVIK_LEARNING_NELVO_TESTING_PACK_WRITER_H_
#define RESEARCH_SORVIK_LEARNING_NELVO_TESTING_PACK_WRITER_H_

#include <cstdint>
#include <string>
#include <vector>

#include "research/sorvik/learning/nelvo/tensor_pack.h"
#include "research/sorvik/learning/nelvo/testing/model_builder.h"

namespace sorvik {
namespace nelvo {
namespace testing {

struct PackRecord {
  uint32_t magic = kTensorHeaderMagic;
  std::string name;
  Shape shape{0, 0, 0, 0};
  std::vector<float> values;
  // The data size written in the header; -1: 4 bytes per value.
  int64_t data_size = -1;
};

class PackWriter {
 public:
  // A record of `values`, which should hold every element of `shape`.
  PackWriter& Add(const std::string& name, Shape shape, const std::vector<float>& values);
  PackRecord* mutable_record(int i) { return &records_[static_cast<size_t>(i)]; }
  int record_count() const { return static_cast<int>(records_.size()); }

  void set_header_magic(uint64_t magic) { header_magic_ = magic; }
  // The record count written in the header; -1: the number of records.
  void set_count(int64_t count) { count_ = count; }
  // Bytes written after the last record.
  void set_trailer(const std::string& trailer) { trailer_ = trailer; }

  // The file's bytes: the header, each record with its name, the zero
  // padding to the next multiple of 16 and its values, then the trailer.
  std::string Bytes() const;
  // The file offset at which record i's data starts in Bytes().
  int64_t DataOffset(int i) const;

 private:
  std::vector<PackRecord> records_;
  uint64_t header_magic_ = kTensorPackHeaderMagic;
  int64_t count_ = -1;
  std::string trailer_;
};

}  // namespace testing
}  // namespace nelvo
}  // namespace sorvik

#endif  // RESEARCH_SORVIK_LEARNING_NELVO_TESTING_PACK_WRITER_H_

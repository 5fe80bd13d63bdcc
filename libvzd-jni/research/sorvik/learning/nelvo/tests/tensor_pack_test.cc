// Tensor packs written by the test pack writer and read in place; the file
// stream that feeds model files to the parser.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/ifstream_input_stream.h"
#include "research/sorvik/learning/nelvo/nelvo.sx.h"
#include "research/sorvik/learning/nelvo/tensor_pack.h"
#include "research/sorvik/learning/nelvo/testing/fatal_pattern.h"
#include "research/sorvik/learning/nelvo/testing/model_builder.h"
#include "research/sorvik/learning/nelvo/testing/pack_writer.h"
#include "serix/io/coded_stream.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::FatalPattern;
using testing::PackWriter;
using testing::ScratchDirectory;

// Packs are assembled in memory by PackWriter, written to a scratch directory and opened with
// TensorPack, which maps the file and hands out tensors that point into it. The good layouts check
// names, shapes, values and alignment; the death tests damage one part of a layout and expect the
// exact check that should stop it. The last two tests cover the stream, first by itself for reads,
// skips and failures, then as the source of a parsed graph. Tensors taken from a pack must not be
// used after the pack is gone.
std::vector<float> Values(const Tensor<float>& t) {
  return std::vector<float>(t.data(), t.data() + t.count());
}

// Each test gets a new fixture and so its own directory. All packs in a test go to the same name,
// "pack", so a test that writes more than once should be finished with the earlier pack first.
class TensorPackTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& bytes) { return dir_.Write("pack", bytes); }
  ScratchDirectory dir_;
};
using TensorPackDeathTest = TensorPackTest;

TEST_F(TensorPackTest, HeaderAloneIsAnEmptyPack) {
  const std::string bytes = PackWriter().Bytes();
  // The length 12 is passed explicitly because the literal contains zero bytes and would otherwise
  // end at the first one. The header is 8 bytes of magic and 4 bytes of record count, here 0.
  ASSERT_EQ(bytes, std::string("\x48\x8d\xb4\x41\xd8\x78\x4d\xd5\0\0\0\0", 12));
  TensorPack pack(Write(bytes));
  EXPECT_TRUE(pack.GetTensorNames().empty());
  EXPECT_EQ(pack.ReleasePages(), 0);
}

TEST_F(TensorPackTest, RecordsAreBorrowedAlignedViewsOfTheFile) {
  PackWriter w;
  w.Add("", {1, 1, 1, 1}, {0.5f});
  w.Add("conv1", {2, 1, 1, 3}, {1, 2, 3, 4, 5, 6});
  w.Add("empty", {0, 4, 4, 4}, {});
  TensorPack pack(Write(w.Bytes()));
  std::vector<std::string> names = pack.GetTensorNames();
  // Sorting keeps the test independent of the order in which the pack lists its names.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"", "conv1", "empty"}));
  const Tensor<float>* t = pack.GetTensor("conv1");
  EXPECT_FALSE(t->owns_data());
  // The tensor has 6 elements but no storage of its own; its data pointer leads into the mapped
  // file.
  EXPECT_EQ(t->storage_count(), 0);
  EXPECT_EQ(t->scale(), 1.0f);
  EXPECT_EQ((std::vector<int>{t->batch(), t->height(), t->width(), t->depth()}),
            (std::vector<int>{2, 1, 1, 3}));
  EXPECT_EQ(Values(*t), (std::vector<float>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(t->data()) % 16, 0u);
  EXPECT_EQ(Values(*pack.GetTensor("")), std::vector<float>{0.5f});
  // A record with a zero dimension has no data, yet it is listed and can be fetched like the
  // others.
  EXPECT_EQ(pack.GetTensor("empty")->count(), 0);
  // Dropping the resident pages keeps the values readable.
  EXPECT_EQ(pack.ReleasePages(), 0);
  EXPECT_EQ(Values(*t), (std::vector<float>{1, 2, 3, 4, 5, 6}));
}

// The pack header takes 12 bytes and the record header 28, so the first name starts at 40. Names
// of 0, 4 and 5 bytes end at 40, 44 and 45 and are padded to 48; one of 21 bytes ends at 61 and is
// padded to 64.
TEST_F(TensorPackTest, DataStartsAtTheNextMultipleOfSixteenAfterTheName) {
  const struct {
    size_t name_length;
    int64_t data_offset;
  } cases[] = {{0, 48}, {4, 48}, {5, 48}, {21, 64}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name_length);
    PackWriter w;
    w.Add(std::string(c.name_length, 'n'), {1, 1, 1, 2}, {7.0f, -8.0f});
    // The second record shows that the reader resumes at the right byte after the padding and data
    // of the first.
    w.Add("next", {1, 1, 1, 1}, {9.0f});
    EXPECT_EQ(w.DataOffset(0), c.data_offset);
    const std::string bytes = w.Bytes();
    float first;
    // Copying the bytes avoids reading a float through a char pointer that may not be aligned for
    // it.
    std::memcpy(&first, bytes.data() + c.data_offset, 4);
    EXPECT_EQ(first, 7.0f);
    TensorPack pack(Write(bytes));
    EXPECT_EQ(Values(*pack.GetTensor(std::string(c.name_length, 'n'))),
              (std::vector<float>{7.0f, -8.0f}));
    EXPECT_EQ(Values(*pack.GetTensor("next")), std::vector<float>{9.0f});
  }
}

// The records differ in depth as well as values, so a mix of the first one's shape and the second
// one's data would show.
TEST_F(TensorPackTest, TheFirstRecordOfANameWins) {
  PackWriter w;
  w.Add("w", {1, 1, 1, 2}, {1, 2});
  w.Add("w", {1, 1, 1, 3}, {3, 4, 5});
  TensorPack pack(Write(w.Bytes()));
  EXPECT_EQ(pack.GetTensorNames(), std::vector<std::string>{"w"});
  EXPECT_EQ(pack.GetTensor("w")->depth(), 2);
  EXPECT_EQ(Values(*pack.GetTensor("w")), (std::vector<float>{1, 2}));
}

// The change is applied to a sound pack before its bytes are produced; source, line and text then
// identify the check that must fire.
struct BadPack {
  const char* what;
  std::function<void(PackWriter*)> change;
  const char* source;
  int line;
  std::string text;
};

const std::string kEndianness =
    "Check failed: magic_number == kTensorPackHeaderMagic Magic number incorrect. Are you "
    "reading & writing between architectures with different endianness?";

// Some cases are chosen to get past the simpler checks. The shape {-1, -2, 1, 1} multiplies to 2,
// which matches the 8 bytes of data, so only the sign check can stop it. The shape {65536, 65536,
// 1, 1} has 2^32 elements, which would wrap to 0 in 32 bits.
TEST_F(TensorPackDeathTest, EveryBrokenLayoutStopsAtItsCheck) {
  const std::vector<BadPack> cases = {
      {"a byte after the last record", [](PackWriter* w) { w->set_trailer("x"); }, "tensor_pack",
       197, "Check failed: p == mmapped_array_ + length_ "},
      {"the other byte order", [](PackWriter* w) { w->set_header_magic(0x488DB441D8784DD5ull); },
       "tensor_pack", 41, kEndianness},
      {"a bad record magic, whatever follows",
       [](PackWriter* w) {
         // Both records are damaged, but the failure must come from the magic of the first, which
         // shows that it is checked before anything in the second record is read.
         w->mutable_record(0)->magic = 0x792B8A85u;
         w->mutable_record(1)->data_size = 3;
       },
       "tensor_pack", 72, "Check failed: magic_number == kTensorHeaderMagic "},
      {"a count beyond the records", [](PackWriter* w) { w->set_count(3); }, "tensor_pack", 66,
       "Check failed: end - p >= kTensorRecordHeaderSize "},
      {"a record header cut short",
       [](PackWriter* w) {
         // The count promises a third record, and the trailer supplies 27 bytes for it, one short
         // of the 28 a record header needs.
         w->set_count(3);
         w->set_trailer(std::string(27, '\0'));
       },
       "tensor_pack", 66, "Check failed: end - p >= kTensorRecordHeaderSize "},
      {"a data size past the end", [](PackWriter* w) { w->mutable_record(1)->data_size = 1 << 20; },
       "tensor_pack", 80, "Check failed: end - p >= data_size "},
      {"a data size short of the shape",
       [](PackWriter* w) {
         // The shape {1, 1, 1, 2} needs 8 bytes but the record states 4. The file holds more than
         // that, so the check against its end passes and the comparison with the shape is the one
         // that fails.
         w->mutable_record(0)->data_size = 4;
         w->mutable_record(0)->values.push_back(0);
       },
       "tensor_pack", 82, "Check failed: data_size == 4 * element_count "},
      {"a data size beyond the shape",
       [](PackWriter* w) { w->mutable_record(0)->values.push_back(0); }, "tensor_pack", 82,
       "Check failed: data_size == 4 * element_count "},
      {"a negative dimension with a matching size",
       [](PackWriter* w) { w->mutable_record(0)->shape = {-1, -2, 1, 1}; }, "tensor_storage", 86,
       "Check failed: batch >= 0 "},
      {"a count beyond int32",
       [](PackWriter* w) { w->mutable_record(0)->shape = {1 << 16, 1 << 16, 1, 1}; },
       "tensor_storage", 92,
       "Check failed: element_count <= std::numeric_limits<int32_t>::max() "},
  };
  for (const BadPack& c : cases) {
    SCOPED_TRACE(c.what);
    PackWriter w;
    w.Add("ab", {1, 1, 1, 2}, {1, 2});
    w.Add("cd", {1, 1, 1, 1}, {3});
    c.change(&w);
    // The file is written before the death statement, so only opening the pack can cause the
    // expected exit.
    const std::string path = Write(w.Bytes());
    EXPECT_DEATH(TensorPack pack(path), FatalPattern(c.source, c.line, c.text));
  }
}

TEST_F(TensorPackDeathTest, NamesAndPaddingPastTheEndAreFatal) {
  // A name that reaches past the end: the header promises 100 bytes.
  PackWriter w;
  w.Add("abc", {0, 0, 0, 0}, {});
  std::string bytes = w.Bytes();
  // Keeps the header, the record header and the name, 43 bytes in all, and cuts off the padding up
  // to 48.
  bytes.resize(12 + 28 + 3);
  // Byte 16 follows the 12-byte header and the 4-byte record magic and is the low byte of the name
  // length. Only 3 bytes remain for the 100 it now claims.
  bytes[16] = 100;
  EXPECT_DEATH(TensorPack pack(Write(bytes)),
               FatalPattern("tensor_pack", 76, "Check failed: end - p >= name_length "));
  // A name that ends the file before its padding.
  bytes[16] = 3;
  // The name now fits exactly and ends at byte 43, but the 5 bytes of padding up to 48 are not
  // there.
  EXPECT_DEATH(TensorPack pack(Write(bytes)),
               FatalPattern("tensor_pack", 79, "Check failed: end - p >= padding "));
}

TEST_F(TensorPackDeathTest, FilesThatCannotBeMappedOrReadAreFatal) {
  // An empty file opens, but mmap refuses a length of zero, so the failure appears at the mapping
  // and not at the open.
  EXPECT_DEATH(TensorPack pack(Write("")),
               FatalPattern("tensor_pack", 132, "Check failed: mmapped_array_ != ((void *)-1) "));
  // The magic is correct but the count is absent: 8 bytes are fewer than the 12-byte header, and
  // the size is checked before the magic is read.
  EXPECT_DEATH(TensorPack pack(Write(std::string("\x48\x8d\xb4\x41\xd8\x78\x4d\xd5", 8))),
               FatalPattern("tensor_pack", 38, "Check failed: end - p >= kTensorPackHeaderSize "));
  EXPECT_DEATH(TensorPack pack(dir_.PathOf("missing")),
               FatalPattern("tensor_pack", 120, "Check failed: fd_ != -1 "));
}

// Names are matched exactly, including case, so "W" does not find "w".
TEST_F(TensorPackDeathTest, AskingForANameThePackDoesNotHoldIsFatal) {
  PackWriter w;
  w.Add("w", {1, 1, 1, 1}, {1});
  TensorPack pack(Write(w.Bytes()));
  EXPECT_DEATH(pack.GetTensor("W"),
               FatalPattern("tensor_pack", 205, "Check failed: it != named_tensors_.end() No tensor W."));
}

// Ten bytes read through an 8-byte buffer give 8, then a short read of 2, then -1. A caller must
// use the returned count, since the rest of the buffer keeps its old bytes.
TEST(IfstreamInputStreamTest, ReadsUntilTheEndThenFails) {
  ScratchDirectory dir;
  IfstreamInputStream stream(dir.Write("ten", "0123456789"));
  char buffer[8];
  EXPECT_EQ(stream.Read(buffer, 8), 8);
  EXPECT_EQ(std::string(buffer, 8), "01234567");
  EXPECT_EQ(stream.Read(buffer, 8), 2);
  EXPECT_EQ(std::string(buffer, 2), "89");
  EXPECT_EQ(stream.Read(buffer, 8), -1);
  EXPECT_FALSE(stream.read_failed());  // only the end of the file

  IfstreamInputStream missing(dir.PathOf("missing"));
  // A file that could not be opened reports -1 on the first read, as the end of a file does, while
  // Skip reports that it moved 0 bytes.
  EXPECT_EQ(missing.Read(buffer, 8), -1);
  EXPECT_EQ(missing.Skip(5), 0);

  // A directory opens, but its first read fails: an error, not an empty file.
  IfstreamInputStream directory(dir.path());
  ASSERT_TRUE(directory.is_open());
  EXPECT_EQ(directory.Read(buffer, 8), -1);
  EXPECT_TRUE(directory.read_failed());

  // Reads the ten-byte file written at the start of the test; skipping 7 leaves "789".
  IfstreamInputStream skipping(dir.PathOf("ten"));
  EXPECT_EQ(skipping.Skip(7), 7);
  EXPECT_EQ(skipping.Read(buffer, 8), 3);
  EXPECT_EQ(std::string(buffer, 3), "789");
}

TEST(IfstreamInputStreamTest, FeedsAModelFileToTheParser) {
  ScratchDirectory dir;
  testing::GraphBuilder g;
  g.Input("x").Output("y").InlineParam(testing::PlainTensor("w", {1, 1, 1, 2}, {1.5f, 2.5f}));
  // The extension and its negative value give the parse something beyond plain fields to carry
  // through.
  g.Op("Mul", {"x", "w"}, {"y"})->MutableExtension(Local2DConnection::ext)->set_pad(-1);
  const std::string path = dir.Write("model", g.Serialized());

  ::zentrik::serix::io::CopyingInputStreamAdaptor adaptor(new IfstreamInputStream(path), 3);
  // The adaptor now deletes the stream allocated for it; without this call the stream would leak.
  // Its block size of 3 makes the parser take the file in many small pieces.
  adaptor.SetOwnsSource(true);
  ComputeGraphProto read;
  {
    ::zentrik::serix::io::CodedInputStream coded(&adaptor);
    ASSERT_TRUE(read.ParseFromCodedStream(&coded));
  }
  EXPECT_EQ(read.SerializeAsString(), g.Serialized());
  // The coded stream returns unread bytes to the adaptor when it is destroyed, so the byte count
  // is taken after its scope has closed.
  EXPECT_EQ(adaptor.ByteCount(), static_cast<int64_t>(g.Serialized().size()));
  EXPECT_EQ(read.ops(0).GetExtension(Local2DConnection::ext).pad(), -1);
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik

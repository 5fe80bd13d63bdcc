// Tensors and holders: shapes and storage, the message conversions in every
// data encoding, clones, holders, and every fatal check.
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/nelvo.sx.h"
#include "research/sorvik/learning/nelvo/tensor.h"
#include "research/sorvik/learning/nelvo/tensor_memory_pool.h"
#include "research/sorvik/learning/nelvo/testing/fatal_pattern.h"
#include "research/sorvik/learning/nelvo/testing/model_builder.h"

namespace sorvik {
namespace nelvo {
namespace {

using testing::FatalPattern;
using testing::Float16Tensor;
using testing::Int8Tensor;
using testing::PlainTensor;

// Comparing representations tells apart what == cannot: it would reject two identical NaNs and
// take 0 and -0 for equal.
uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// The value of a half written from its definition: (-1)^s * 2^(e-15) *
// (1 + m/1024), subnormals (-1)^s * m * 2^-24, e = 31 infinity or NaN.
uint32_t ExpectedHalfBits(uint16_t h) {
  const bool negative = (h & 0x8000) != 0;
  const int e = (h >> 10) & 0x1f;
  const int m = h & 0x3ff;
  // Built from bits, so that a NaN's payload does not depend on arithmetic. The 10 mantissa bits
  // move to the top of the float's 23: for 0x7E01, m = 0x201 becomes 0x402000, and with the
  // exponent 0x7fc02000.
  if (e == 31) return (negative ? 0x80000000u : 0u) | 0x7f800000u | (static_cast<uint32_t>(m) << 13);
  // 1024 + m is the mantissa times 2^10, hence e - 25 in place of e - 15: 0x3C00 has e = 15 and m
  // = 0, so 1024 * 2^-10 = 1. Each half fits a float exactly, so the cast to float never rounds,
  // and negating zero yields -0.
  const double magnitude = e == 0 ? std::ldexp(m, -24) : std::ldexp(1024 + m, e - 25);
  return Bits(static_cast<float>(negative ? -magnitude : magnitude));
}

template <class T>
void ExpectNew(const Tensor<T>& t) {
  EXPECT_EQ(t.batch(), 0);
  EXPECT_EQ(t.height(), 0);
  EXPECT_EQ(t.width(), 0);
  EXPECT_EQ(t.depth(), 0);
  EXPECT_EQ(t.count(), 0);
  EXPECT_EQ(t.scale(), 1.0f);
  EXPECT_TRUE(t.owns_data());
  EXPECT_EQ(t.storage_count(), 0);
  EXPECT_EQ(t.data(), nullptr);
}

TEST(TensorTest, NewTensorsAreEmptyOwningTensorsOfTheirType) {
  Tensor<float> f;
  Tensor<unsigned char> u;
  ExpectNew(f);
  ExpectNew(u);
  EXPECT_TRUE(f.IsOfType<float>());
  EXPECT_FALSE(f.IsOfType<unsigned char>());
  EXPECT_TRUE(u.IsOfType<unsigned char>());
  EXPECT_EQ(f.TypeId(), TypeTagOf<float>());
  EXPECT_NE(TypeTagOf<float>(), TypeTagOf<unsigned char>());
}

TEST(TensorTest, ResizeKeepsTheFirstValuesAndZeroesTheRest) {
  Tensor<float> t;
  t.Resize(1, 1, 2, 3, false);
  for (int i = 0; i < 6; ++i) t.data()[i] = static_cast<float>(i + 1);
  t.Resize(1, 2, 2, 3, false);
  EXPECT_EQ(t.count(), 12);
  EXPECT_EQ(t.storage_count(), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(t.data()[i], i < 6 ? i + 1.0f : 0.0f) << i;
  // Shrinking keeps the first values; discarding only sizes the storage.
  t.Resize(1, 1, 1, 2, false);
  EXPECT_EQ(t.data()[0], 1.0f);
  EXPECT_EQ(t.data()[1], 2.0f);
  // With the last argument true the old values need not survive, so only the sizes are checked
  // here.
  t.Resize(2, 2, 2, 2, true);
  EXPECT_EQ(t.storage_count(), 16);
  EXPECT_EQ(t.count(), 16);

  Tensor<unsigned char> u;
  u.Resize(1, 1, 1, 3, false);
  u.data()[0] = 7;
  u.Resize(1, 1, 1, 5, false);
  EXPECT_EQ(std::vector<int>(u.data(), u.data() + 5), (std::vector<int>{7, 0, 0, 0, 0}));
}

TEST(TensorTest, AZeroDimensionMakesAnEmptyTensorBesideAnyOthers) {
  Tensor<float> t;
  // The other three dimensions multiply to 2^50, far past int32, but the count is 0 and the resize
  // has to go through. A limit applied to partial products would stop here.
  t.Resize(131072, 131072, 0, 65536, false);
  EXPECT_EQ(t.count(), 0);
  EXPECT_EQ(t.storage_count(), 0);
  std::unique_ptr<TensorBase> copy = t.Clone();
  EXPECT_EQ(copy->count(), 0);
  EXPECT_EQ(copy->height(), 131072);
}

TEST(TensorTest, BorrowedTensorKeepsItsCountAndClonesIntoAnOwningCopy) {
  float values[4] = {1.5f, -2.0f, 3.0f, 4.0f};
  {
    Tensor<float> borrowed(1, 2, 2, 1, values);
    EXPECT_FALSE(borrowed.owns_data());
    EXPECT_EQ(borrowed.data(), values);
    // storage_count() covers owned storage only, so it is 0 although count() is 4.
    EXPECT_EQ(borrowed.storage_count(), 0);
    borrowed.ResizeStorage(0, false);  // the current count: nothing happens
    EXPECT_EQ(borrowed.data(), values);

    std::unique_ptr<TensorBase> copy = borrowed.Clone();
    ASSERT_TRUE(copy->IsOfType<float>());
    const auto& c = static_cast<const Tensor<float>&>(*copy);
    EXPECT_TRUE(c.owns_data());
    EXPECT_NE(c.data(), values);
    EXPECT_EQ(c.storage_count(), 4);
    EXPECT_EQ((std::vector<float>(c.data(), c.data() + 4)),
              (std::vector<float>(values, values + 4)));
    // Four floats of 4 bytes, the copy's block alone: the caller's array is outside the pool. The
    // counters are shared by the whole process, so a block still held elsewhere would change this
    // figure.
    EXPECT_EQ(TensorMemoryPool::GetCounters().in_use_bytes, 16u);
  }
  // The copy's block went back, and with it the pool.
  EXPECT_FALSE(TensorMemoryPool::GetCounters().table_exists);
}

TEST(TensorTest, FromProtoReadsPlainValues) {
  Tensor<float> t;
  t.FromProto(PlainTensor("w", {1, 1, 1, 3}, {0.5f, -1.0f, 2.0f}));
  EXPECT_EQ(t.depth(), 3);
  EXPECT_EQ(std::vector<float>(t.data(), t.data() + 3), (std::vector<float>{0.5f, -1.0f, 2.0f}));
  t.FromProto(PlainTensor("e", {0, 3, 3, 3}, {}));
  EXPECT_EQ(t.count(), 0);
}

TEST(TensorTest, FromProtoReadsSignedBytesTimesTheScale) {
  Tensor<float> t;
  TensorProto p = Int8Tensor("q", {1, 1, 1, 2}, {}, 0.5f);
  // The raw bytes pin down the sign: 0xff is read as -1, not 255, so -1 * 0.5 = -0.5, and 0x02
  // gives 2 * 0.5 = 1.
  p.set_compressed_data(std::string("\xff\x02", 2));
  t.FromProto(p);
  EXPECT_EQ(t.data()[0], -0.5f);
  EXPECT_EQ(t.data()[1], 1.0f);
  t.FromProto(Int8Tensor("q", {1, 1, 1, 3}, {-128, 127, 0}, 2.0f));
  EXPECT_EQ(std::vector<float>(t.data(), t.data() + 3), (std::vector<float>{-256.0f, 254.0f, 0.0f}));
}

TEST(TensorTest, FromProtoConvertsEveryHalfOfTheData) {
  Tensor<float> t;
  // Ten bytes for four elements: five halves, all converted.
  t.FromProto(Float16Tensor("h", {1, 1, 2, 2}, {0x3C00, 0xC000, 0x7C00, 0x0001, 0x7E01}));
  // count() comes from the shape, 1 * 1 * 2 * 2 = 4, whereas the storage follows the data length,
  // 10 / 2 = 5. Index 4, read below, is past count() yet inside the storage.
  EXPECT_EQ(t.count(), 4);
  EXPECT_EQ(t.storage_count(), 5);
  EXPECT_EQ(t.data()[0], 1.0f);
  EXPECT_EQ(t.data()[1], -2.0f);
  EXPECT_EQ(t.data()[2], std::numeric_limits<float>::infinity());
  EXPECT_EQ(t.data()[3], std::ldexp(1.0f, -24));
  EXPECT_EQ(Bits(t.data()[4]), 0x7fc02000u);  // the NaN keeps its payload

  // Every half, subnormals included, against the definition.
  for (uint32_t h = 0; h <= 0xffff; ++h) {
    // The counter has 32 bits because a uint16_t could never exceed 0xffff and the loop would not
    // end. ASSERT stops at the first mismatch instead of reporting thousands.
    ASSERT_EQ(Bits(HalfToFloat(static_cast<uint16_t>(h))), ExpectedHalfBits(static_cast<uint16_t>(h)))
        << std::hex << h;
  }
}

TEST(TensorTest, TheBuildersHalvesConvertBackToTheirValues) {
  // The test builder encodes FLOAT16 parameters from floats: every finite
  // half survives the trip, values between halves round to the nearest.
  for (uint32_t h = 0; h <= 0xffff; ++h) {
    const float f = HalfToFloat(static_cast<uint16_t>(h));
    if (std::isnan(f)) {
      EXPECT_TRUE(std::isnan(HalfToFloat(testing::FloatToHalf(f))));
      continue;
    }
    ASSERT_EQ(testing::FloatToHalf(f), h) << std::hex << h;
  }
  // 1 + 2^-11 lies midway between 0x3C00 (1) and 0x3C01 (1 + 2^-10), and the even code wins. The
  // next value is midway between 0x3C01 and 0x3C02, so the same rule rounds it up.
  EXPECT_EQ(testing::FloatToHalf(1.0f + std::ldexp(1.0f, -11)), 0x3C00);  // tie to even
  EXPECT_EQ(testing::FloatToHalf(1.0f + 3 * std::ldexp(1.0f, -11)), 0x3C02);
  EXPECT_EQ(testing::FloatToHalf(std::ldexp(1.0f, -25)), 0x0000);  // tie to even zero
  EXPECT_EQ(testing::FloatToHalf(std::ldexp(1.5f, -25)), 0x0001);
  // 65520 is midway between the largest finite half, 65504, and 65536; the tie goes to infinity.
  EXPECT_EQ(testing::FloatToHalf(65520.0f), 0x7C00);
  EXPECT_EQ(testing::FloatToHalf(-1e-30f), 0x8000);
}

TEST(TensorTest, ToProtoWritesShapeAndValuesOnly) {
  Tensor<unsigned char> u;
  u.Resize(1, 1, 1, 2, false);
  u.data()[1] = 255;
  TensorProto p;
  // Stale fields set beforehand show that ToProto clears the message. Element 0 of `u` is never
  // written here; its 0 comes from Resize.
  p.set_name("old");
  p.set_compress_mode(TensorProto::FLOAT16);
  u.ToProto(&p);
  EXPECT_FALSE(p.has_name());
  EXPECT_FALSE(p.has_compress_mode());
  EXPECT_EQ(p.depth(), 2);
  ASSERT_EQ(p.data_size(), 2);
  EXPECT_EQ(p.data(0), 0.0f);
  EXPECT_EQ(p.data(1), 255.0f);

  // A half-precision tensor writes count() values, not its whole storage.
  Tensor<float> t;
  // Two halves for a shape of one element: storage 2, count 1. `p` still holds two values from the
  // first write, so a size of 1 also rules out appending.
  t.FromProto(Float16Tensor("h", {1, 1, 1, 1}, {0x3C00, 0x4000}));
  t.ToProto(&p);
  EXPECT_EQ(p.data_size(), 1);
  EXPECT_EQ(p.batch(), 1);
}

TEST(GenericTensorTest, MutableAccessKeepsOrReplacesTheHeldTensor) {
  GenericTensor holder;
  EXPECT_EQ(holder.tensor(), nullptr);
  // An empty holder makes the tensor on demand. Asking again for the same type returns the same
  // object; asking for another type destroys it, so `u` dangles after the float request.
  Tensor<unsigned char>* u = holder.GetMutableTensor<unsigned char>();
  u->Resize(1, 1, 1, 4, false);
  EXPECT_EQ(holder.GetMutableTensor<unsigned char>(), u);
  Tensor<float>* f = holder.GetMutableTensor<float>();
  ExpectNew(*f);
  EXPECT_EQ(holder.tensor(), f);
  EXPECT_EQ(&holder.GetTensor<float>(), f);
  // The 8-bit tensor and its block are gone.
  EXPECT_FALSE(TensorMemoryPool::GetCounters().table_exists);
}

// One fatal check: `run` must end the process with `text`, raised at `line` of `source`. Moving a
// check within its source means changing `line` in the table below.
struct FatalCase {
  const char* what;
  std::function<void()> run;
  const char* source;
  int line;
  const char* text;
};

void FromProtoOf(const TensorProto& p) {
  Tensor<float> t;
  t.FromProto(p);
}

// No values are set. The negative shapes passed in below have 0 for their other dimensions, so the
// product is 0 and would agree with the empty data; the sign check has to stop them.
TensorProto WithShape(int b, int h, int w, int d) { return PlainTensor("", {b, h, w, d}, {}); }

TEST(TensorDeathTest, EveryCheckStopsWithItsMessage) {
  // Several sizes sit on a limit. 65536 * 65536 = 2^32 would wrap to 0 in 32 bits; 2 * 1024^3 =
  // 2^31 is one more than int32 holds; 1364283729 to the fourth power is about 3.5e36, beyond
  // int64 too, and must still count as too large.
  const std::vector<FatalCase> cases = {
      {"negative batch", [] { Tensor<float>().Resize(-1, 1, 1, 1, false); }, "tensor_storage", 86,
       "Check failed: batch >= 0 "},
      {"negative height", [] { Tensor<unsigned char>().Resize(1, -1, 1, 1, false); },
       "tensor_storage", 87, "Check failed: height >= 0 "},
      {"negative width", [] { Tensor<float>().Resize(1, 1, -1, 1, true); }, "tensor_storage", 88,
       "Check failed: width >= 0 "},
      {"negative depth", [] { Tensor<float>().Resize(1, 1, 1, -1, false); }, "tensor_storage", 89,
       "Check failed: depth >= 0 "},
      {"negative batch in a message", [] { FromProtoOf(WithShape(-1, 0, 0, 0)); },
       "tensor_storage", 86, "Check failed: batch >= 0 "},
      {"negative depth in a message", [] { FromProtoOf(WithShape(0, 0, 0, -2)); },
       "tensor_storage", 89, "Check failed: depth >= 0 "},
      {"count beyond int32", [] { Tensor<float>().Resize(65536, 65536, 1, 1, false); },
       "tensor_storage", 92, "Check failed: element_count <= std::numeric_limits<int32_t>::max() "},
      {"a product beyond int64",
       [] { Tensor<float>().Resize(1364283729, 1364283729, 1364283729, 1364283729, false); },
       "tensor_storage", 92, "Check failed: element_count <= std::numeric_limits<int32_t>::max() "},
      {"count beyond int32 in a message", [] { FromProtoOf(WithShape(2, 1024, 1024, 1024)); },
       "tensor_storage", 92, "Check failed: element_count <= std::numeric_limits<int32_t>::max() "},
      {"8-bit tensor from a message", [] { Tensor<unsigned char>().FromProto(TensorProto()); },
       "tensor_storage", 323, "Not implemented."},
      {"resizing a borrowed tensor",
       [] {
         float v[2] = {0, 0};
         // The requested shape is the one the tensor already has, and the call stops all the same.
         Tensor<float>(1, 1, 1, 2, v).Resize(1, 1, 1, 2, false);
       },
       "tensor_storage", 354, "Non-owning Tensors can't be resized."},
      {"plain data count", [] { FromProtoOf(PlainTensor("", {1, 1, 1, 2}, {1.0f})); },
       "tensor_storage", 70, "Check failed: tensor_proto.data_size() == count() "},
      {"8-bit data length", [] { FromProtoOf(Int8Tensor("", {1, 1, 1, 2}, {1, 2, 3}, 1.0f)); },
       "tensor_storage", 80, "Check failed: compressed_data.size() == count() "},
      {"half data length", [] { FromProtoOf(Float16Tensor("", {1, 1, 1, 3}, {1, 2})); },
       "tensor_storage", 90, "Check failed: num_elements >= count() "},
      {"empty holder", [] { GenericTensor().GetTensor<float>(); }, "tensor", 84,
       "Check failed: tensor_ != nullptr Tensor not initialized."},
      {"wrong element type",
       [] {
         GenericTensor holder;
         // Fills the holder first, so that the null check passes and the type check is reached.
         holder.GetMutableTensor<unsigned char>();
         holder.GetTensor<float>();
       },
       "tensor", 85,
       "Check failed: tensor_->IsOfType<T>() Trying to access tensor with a wrong type."},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_DEATH(c.run(), FatalPattern(c.source, c.line, c.text));
  }
}

TEST(TensorDeathTest, OddHalfByteIsIgnoredButShortDataIsNot) {
  TensorProto p = Float16Tensor("", {1, 1, 1, 2}, {0x3C00});
  // The length is passed because the literal contains zero bytes. The appended 00 3c is 0x3C00,
  // low byte first, hence 1.0 at index 1; the fifth byte has no partner.
  p.mutable_compressed_data()->append("\x00\x3c\x00", 3);  // 5 bytes: two halves
  Tensor<float> t;
  t.FromProto(p);
  EXPECT_EQ(t.storage_count(), 2);
  EXPECT_EQ(t.data()[1], 1.0f);
  // 3 / 2 = 1 half for two elements, so now the length check fires.
  p.mutable_compressed_data()->resize(3);
  EXPECT_DEATH(FromProtoOf(p), FatalPattern("tensor_storage", 90, "Check failed: num_elements >= count() "));
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik

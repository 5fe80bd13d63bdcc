/*
 * These tests drive CodedInputStream and CodedOutputStream over flat arrays and over array streams
 * that lend their bytes in small blocks, so the inline paths and the fallbacks behind them must
 * give the same results. On the reading side they check values, limits, clean ends, the nesting
 * budget and the byte counts left in the underlying stream. On the writing side they check exact
 * bytes, counts and the error flag. Several tests put the coded stream in an inner scope, because
 * its destructor also acts: it hands unused buffer space back and may log. Log tests empty the
 * shared record store first, so that they see just their own records.
 */
#include "serix/io/coded_stream.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "orvane/log_capture.h"
#include "serix/io/zero_copy_stream_impl_lite.h"

namespace zentrik {
namespace serix {
namespace io {
namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

// One encoding and what each reader should make of it. A value is compared only when its ok flag
// is set, so the zeros in the failing rows are placeholders.
struct VarintCase {
  std::vector<uint8_t> bytes;
  bool ok32;
  uint32_t value32;
  bool ok64;
  uint64_t value64;
};

// Each byte gives seven bits, lowest first: 0x96 0x01 is 0x16 + (1 << 7) = 150. ReadVarint32
// accepts a ten-byte encoding and keeps the low 32 bits, which is how a sign-extended negative
// number comes back. An eleventh byte, or input that ends while the high bit is still set, fails
// for both widths.
TEST(CodedInputStreamTest, VarintsInPlaceAndAcrossBuffers) {
  const std::vector<VarintCase> cases = {
      {Bytes({0x00}), true, 0, true, 0},
      {Bytes({0x96, 0x01}), true, 150, true, 150},
      {Bytes({0xff, 0xff, 0xff, 0xff, 0x0f}), true, 0xffffffffu, true, 0xffffffffu},
      {Bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}), true, 0xffffffffu, true,
       ~0ull},
      {Bytes({0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}), false, 0, false, 0},
      {Bytes({0x80, 0x80}), false, 0, false, 0},
  };
  // Blocks of 1 and 3 bytes split the longer encodings between buffers, so the same rows also test
  // reading across a refill.
  for (int block : {-1, 1, 3}) {
    for (const VarintCase& c : cases) {
      {
        ArrayInputStream array(c.bytes.data(), static_cast<int>(c.bytes.size()), block);
        CodedInputStream in(&array);
        uint32_t v32 = 0;
        EXPECT_EQ(in.ReadVarint32(&v32), c.ok32) << "block " << block << " size " << c.bytes.size();
        if (c.ok32) {
          EXPECT_EQ(v32, c.value32);
        }
      }
      {
        // A new pair of streams, since the 32-bit read has already consumed bytes from the first
        // pair.
        ArrayInputStream array(c.bytes.data(), static_cast<int>(c.bytes.size()), block);
        CodedInputStream in(&array);
        uint64_t v64 = 0;
        EXPECT_EQ(in.ReadVarint64(&v64), c.ok64) << "block " << block;
        if (c.ok64) {
          EXPECT_EQ(v64, c.value64);
        }
      }
    }
  }
}

TEST(CodedInputStreamTest, ReadLengthRefusesTwoToTheThirtyFirst) {
  // The fifth byte is shifted by 28: 7 << 28 plus 28 set bits is 2^31-1, the largest length an int
  // holds. With 8 there the value is 2^31, which would turn negative as an int.
  const auto ok = Bytes({0xff, 0xff, 0xff, 0xff, 0x07});
  const auto too_big = Bytes({0x80, 0x80, 0x80, 0x80, 0x08});
  int length = 0;
  CodedInputStream a(ok.data(), static_cast<int>(ok.size()));
  EXPECT_TRUE(a.ReadLength(&length));
  EXPECT_EQ(length, 2147483647);
  CodedInputStream b(too_big.data(), static_cast<int>(too_big.size()));
  EXPECT_FALSE(b.ReadLength(&length));
}

TEST(CodedInputStreamTest, CleanEndOnlyAtTheEndOfAMessage) {
  const auto bytes = Bytes({0x08, 0x01});
  CodedInputStream in(bytes.data(), 2);
  EXPECT_EQ(in.ReadTag(), 8u);
  uint32_t v;
  EXPECT_TRUE(in.ReadVarint32(&v));
  // ReadTag gives 0 for more than one reason, so a caller has to ask ConsumedEntireMessage whether
  // that 0 was a proper end.
  EXPECT_EQ(in.ReadTag(), 0u);
  EXPECT_TRUE(in.ConsumedEntireMessage());

  const auto z = Bytes({0x00});
  CodedInputStream zero_tag(z.data(), 1);
  // Here the 0 is a byte of the input, taken by the inline path, which never sets the clean-end
  // flag.
  EXPECT_EQ(zero_tag.ReadTag(), 0u);
  EXPECT_FALSE(zero_tag.ConsumedEntireMessage());
}

TEST(CodedInputStreamTest, LimitsNestAndNeverExtend) {
  const std::vector<uint8_t> bytes(10, 0x01);
  CodedInputStream in(bytes.data(), 10);
  // PushLimit returns the limit it replaces, so outer holds the one from before the 4 and inner
  // holds the 4. They must be popped in reverse order.
  const auto outer = in.PushLimit(4);
  EXPECT_EQ(in.BytesUntilLimit(), 4);
  const auto inner = in.PushLimit(8);  // cannot reach past the outer limit
  EXPECT_EQ(in.BytesUntilLimit(), 4);
  EXPECT_TRUE(in.Skip(4));
  EXPECT_FALSE(in.Skip(1));
  EXPECT_EQ(in.ReadTag(), 0u);
  EXPECT_TRUE(in.ConsumedEntireMessage());
  in.PopLimit(inner);
  // PopLimit clears the flag: a clean end of the inner message says nothing about the enclosing
  // one.
  EXPECT_FALSE(in.ConsumedEntireMessage());
  in.PopLimit(outer);
  // A stream over a flat array starts out limited to the array's size, so 10 - 4 = 6 bytes remain.
  // The refused Skip(1) has not moved the position.
  EXPECT_EQ(in.BytesUntilLimit(), 6);
  EXPECT_EQ(in.CurrentPosition(), 4);
}

TEST(CodedInputStreamTest, StreamWithoutLimitReportsMinusOne) {
  const std::vector<uint8_t> bytes(4, 0x01);
  ArrayInputStream array(bytes.data(), 4);
  CodedInputStream in(&array);
  // With an input stream behind it there is no limit at first, and -1 stands for that, as opposed
  // to 0 for a limit already reached.
  EXPECT_EQ(in.BytesUntilLimit(), -1);
  EXPECT_EQ(in.BytesUntilTotalBytesLimit(), -1);
}

TEST(CodedInputStreamTest, ReadStringAndRawAcrossBuffers) {
  std::string data = "0123456789abcdef";
  ArrayInputStream array(data.data(), static_cast<int>(data.size()), 3);
  CodedInputStream in(&array);
  std::string s;
  // The reads take 7 + 5 + 4 = 16 bytes, the whole input, and each one spans several blocks of 3.
  EXPECT_TRUE(in.ReadString(&s, 7));
  EXPECT_EQ(s, "0123456");
  char raw[5];
  EXPECT_TRUE(in.ReadRaw(raw, 5));
  EXPECT_EQ(std::string(raw, 5), "789ab");
  uint32_t le;
  EXPECT_TRUE(in.ReadLittleEndian32(&le));
  // The bytes are "cdef", 0x63 to 0x66, with the first one lowest.
  EXPECT_EQ(le, 0x66656463u);
  // Nothing is left to read, so even one byte fails; a negative size is refused as well.
  EXPECT_FALSE(in.ReadString(&s, 1));
  EXPECT_FALSE(in.ReadString(&s, -1));
}

TEST(CodedInputStreamTest, SkipStopsAtLimitsAndFailsOnNegativeCounts) {
  std::string data(20, 'x');
  ArrayInputStream array(data.data(), 20, 4);
  CodedInputStream in(&array);
  EXPECT_FALSE(in.Skip(-1));
  const auto limit = in.PushLimit(10);
  EXPECT_TRUE(in.Skip(6));
  // Only 4 bytes remain before the limit. The skip fails but still moves up to the limit, which is
  // why the position is 10 afterwards and not 6.
  EXPECT_FALSE(in.Skip(5));
  in.PopLimit(limit);
  EXPECT_EQ(in.CurrentPosition(), 10);
  EXPECT_TRUE(in.Skip(10));
  EXPECT_FALSE(in.Skip(1));
}

TEST(CodedInputStreamTest, DestructionGivesUnreadBytesBack) {
  std::string data = "abcdefgh";
  ArrayInputStream array(data.data(), 8, 5);
  {
    CodedInputStream in(&array);
    EXPECT_TRUE(in.Skip(2));
  }
  // The array had lent a block of 5. The 3 unread bytes go back at destruction, so whoever reads
  // the array next continues right after the 2 consumed.
  EXPECT_EQ(array.ByteCount(), 2);
}

TEST(CodedInputStreamTest, TotalBytesLimitIsAnErrorNotACleanEnd) {
  std::string data(100, '\x08');
  ArrayInputStream array(data.data(), 100, 10);
  CodedInputStream in(&array);
  orvane_platform::TakeLogRecords();
  in.SetTotalBytesLimit(15, -1);
  EXPECT_EQ(in.BytesUntilTotalBytesLimit(), 15);
  std::string s;
  // The input has 100 bytes, so it is the total limit of 15 that stops this read, and that is
  // logged as well as failing.
  EXPECT_FALSE(in.ReadString(&s, 20));
  const auto records = orvane_platform::TakeLogRecords();
  ASSERT_FALSE(records.empty());
  EXPECT_NE(records[0].text.find("A protocol message was rejected because it was too big (more "
                                 "than 15 bytes)."),
            std::string::npos);
  EXPECT_EQ(records[0].priority, 6);
}

TEST(CodedInputStreamTest, TotalBytesLimitBelowThePositionIsRaised) {
  std::string data(10, '\x01');
  CodedInputStream in(reinterpret_cast<const uint8_t*>(data.data()), 10);
  EXPECT_TRUE(in.Skip(6));
  in.SetTotalBytesLimit(2, -1);
  // The limit asked for, 2, lies behind position 6. It takes effect at the position, so what is
  // left is 0 and not a negative number.
  EXPECT_EQ(in.BytesUntilTotalBytesLimit(), 0);
}

TEST(CodedInputStreamTest, WarningThresholdLogsOnceAndTotalAtDestruction) {
  std::string data(64, '\x01');
  ArrayInputStream array(data.data(), 64, 16);
  orvane_platform::TakeLogRecords();
  {
    CodedInputStream in(&array);
    in.SetTotalBytesLimit(1000, 20);
    std::string s;
    // The threshold of 20 is passed by the second block, and more blocks follow, yet the warning
    // comes once.
    EXPECT_TRUE(in.ReadString(&s, 60));
  }
  // Taken after the scope closes, because the second record is written by the destructor. Its
  // total is the 60 bytes consumed, not the 64 lent.
  const auto records = orvane_platform::TakeLogRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].priority, 4);
  EXPECT_EQ(records[0].text.rfind("[libserix INFO serix/io/coded_stream:610] Reading dangerously "
                                  "large protocol message.",
                                  0),
            0u);
  EXPECT_EQ(records[1].text,
            "[libserix WARNING serix/io/coded_stream:81] The total number of bytes read was 60");
}

TEST(CodedInputStreamTest, SubMessageBudget) {
  const auto bytes = Bytes({0x00});
  CodedInputStream in(bytes.data(), 1);
  in.SetRecursionLimit(2);
  auto a = in.EnterSubMessage(0);
  EXPECT_EQ(a.second, 1);
  auto b = in.EnterSubMessage(0);
  EXPECT_EQ(b.second, 0);
  // The budget goes from 0 to -1: a refused EnterGroup has still taken its level, so it needs its
  // LeaveGroup like a successful one.
  EXPECT_FALSE(in.EnterGroup());
  in.LeaveGroup();
  in.LeaveSubMessage(b.first);
  in.LeaveSubMessage(a.first);
  EXPECT_EQ(in.RecursionBudget(), 2);
  in.LeaveGroup();  // never above the limit
  EXPECT_EQ(in.RecursionBudget(), 2);
}

// What a reader can see of a stream's position and limits.
struct StreamState {
  int position;
  int until_limit;
  int buffer_size;
  int until_total_limit;
  int recursion_budget;
  bool operator==(const StreamState& other) const {
    return position == other.position && until_limit == other.until_limit &&
           buffer_size == other.buffer_size && until_total_limit == other.until_total_limit &&
           recursion_budget == other.recursion_budget;
  }
};

// Uses const accessors alone, so taking a snapshot between steps cannot disturb the streams being
// compared.
StreamState StateOf(const CodedInputStream& in) {
  return {in.CurrentPosition(), in.BytesUntilLimit(), in.BufferSize(),
          in.BytesUntilTotalBytesLimit(), in.RecursionBudget()};
}

// A sub-message the buffer holds, entered and left by the buffered pair and
// by the general one, under every mix of outer limit, total limit, refilling
// input and nested limit: the same states all along, the same clean end, the
// same reads after.
TEST(CodedInputStreamTest, BufferedSubMessageAsTheGeneralOne) {
  const std::vector<uint8_t> bytes(40, 0x01);
  const struct {
    int block;        // 0 for one flat array
    int skip;         // bytes read before the sub-message
    int outer_limit;  // -1 for none
    int total_limit;  // -1 for none
    int nested;       // a limit pushed and popped inside, -1 for none
  } cases[] = {
      {0, 0, -1, -1, -1}, {0, 5, -1, -1, -1}, {0, 5, 20, -1, -1}, {0, 5, 35, 30, -1},
      {0, 5, -1, 12, -1}, {0, 3, 10, -1, 4},  {0, 0, 40, -1, 100}, {16, 0, -1, -1, -1},
      {16, 4, 9, -1, -1}, {16, 18, -1, -1, 2}, {16, 2, -1, 9, -1},  {16, 16, 30, 20, 3},
  };
  for (const auto& c : cases) {
    for (int length = 0; length <= 40; ++length) {
      ArrayInputStream general_lender(bytes.data(), 40, c.block > 0 ? c.block : 40);
      ArrayInputStream buffered_lender(bytes.data(), 40, c.block > 0 ? c.block : 40);
      CodedInputStream general_in(&general_lender);
      CodedInputStream buffered_in(&buffered_lender);
      CodedInputStream general_flat(bytes.data(), 40);
      CodedInputStream buffered_flat(bytes.data(), 40);
      // Coded streams cannot be copied, so both kinds are built each time and references pick the
      // pair under test.
      CodedInputStream& general = c.block > 0 ? general_in : general_flat;
      CodedInputStream& buffered = c.block > 0 ? buffered_in : buffered_flat;
      for (CodedInputStream* in : {&general, &buffered}) {
        if (c.total_limit >= 0) in->SetTotalBytesLimit(c.total_limit, -1);
        ASSERT_TRUE(in->Skip(c.skip));
        // PushLimit counts from the current position, so the skip is subtracted to make
        // outer_limit absolute: skip 5 and limit 20 push 15, which ends at 20. This limit stays in
        // place for the rest of the case.
        if (c.outer_limit >= 0) in->PushLimit(c.outer_limit - c.skip);
      }
      // EnterBufferedSubMessage requires the whole sub-message to be in the buffer. With skip 5
      // and outer limit 20, for instance, lengths above 15 are left out.
      if (length > buffered.BufferSize()) continue;
      SCOPED_TRACE("block " + std::to_string(c.block) + ", skip " + std::to_string(c.skip) +
                   ", outer " + std::to_string(c.outer_limit) + ", total " +
                   std::to_string(c.total_limit) + ", nested " + std::to_string(c.nested) +
                   ", length " + std::to_string(length));
      const auto general_entered = general.EnterSubMessage(length);
      // With skip 5, outer limit 20 and length 4, the buffer shows 15 bytes and 11 lie beyond. The
      // bytes hidden past the limit grow from 20 to 31, so the limit is 40 - 31 = 9, the same as
      // the general 5 + 4.
      const auto buffered_entered = buffered.EnterBufferedSubMessage(length);
      EXPECT_EQ(buffered_entered.recursion_budget, general_entered.second);
      ASSERT_TRUE(StateOf(buffered) == StateOf(general));
      if (c.nested >= 0) {
        // Popping recomputes the buffer end from the stored limit, so this holds only if the
        // buffered enter stored the right limit and hidden byte count. A nested 100 is cut to the
        // sub-message's own limit.
        for (CodedInputStream* in : {&general, &buffered}) in->PopLimit(in->PushLimit(c.nested));
      }
      ASSERT_TRUE(StateOf(buffered) == StateOf(general));
      // Read to the sub-message's end: a clean end there.
      for (CodedInputStream* in : {&general, &buffered}) {
        in->Skip(in->BufferSize());
        EXPECT_EQ(in->ReadTag(), 0u);
      }
      EXPECT_EQ(buffered.ConsumedEntireMessage(), general.ConsumedEntireMessage());
      ASSERT_TRUE(StateOf(buffered) == StateOf(general));
      EXPECT_EQ(buffered.LeaveBufferedSubMessage(buffered_entered),
                general.LeaveSubMessage(general_entered.first));
      ASSERT_TRUE(StateOf(buffered) == StateOf(general));
      EXPECT_EQ(buffered.ConsumedEntireMessage(), general.ConsumedEntireMessage());
      // After it, the same bytes until the same end.
      for (;;) {
        // Every input byte is 0x01, so a tag of 0 can only mean an end: the outer limit, the total
        // limit or the end of input.
        const uint32_t general_tag = general.ReadTag();
        ASSERT_EQ(buffered.ReadTag(), general_tag);
        ASSERT_TRUE(StateOf(buffered) == StateOf(general));
        if (general_tag == 0) break;
      }
      EXPECT_EQ(buffered.ConsumedEntireMessage(), general.ConsumedEntireMessage());
    }
  }
}

// An output that never lends a buffer, so any write that needs one must fail.
class FailingOutput : public ZeroCopyOutputStream {
 public:
  bool Next(void**, int*) override { return false; }
  void BackUp(int) override {}
  int64_t ByteCount() const override { return 0; }
};

TEST(CodedOutputStreamTest, VarintsAndFixedValuesAcrossSmallBuffers) {
  for (int block : {-1, 1, 3}) {
    uint8_t buffer[64] = {};
    ArrayOutputStream array(buffer, sizeof(buffer), block);
    {
      CodedOutputStream out(&array);
      // 300 is 0b10 0101100, written as 0xac 0x02. A buffer of fewer than 5 bytes sends this to
      // the slow path, which blocks of 1 and 3 ensure.
      out.WriteVarint32(300);
      // The value is widened to 64 bits with its sign, so -1 takes ten bytes instead of five.
      out.WriteVarintSignExtended(-1);
      out.WriteVarint64(1ull << 63);
      out.WriteLittleEndian32(0x01020304u);
      out.WriteLittleEndian64(0x0102030405060708ull);
      out.WriteRaw("xy", 2);
      EXPECT_EQ(out.ByteCount(), 2 + 10 + 10 + 4 + 8 + 2);
      EXPECT_FALSE(out.HadError());
    }
    // Checked after the scope, once the coded stream has returned the space it did not use.
    EXPECT_EQ(array.ByteCount(), 36);
    const auto expected = Bytes({0xac, 0x02, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                 0x01, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01,
                                 0x04, 0x03, 0x02, 0x01, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02,
                                 0x01, 'x', 'y'});
    EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 36), expected) << "block " << block;
  }
}

TEST(CodedOutputStreamTest, VarintSizes) {
  EXPECT_EQ(CodedOutputStream::VarintSize32(0), 1);
  EXPECT_EQ(CodedOutputStream::VarintSize32(127), 1);
  EXPECT_EQ(CodedOutputStream::VarintSize32(128), 2);
  EXPECT_EQ(CodedOutputStream::VarintSize32(0xffffffffu), 5);
  EXPECT_EQ(CodedOutputStream::VarintSize64(~0ull), 10);
  // The highest set bit is 56, and 56 / 7 + 1 = 9. For 127 and 128 the bits are 6 and 7, which is
  // where the size goes from 1 to 2.
  EXPECT_EQ(CodedOutputStream::VarintSize64(1ull << 56), 9);
}

TEST(CodedOutputStreamTest, FailedStreamSetsTheErrorFlag) {
  FailingOutput failing;
  CodedOutputStream out(&failing);
  EXPECT_FALSE(out.HadError());  // the eager first fetch does not count
  out.WriteRaw("abc", 3);
  EXPECT_TRUE(out.HadError());
}

TEST(CodedOutputStreamTest, ReserveDirectAndTrim) {
  std::string target;
  StringOutputStream string_out(&target);
  {
    CodedOutputStream out(&string_out);
    uint8_t* direct = out.ReserveDirect(4);
    ASSERT_NE(direct, nullptr);
    memcpy(direct, "abcd", 4);
    // A request larger than the space at hand gives null, so callers need another way to write.
    // The 4 bytes already reserved are unaffected.
    EXPECT_EQ(out.ReserveDirect(1 << 20), nullptr);
    out.Trim();
    // Reserved bytes count as written. Trim cuts the string to exactly those while the coded
    // stream is still alive, and destruction then changes nothing.
    EXPECT_EQ(target, "abcd");
  }
  EXPECT_EQ(target, "abcd");
}

TEST(CodedOutputStreamTest, Deterministic) {
  std::string target;
  StringOutputStream string_out(&target);
  CodedOutputStream out(&string_out);
  // Until SetDeterministic is called the answer comes from the static default, so this line relies
  // on that default being false.
  EXPECT_FALSE(out.IsDeterministic());
  out.SetDeterministic(true);
  EXPECT_TRUE(out.IsDeterministic());
}

}  // namespace
}  // namespace io
}  // namespace serix
}  // namespace zentrik

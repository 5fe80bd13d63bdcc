/*
 * Checks the identifier layout, the counter and the timestamp. Overriding CurrentTimestamp, which
 * Generate calls for its time, makes whole identifiers predictable; the plain generator is used
 * where real time matters.
 */
#include "engine/util/uuid/uuid_generator.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <string>

namespace quillora {
namespace {

class FixedTimeGenerator : public UUIDGenerator {
 public:
  FixedTimeGenerator(uint64_t node, int64_t time) : UUIDGenerator(node), time_(time) {}
  int64_t CurrentTimestamp() override { return time_; }

 private:
  int64_t time_;
};

// 8-4-4-4-12 lower-case hexadecimal digits.
bool HasUuidForm(const std::string& id) {
  if (id.size() != 36) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    const char c = id[i];
    // At a dash position only '-' passes, elsewhere only a digit or a to f, so upper case is
    // refused.
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

TEST(UUIDGeneratorTest, HasTheVersionOneLayout) {
  UUIDGenerator generator(0x123456789abcULL);
  for (int i = 0; i < 100; ++i) {
    const std::string id = generator.Generate();
    EXPECT_TRUE(HasUuidForm(id)) << id;
    // Character 14 opens the third group and holds the version; character 19 opens the fourth,
    // where the fixed top bits leave only 8, 9, a or b.
    EXPECT_EQ(id[14], '1') << id;
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    EXPECT_EQ(id.substr(24), "123456789abc");
  }
  EXPECT_FALSE(HasUuidForm("00000000-0000-1000-8000-00000000000G"));
}

TEST(UUIDGeneratorTest, ZeroTimeAndTheNodeGroup) {
  struct Row {
    uint64_t node;
    const char* expected;
  };
  const Row rows[] = {
      {0, "00000000-0000-1000-8000-000000000000"},
      {0xabcdefULL, "00000000-0000-1000-8000-000000abcdef"},
      {0xFFFF123456789abcULL, "00000000-0000-1000-8000-123456789abc"},  // high 16 bits dropped
  };
  for (const Row& r : rows) {
    // A new generator for each row starts its counter at 0, hence 8000 in all of them.
    FixedTimeGenerator generator(r.node, 0);
    EXPECT_EQ(generator.Generate(), r.expected);
  }
}

TEST(UUIDGeneratorTest, TimeFieldsAreSplitAsVersionOne) {
  FixedTimeGenerator generator(1, 0x0FEDCBA987654321LL);
  // The low 32 bits 87654321 come first, then bits 32 to 47, cba9, then the top twelve bits fed
  // behind the version digit 1.
  EXPECT_EQ(generator.Generate(), "87654321-cba9-1fed-8000-000000000001");
  // Bits above 60 do not disturb the version digit.
  FixedTimeGenerator high(1, static_cast<int64_t>(0xF123456789abcdefULL));
  // The top digit f of the time is masked off and replaced by the version, so f123 becomes 1123.
  EXPECT_EQ(high.Generate(), "89abcdef-4567-1123-8000-000000000001");
}

TEST(UUIDGeneratorTest, SequenceCountsAndWrapsAfter16384) {
  FixedTimeGenerator generator(0, 0);
  EXPECT_EQ(generator.Generate().substr(19, 4), "8000");
  EXPECT_EQ(generator.Generate().substr(19, 4), "8001");
  // The two calls above used counts 0 and 1 and this loop uses 2 to 16382. The next call has
  // 16383, or 3fff, printed as bfff, and 16384 masks back to 0.
  for (int i = 2; i < 16383; ++i) generator.Generate();
  EXPECT_EQ(generator.Generate().substr(19, 4), "bfff");  // the 16384th
  EXPECT_EQ(generator.Generate().substr(19, 4), "8000");
  // Two in the same microsecond differ.
  UUIDGenerator real(7);
  EXPECT_NE(real.Generate(), real.Generate());
}

TEST(UUIDGeneratorTest, TimestampCountsFromTheGregorianReform) {
  UUIDGenerator generator(0);
  timeval before{};
  gettimeofday(&before, nullptr);
  const int64_t stamp = generator.CurrentTimestamp();
  timeval after{};
  gettimeofday(&after, nullptr);
  // Microseconds are scaled by 10 and the offset ends in 0, so the last decimal digit is always 0.
  EXPECT_EQ(stamp % 10, 0);
  const int64_t offset = 122192928000000000LL;
  // The bracket holds as long as the system time is not set back between the readings.
  EXPECT_GE(stamp, before.tv_sec * 10000000LL + before.tv_usec * 10LL + offset);
  EXPECT_LE(stamp, after.tv_sec * 10000000LL + after.tv_usec * 10LL + offset);
}

}  // namespace
}  // namespace quillora

#include <cstddef>
#include <cstdint>
#include <string>

#include "bytes_util.h"
#include "gtest/gtest.h"
#include "nested.sx.h"
#include "repeated.sx.h"
#include "serix/io/coded_stream.h"

namespace {

using schemac_test::Repeated;
using schemac_test::deep::Node;
using schemac_test::deep::Outer;
using schemac_test::deep::Outer_Inner;
using schemac_testing::Bytes;
using schemac_testing::Hex;

constexpr size_t kSlot = sizeof(void*);
constexpr size_t kString = sizeof(std::string);
// The first block of a repeated int32: its header and room for four.
constexpr size_t kIntBlock = kSlot + 4 * sizeof(int32_t);

// A message's bytes and what parsing them charges to an allocation budget:
// each sub-message or group its object and a slot, each string its object
// and its length, each block a repeated scalar grows its header and room.
struct Case {
  const char* name;
  std::string bytes;
  size_t charge;
};

template <typename M>
void CheckBudgets(const Case& c) {
  SCOPED_TRACE(c.name);
  M unbounded;
  ASSERT_TRUE(unbounded.ParseFromString(c.bytes));
  // Exactly the charge: the same message as without a budget, and the
  // budget used up.
  M met;
  ASSERT_TRUE(met.ParseFromStringWithin(c.bytes, c.charge));
  EXPECT_EQ(Hex(met.SerializeAsString()), Hex(unbounded.SerializeAsString()));
  {
    zentrik::serix::io::CodedInputStream input(
        reinterpret_cast<const uint8_t*>(c.bytes.data()), static_cast<int>(c.bytes.size()));
    input.SetAllocationBudget(c.charge + 5);
    M merged;
    ASSERT_TRUE(merged.MergeFromCodedStream(&input));
    EXPECT_EQ(input.AllocationBudgetLeft(), 5u);
  }
  // A byte less fails, whatever it had read so far (freed with the message).
  if (c.charge > 0) {
    M short_of_it;
    EXPECT_FALSE(short_of_it.ParseFromStringWithin(c.bytes, c.charge - 1));
  }
}

TEST(AllocationBudgetTest, NestedMessagesGroupsAndStringsChargeWhatTheyMake) {
  const size_t inner = sizeof(Outer_Inner) + kSlot;
  const size_t blob = sizeof(Outer::Blob) + kSlot;
  const size_t entry = sizeof(Outer::Entry) + kSlot;
  const Case cases[] = {
      {"nothing", "", 0},
      {"scalar field of a sub-message", Bytes({0x12, 0x02, 0x10, 0x01}), inner},
      {"string in a sub-message", Bytes({0x0a, 0x03, 0x0a, 0x01, 'a'}), inner + kString + 1},
      {"empty sub-messages, repeated", Bytes({0x12, 0x00, 0x12, 0x00, 0x12, 0x00}), 3 * inner},
      {"a singular sub-message read twice charges twice", Bytes({0x0a, 0x00, 0x0a, 0x00}),
       2 * inner},
      {"group", Bytes({0x1b, 0x20, 0x01, 0x1c}), blob},
      {"repeated groups holding strings",
       Bytes({0x2b, 0x32, 0x02, 'k', 'l', 0x2c, 0x2b, 0x2c}), 2 * entry + kString + 2},
      {"everything at once",
       Bytes({0x0a, 0x03, 0x0a, 0x01, 'a', 0x12, 0x02, 0x10, 0x01, 0x1b, 0x20, 0x01, 0x1c, 0x2b,
              0x32, 0x01, 'k', 0x2c}),
       2 * inner + kString + 1 + blob + entry + kString + 1},
  };
  for (const Case& c : cases) CheckBudgets<Outer>(c);
}

TEST(AllocationBudgetTest, RecursionAndRepeatedStringsAreChargedAtEveryLevel) {
  const size_t node = sizeof(Node) + kSlot;
  const std::string long_name(300, 'n');
  const Case node_cases[] = {
      {"a chain of three", Bytes({0x12, 0x06, 0x12, 0x04, 0x12, 0x02, 0x08, 0x07}), 3 * node},
      {"children of a child", Bytes({0x12, 0x04, 0x1a, 0x00, 0x1a, 0x00}), 3 * node},
  };
  for (const Case& c : node_cases) CheckBudgets<Node>(c);
  const Case repeated_cases[] = {
      {"scalars charge the blocks of their arrays",
       Bytes({0x08, 0x01, 0x08, 0x02, 0x12, 0x02, 0x03, 0x04}), 2 * kIntBlock},
      {"an array charges each block it grows",
       Bytes({0x12, 0x05, 0x01, 0x02, 0x03, 0x04, 0x05}), kIntBlock + kIntBlock + 4 * 4},
      {"packed fixed values charge their block at once",
       Bytes({0x3a, 0x0c, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), kSlot + 4 * 4},
      {"empty strings", Bytes({0x2a, 0x00, 0x2a, 0x00}), 2 * kString},
      {"a long string", Bytes({0x2a, 0xac, 0x02}) + long_name, kString + 300},
      {"messages among scalars", Bytes({0x32, 0x02, 0x08, 0x05, 0x08, 0x01, 0x32, 0x00}),
       2 * (sizeof(schemac_test::Item) + kSlot) + kIntBlock},
  };
  for (const Case& c : repeated_cases) CheckBudgets<Repeated>(c);
}

TEST(AllocationBudgetTest, AStreamWithoutABudgetCountsNothing) {
  const std::string bytes = Bytes({0x0a, 0x03, 0x0a, 0x01, 'a', 0x2b, 0x2c});
  zentrik::serix::io::CodedInputStream input(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             static_cast<int>(bytes.size()));
  EXPECT_FALSE(input.HasAllocationBudget());
  EXPECT_TRUE(input.ChargeAllocation(~size_t{0}));
  Outer m;
  ASSERT_TRUE(m.MergeFromCodedStream(&input));
  EXPECT_FALSE(input.HasAllocationBudget());
  EXPECT_EQ(m.inner().label(), "a");
  // A zero budget is a budget: the first sub-message is refused, and only
  // scalars parse.
  Outer none;
  EXPECT_FALSE(none.ParseFromStringWithin(bytes, 0));
  Node scalar;
  ASSERT_TRUE(scalar.ParseFromStringWithin(Bytes({0x08, 0x07}), 0));
  EXPECT_EQ(scalar.value(), 7);
}

}  // namespace

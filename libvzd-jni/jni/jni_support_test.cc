#include "jni/jni_support.h"

#include "gtest/gtest.h"

namespace vzd_map {
namespace {

// Java hands natives 0 or 1 (the VM normalises its booleans); any other byte
// a caller might pass through JNI does not count as set.
TEST(JniSupportTest, BooleansCountOnlyWhenExactlyOne) {
  const struct {
    jboolean value;
    bool set;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, false}, {255, false}};
  for (const auto& c : cases) EXPECT_EQ(c.set, IsSet(c.value)) << int(c.value);
}

}  // namespace
}  // namespace vzd_map

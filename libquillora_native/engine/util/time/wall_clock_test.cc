/*
 * Checks the clock against raw CLOCK_MONOTONIC readings and as a service created from a definition
 * list.
 */
#include "engine/util/time/wall_clock.h"

#include <gtest/gtest.h>
#include <time.h>

#include <memory>

#include "engine/service/service_definition.h"

namespace quillora {
namespace {

TEST(WallClockTest, StartsAtTwoToTheThirtyTwo) {
  timespec before{};
  clock_gettime(CLOCK_MONOTONIC, &before);
  WallClock clock;
  const double first = clock.CurrentTime();
  timespec after{};
  clock_gettime(CLOCK_MONOTONIC, &after);
  // The two raw readings enclose construction and the first call, so this is the most the clock
  // can have advanced.
  const double elapsed = (after.tv_sec - before.tv_sec) + (after.tv_nsec - before.tv_nsec) / 1e9;
  EXPECT_GE(first, 4294967296.0);
  // The extra microsecond covers rounding, since doubles near 2^32 lie about 0.95e-6 apart.
  EXPECT_LE(first, 4294967296.0 + elapsed + 1e-6);
}

TEST(WallClockTest, NeverGoesBackAndFollowsTheMonotonicClock) {
  WallClock clock;
  double last = clock.CurrentTime();
  for (int i = 0; i < 1000; ++i) {
    const double now = clock.CurrentTime();
    // Equal readings are allowed, as two calls may fall within one step.
    EXPECT_GE(now, last);
    last = now;
  }
  const double system = clock.SystemTime();
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The raw reading is taken second, so it is an upper bound.
  EXPECT_LE(system, ts.tv_sec + ts.tv_nsec / 1e9);
}

TEST(WallClockTest, IsAServiceWithoutDependencies) {
  ServiceDefinitionList list;
  list.Add(std::make_unique<InterfaceServiceDefinition<WallClockInterface, WallClock>>());
  std::unique_ptr<Services> services = list.CreateServices();
  const double now = services->Get<WallClockInterface>()->CurrentTime();
  EXPECT_GE(now, 4294967296.0);
  EXPECT_LT(now, 4294967296.0 + 60.0);
}

}  // namespace
}  // namespace quillora

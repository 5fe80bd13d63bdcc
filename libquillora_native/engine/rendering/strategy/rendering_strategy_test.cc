/*
 * Runs a table of host numbers through ReadFromProto and checks the strategy, the success result
 * and the logging for each. Numbers outside 1 and 2 must still succeed, with one error line.
 */
#include "engine/rendering/strategy/rendering_strategy.h"

#include <gtest/gtest.h>

#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using testing::ReportCapture;

TEST(RenderingStrategyTest, HostNumbers) {
  const struct {
    int32_t value;
    RenderingStrategy expected;
    bool logged;
  } cases[] = {{1, RenderingStrategy::TripleBuffered, false},
               {2, RenderingStrategy::Direct, false},
               {0, RenderingStrategy::TripleBuffered, true},
               {3, RenderingStrategy::TripleBuffered, true},
               {-1, RenderingStrategy::TripleBuffered, true}};
  for (const auto& c : cases) {
    // A fresh capture per row keeps one row's lines out of the next row's count.
    ReportCapture capture;
    // Starting from Direct shows that the triple-buffered rows really write the result.
    RenderingStrategy out = RenderingStrategy::Direct;
    EXPECT_TRUE(util::ReadFromProto(c.value, &out)) << c.value;
    EXPECT_EQ(out, c.expected) << c.value;
    const auto lines = capture.TakeLines();
    if (c.logged) {
      // The assertion stops the test before lines[0] is read from an empty list.
      ASSERT_EQ(lines.size(), 1u) << c.value;
      EXPECT_EQ(lines[0].priority, ReportCapture::kError);
      EXPECT_EQ(lines[0].text, "Unrecognized renderer: " + std::to_string(c.value) +
                                   ", using TripleBufferedRenderer.");
    } else {
      EXPECT_TRUE(lines.empty()) << c.value;
    }
    // The fallback is logged as an error but must not count as a report.
    EXPECT_EQ(capture.TakeReports(), 0);
  }
}

}  // namespace
}  // namespace quillora

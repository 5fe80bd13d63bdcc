/*
 * Runs a table of range checks and compares both the verdict and the exact warning text. Each row
 * wraps its call in a function, so nothing is checked while the table is built; the loop then runs
 * one row at a time and takes its captured lines before going on.
 */
#include "engine/util/security/range_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

struct Case {
  const char* name;
  // Deferred so that the call happens while the capture exists and under the row's own trace name.
  std::function<bool()> check;
  bool inside;
  const char* warning;  // the WARNING line when outside
};

TEST(RangeChecksTest, BoundsAndTexts) {
  const float nan = std::nanf("");
  // The literals pick the overloads: uint64_t{} with 0u for the first, and 0, 1 against 0, 1.0f
  // for int or float upper bounds. Some texts look odd by rounding alone, as 1.0001 prints as 1.00
  // and the bound 0.00001 as 0.00. In the 64-bit row the shift binds before the |, giving
  // 4294967296 + 5 = 4294967301, whose low half would pass.
  const std::vector<Case> cases = {
      {"left-open u64 low edge", [] { return InLeftOpenRange(uint64_t{0}, 0u, 10u); }, false,
       "0 not in (0, 10]"},
      {"left-open u64 high edge", [] { return InLeftOpenRange(uint64_t{10}, 0u, 10u); }, true, ""},
      {"left-open u64 above", [] { return InLeftOpenRange(uint64_t{11}, 0u, 10u); }, false,
       "11 not in (0, 10]"},
      {"left-open u64 beyond 32 bits",
       [] { return InLeftOpenRange(uint64_t{1} << 32 | 5, 0u, 40u); }, false,
       "4294967301 not in (0, 40]"},
      {"left-open float zero", [] { return InLeftOpenRange(0.0f, 0, 1); }, false,
       "0.00 not in (0, 1]"},
      {"left-open float one", [] { return InLeftOpenRange(1.0f, 0, 1); }, true, ""},
      {"left-open float NaN", [nan] { return InLeftOpenRange(nan, 0, 1); }, false,
       "nan not in (0, 1]"},
      {"half-open float at hi", [] { return InHalfOpenRange(4096.0f, 0, 4096.0f); }, false,
       "4096.00 not in [0, 4096.00)"},
      {"half-open float below hi", [] { return InHalfOpenRange(4095.99f, 0, 4096.0f); }, true, ""},
      {"half-open float at lo", [] { return InHalfOpenRange(0.0f, 0, 4096.0f); }, true, ""},
      {"half-open float below lo", [] { return InHalfOpenRange(-0.5f, 0, 4096.0f); }, false,
       "-0.50 not in [0, 4096.00)"},
      {"half-open int at hi", [] { return InHalfOpenRange(100000, 0, 100000); }, false,
       "100000 not in [0, 100000)"},
      {"half-open int below hi", [] { return InHalfOpenRange(99999, 0, 100000); }, true, ""},
      {"half-open int negative", [] { return InHalfOpenRange(-1, 0, 100000); }, false,
       "-1 not in [0, 100000)"},
      {"closed float at hi", [] { return InClosedRange(1.0f, 0, 1); }, true, ""},
      {"closed float at lo", [] { return InClosedRange(0.0f, 0, 1); }, true, ""},
      {"closed float above", [] { return InClosedRange(1.0001f, 0, 1); }, false,
       "1.00 not in [0, 1]"},
      {"closed float NaN", [nan] { return InClosedRange(nan, 0, 1); }, false, "nan not in [0, 1]"},
      {"closed int at hi", [] { return InClosedRange(100000, 1, 100000); }, true, ""},
      {"closed int above", [] { return InClosedRange(100001, 1, 100000); }, false,
       "100001 not in [1, 100000]"},
      {"closed int below", [] { return InClosedRange(0, 1, 10000); }, false, "0 not in [1, 10000]"},
      {"closed mixed at hi", [] { return InClosedRange(1.0f, 0, 1.0f); }, true, ""},
      {"closed mixed above", [] { return InClosedRange(1.5f, 0, 1.0f); }, false,
       "1.50 not in [0, 1.00]"},
      {"closed floats at lo", [] { return InClosedRange(0.00001f, 0.00001f, 10000.0f); }, true, ""},
      {"closed floats above", [] { return InClosedRange(20000.0f, 0.00001f, 10000.0f); }, false,
       "20000.00 not in [0.00, 10000.00]"},
      {"closed floats NaN", [nan] { return InClosedRange(nan, 0.00001f, 10000.0f); }, false,
       "nan not in [0.00, 10000.00]"},
      {"open int inside", [] { return InOpenRange(1, 0, 9); }, true, ""},
      {"open int at lo", [] { return InOpenRange(0, 0, 9); }, false, "0 not in (0, 9)"},
      {"open int at hi", [] { return InOpenRange(9, 0, 9); }, false, "9 not in (0, 9)"},
  };
  // Created before the first check runs, so no warning can be missed.
  testing::ReportCapture capture;
  for (const Case& c : cases) {
    // Adds the row's name to failures, since the expectations below are shared by all rows.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.check(), c.inside);
    const std::vector<testing::ReportCapture::Line> lines = capture.TakeLines();
    // An accepted value must log nothing; the row's empty text is not compared.
    if (c.inside) {
      EXPECT_TRUE(lines.empty());
    } else {
      // This has to be an ASSERT: with no line captured, reading lines[0] below would be out of
      // bounds.
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_EQ(lines[0].priority, testing::ReportCapture::kWarning);
      EXPECT_EQ(lines[0].text, c.warning);
    }
  }
  // Refusals stay warnings: none of the rows may raise a report.
  EXPECT_EQ(capture.TakeReports(), 0);
}

}  // namespace
}  // namespace quillora

/*
 * Checks how origins compare, hash, print and pass through messages, including values that have no
 * counterpart on the other side. Tests that read or write messages hold a ReportCapture, from
 * which they take the logged texts and the count of failed checks. This lets them assert both the
 * fallback value and exactly what was reported on the way.
 */
#include "engine/scene/types/source_details.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

using Origin = SourceDetails::Origin;
using testing::ReportCapture;

TEST(SourceDetailsTest, MakersEqualityAndHash) {
  EXPECT_EQ(SourceDetails(), SourceDetails::FromEngine());
  EXPECT_EQ(SourceDetails::FromEngine().origin, Origin::Engine);
  EXPECT_EQ(SourceDetails::FromEngineInternal().origin, Origin::EngineInternal);
  EXPECT_EQ(SourceDetails::FromHost(3).origin, Origin::Host);
  EXPECT_EQ(SourceDetails::FromHost(3).host_data, 3u);
  EXPECT_NE(SourceDetails::FromHost(3), SourceDetails::FromHost(4));
  EXPECT_NE(SourceDetails::FromEngine(), SourceDetails::FromEngineInternal());
  // Host is 2 and the host data 3, which add up to 5.
  EXPECT_EQ(std::hash<SourceDetails>()(SourceDetails::FromHost(3)), 5u);
  EXPECT_EQ(std::hash<SourceDetails>()(SourceDetails::FromEngine()), 1u);
}

TEST(SourceDetailsTest, ToString) {
  EXPECT_EQ(SourceDetails::FromHost(3).ToString(), "origin: Host, hostData: 3");
  EXPECT_EQ(SourceDetails::FromEngine().ToString(), "origin: Engine, hostData: 0");
  EXPECT_EQ(SourceDetails::FromEngineInternal().ToString(), "origin: EngineInternal, hostData: 0");
  // The cast makes an origin without an enumerator, which has to print the fallback name.
  EXPECT_EQ((SourceDetails{static_cast<Origin>(9), 0}).ToString(),
            "origin: unknown origin enum, hostData: 0");
  // The largest 32-bit value shows that the host data is printed unsigned; as a signed number it
  // would read -1.
  EXPECT_EQ(SourceDetails::FromHost(4294967295u).ToString(), "origin: Host, hostData: 4294967295");
}

TEST(SourceDetailsTest, ReadingAnOriginFallsBackToHost) {
  ReportCapture capture;
  struct Row {
    int message;
    bool ok;
    Origin origin;
  };
  // Only 1 and 2 are readable. 0 is the value of an unset field, and 7 and -1 lie outside the
  // known origins.
  const Row rows[] = {{1, true, Origin::Engine}, {2, true, Origin::Host},
                      {0, false, Origin::Host},  {7, false, Origin::Host},
                      {-1, false, Origin::Host}};
  for (const Row& row : rows) {
    // Reading never yields EngineInternal, so this start value would reveal an output that was
    // left untouched.
    Origin origin = Origin::EngineInternal;
    EXPECT_EQ(util::ReadFromProto(static_cast<proto::SourceDetails_Origin>(row.message), &origin),
              row.ok)
        << row.message;
    EXPECT_EQ(origin, row.origin) << row.message;
    // Taken on every pass, so that each row is compared with its own messages alone.
    const auto texts = capture.TakeTexts();
    if (row.ok) {
      EXPECT_TRUE(texts.empty());
    } else {
      EXPECT_EQ(texts, std::vector<std::string>{"Unrecognized source detail origin format: " +
                                                std::to_string(row.message) + ", using HOST."});
    }
  }
}

TEST(SourceDetailsTest, ReadingAMessage) {
  ReportCapture capture;
  proto::SourceDetails message;
  message.set_origin(proto::SourceDetails_Origin_HOST);
  message.set_host_data(42);
  SourceDetails read;
  EXPECT_TRUE(util::ReadFromProto(message, &read));
  EXPECT_EQ(read, SourceDetails::FromHost(42));

  // Parsed bytes with origin 7: the unknown value is not kept, so the field
  // reads as its default 0.
  proto::SourceDetails parsed;
  ASSERT_TRUE(parsed.ParseFromString(std::string("\x08\x07\x10\x05", 4)));
  EXPECT_FALSE(util::ReadFromProto(parsed, &read));
  // The failed origin does not discard the rest: the host data 5 arrives next to the Host
  // fallback.
  EXPECT_EQ(read, SourceDetails::FromHost(5));
  EXPECT_EQ(capture.TakeTexts(),
            std::vector<std::string>{"Unrecognized source detail origin format: 0, using HOST."});

  // An empty message is the same.
  EXPECT_FALSE(util::ReadFromProto(proto::SourceDetails(), &read));
  // The 5 from the previous read is overwritten with 0, not left standing.
  EXPECT_EQ(read, SourceDetails::FromHost(0));
}

TEST(SourceDetailsTest, WritingRoundTripsEngineAndHost) {
  ReportCapture capture;
  // EngineInternal is absent because it has no message form; the next test covers it.
  for (const SourceDetails& source : {SourceDetails::FromEngine(), SourceDetails::FromHost(8)}) {
    proto::SourceDetails message;
    util::WriteToProto(&message, source);
    EXPECT_TRUE(message.has_origin());
    // For the engine source the host data is 0, the same as the field's default, so only the
    // presence flag shows that it was written.
    EXPECT_TRUE(message.has_host_data());
    SourceDetails read;
    EXPECT_TRUE(util::ReadFromProto(message, &read));
    EXPECT_EQ(read, source);
  }
  // A successful round trip must be silent: no log line and no failed check.
  EXPECT_TRUE(capture.TakeLines().empty());
  EXPECT_EQ(capture.TakeReports(), 0);
}

TEST(SourceDetailsTest, EngineInternalCannotBeWritten) {
  ReportCapture capture;
  for (const Origin origin : {Origin::EngineInternal, static_cast<Origin>(9)}) {
    // Starts as a valid origin, so finding UNKNOWN_ORIGIN afterwards proves that the function
    // stored it.
    proto::SourceDetails_Origin written = proto::SourceDetails_Origin_HOST;
    util::WriteToProto(&written, origin);
    EXPECT_EQ(written, proto::SourceDetails_Origin_UNKNOWN_ORIGIN);
    EXPECT_EQ(capture.TakeReports(), 1);
    const auto texts = capture.TakeTexts();
    // The log message comes first, then the text of the failed engine check.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Unrecognized or non-covertable source detail: " +
                            std::to_string(static_cast<int>(origin)) + ".");
    // rfind from position 0 returns 0 only if the text starts with this prefix; what follows it is
    // not compared.
    EXPECT_EQ(texts[1].rfind("expected false in ", 0), 0u) << texts[1];
  }
}

}  // namespace
}  // namespace quillora

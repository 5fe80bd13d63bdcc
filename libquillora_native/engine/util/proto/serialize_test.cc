/*
 * Checks Base64 and proto text coding and the conversion between transform protos and glm
 * matrices, together with the error lines these log. The fixture empties the shared record buffer
 * before a test body runs, and LoggedTexts drains it again, so an expectation on it covers just
 * the calls made since the previous drain. Many output variables are preset to a recognisable
 * value, which tells a function that leaves its output alone from one that overwrites it.
 */
#include "engine/util/proto/serialize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "orvane/log_capture.h"

namespace quillora {
namespace util {
namespace {

// The texts of the log lines written since the last call, without prefixes.
std::vector<std::string> LoggedTexts() {
  std::vector<std::string> texts;
  for (const auto& record : orvane_platform::TakeLogRecords()) {
    EXPECT_EQ(record.priority, 6) << record.text;  // ERROR
    // The prefix ends at the first "] "; a record without that mark is kept whole instead of being
    // dropped.
    const size_t end = record.text.find("] ");
    texts.push_back(end == std::string::npos ? record.text : record.text.substr(end + 2));
  }
  return texts;
}

class SerializeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The echo switch outlives the test, so TearDown turns it on again. Draining here keeps lines
    // logged before this test out of its first expectation.
    orvane_platform::SetLogEcho(false);
    orvane_platform::TakeLogRecords();
  }
  void TearDown() override { orvane_platform::SetLogEcho(true); }
};

std::string Encode(const std::string& bytes) {
  // Pointer and length are passed, so zero bytes inside the string are encoded too.
  return Base64Encode(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// The rows end in two, one and no padding characters. The bytes ff fe 00 split into the six-bit
// values 63, 63, 56, 0, hence "//4A"; their explicit length 3 keeps the trailing zero byte.
TEST_F(SerializeTest, Base64EncodeRfcVectors) {
  const std::pair<std::string, std::string> rows[] = {
      {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},
      {"foo", "Zm9v"},    {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\x00", 3), "//4A"},
      {std::string("\xfb\xef\xbe", 3), "++++"},
  };
  for (const auto& r : rows) EXPECT_EQ(Encode(r.first), r.second) << r.second;
}

// Once an "=" is met, nothing after it is examined, but a newline or space before it is a fault.
// In "Zm9vY" the last character carries only six bits, too few for a byte.
TEST_F(SerializeTest, Base64DecodeAcceptedAndRejected) {
  struct Row {
    const char* text;
    bool ok;
    std::string bytes;
  };
  const Row rows[] = {
      {"", true, ""},
      {"Zm9vYmFy", true, "foobar"},
      {"Zm9vYg==", true, "foob"},
      {"Zm9vYg", true, "foob"},      // padding optional
      {"Zm9vYmE", true, "fooba"},
      {"Zm9vY", true, "foo"},        // a single leftover character adds nothing
      {"Zg==garbage!!", true, "f"},  // stops at the first "="
      {"Zg=\n ", true, "f"},
      {"=Zm9v", true, ""},
      {"//4A", true, std::string("\xff\xfe\x00", 3)},
      {"Zm9v\nYmFy", false, ""},
      {"Zm9v YmFy", false, ""},
      {"Zm9v-", false, ""},
      {"Zm9v_", false, ""},
      {"Zm9v{", false, ""},  // above 'z'
      {"Zm9v*", false, ""},  // below '+'
      {"Zm9v\x80", false, ""},
  };
  for (const Row& r : rows) {
    // A rejected text must leave the output as it was, with no partly decoded bytes.
    std::string out = "unchanged";
    EXPECT_EQ(Base64Decode(r.text, &out), r.ok) << r.text;
    EXPECT_EQ(out, r.ok ? r.bytes : std::string("unchanged")) << r.text;
  }
  // Base64Decode reports faults through its result alone; the log line comes from DecodeProto.
  EXPECT_TRUE(LoggedTexts().empty());
}

TEST_F(SerializeTest, Base64RoundTripsEveryLength) {
  std::string bytes;
  for (int n = 0; n < 70; ++n) {
    std::string decoded;
    ASSERT_TRUE(Base64Decode(Encode(bytes), &decoded));
    EXPECT_EQ(decoded, bytes);
    // Appending after the check makes the first pass cover the empty string. The lengths 0 to 69
    // meet each remainder modulo 3 many times.
    bytes += static_cast<char>(n * 37 + 11);
  }
}

// Groups are decoded four characters at a time: a fault or an "=" at any
// position of a long text, in any place of its group, is still seen.
TEST_F(SerializeTest, Base64DecodeSeesEveryPositionOfALongText) {
  std::string bytes;
  for (int n = 0; n < 48; ++n) bytes += static_cast<char>(n * 53 + 5);
  const std::string text = Encode(bytes);  // 64 characters, no padding
  for (size_t at = 0; at < text.size(); ++at) {
    // The zero character sits inside a std::string, so it has to be rejected as a fault and not
    // taken for the end of the text.
    for (const char bad : {'*', '-', '\0', '{', '\x80'}) {
      std::string faulty = text;
      faulty[at] = bad;
      std::string out = "unchanged";
      EXPECT_FALSE(Base64Decode(faulty, &out)) << at << " " << int{bad};
      EXPECT_EQ(out, "unchanged");
    }
    std::string cut = text;
    cut[at] = '=';
    std::string out;
    ASSERT_TRUE(Base64Decode(cut, &out)) << at;
    // Whole groups before the cut give three bytes each, and k leftover characters give k - 1, or
    // none for k = 0. With at = 6 that is 3 + 1 = 4 bytes: six characters hold 36 bits, of which
    // the last 4 are dropped.
    EXPECT_EQ(out, bytes.substr(0, at / 4 * 3 + (at % 4 > 0 ? at % 4 - 1 : 0))) << at;
  }
}

// Short results are decoded on the stack, longer ones into a new string:
// both sides of the border decode, fail and stop at "=" alike.
TEST_F(SerializeTest, Base64DecodeAroundTheStackBufferSize) {
  // 768 bytes encode to exactly 1024 characters. The neighbouring sizes bring one or two padding
  // characters, and 3000 lies well past the border.
  for (const size_t n : {766, 767, 768, 769, 770, 3000}) {
    std::string bytes;
    for (size_t i = 0; i < n; ++i) bytes += static_cast<char>(i * 29 + 3);
    const std::string text = Encode(bytes);
    std::string out = "unchanged";
    ASSERT_TRUE(Base64Decode(text, &out)) << n;
    EXPECT_EQ(out, bytes) << n;
    // For 768 and 3000 bytes there is no "=", so find returns npos and substr keeps the whole
    // text.
    std::string unpadded = text.substr(0, text.find('='));
    ASSERT_TRUE(Base64Decode(unpadded, &out)) << n;
    EXPECT_EQ(out, bytes) << n;
    std::string faulty = unpadded;
    // The fault is in the very last character, so it is met only after the rest has been decoded,
    // and the output must still be unchanged.
    faulty.back() = '*';
    out = "unchanged";
    EXPECT_FALSE(Base64Decode(faulty, &out)) << n;
    EXPECT_EQ(out, "unchanged") << n;
    // The "=" hides the faulty tail. For 766 and 767 the first 1024 characters already include
    // padding, so decoding stops there and the expected substr is simply all the bytes.
    ASSERT_TRUE(Base64Decode(text.substr(0, 1024) + "=" + faulty, &out)) << n;
    EXPECT_EQ(out, bytes.substr(0, 768)) << n;
  }
}

TEST_F(SerializeTest, ProtoTextRoundTripAndFailures) {
  proto::AffineTransform transform;
  transform.set_tx(3.5f);
  transform.set_rotation(0.25f);
  const std::string text = EncodeProto(transform);
  // The text form is plain Base64 over the serialized bytes, with nothing added around them.
  EXPECT_EQ(text, Encode(transform.SerializeAsString()));
  proto::AffineTransform decoded;
  ASSERT_TRUE(DecodeProto(text, &decoded));
  EXPECT_EQ(decoded.tx(), 3.5f);
  EXPECT_EQ(decoded.rotation(), 0.25f);
  // A field that was never set stays unset through the text, so its default is not turned into a
  // stored value.
  EXPECT_FALSE(decoded.has_scale_x());
  EXPECT_TRUE(LoggedTexts().empty());

  // The space is outside the alphabet, so this fails before any proto parsing.
  EXPECT_FALSE(DecodeProto("not base64!", &decoded));
  EXPECT_EQ(LoggedTexts(), std::vector<std::string>{"could not Base64Decode encoded proto"});
  // A field with wire type 7 never parses.
  EXPECT_FALSE(DecodeProto(Encode("\x0f\x01"), &decoded));
  // The byte 0x0f is 1 << 3 | 7, that is field 1 with wire type 7. The text is valid Base64, so
  // the failure comes from the second step and has its own message.
  EXPECT_EQ(LoggedTexts(), std::vector<std::string>{"could not parse proto"});
}

TEST_F(SerializeTest, DefaultTransformReadsAsIdentity) {
  // A diagonal of 7 would show if the read left the matrix alone. An empty proto has to supply
  // scales of 1, not 0, to give the identity.
  glm::mat4 m(7.0f);
  EXPECT_TRUE(ReadFromProto(proto::AffineTransform(), &m));
  EXPECT_EQ(m, glm::mat4(1.0f));
}

TEST_F(SerializeTest, TransformIsTranslationRotationScale) {
  proto::AffineTransform t;
  t.set_tx(10.0f);
  t.set_ty(-4.0f);
  t.set_scale_x(2.0f);
  t.set_scale_y(3.0f);
  t.set_rotation(0.5f);
  glm::mat4 m;
  ASSERT_TRUE(ReadFromProto(t, &m));
  // glm indexes by column first: column 0 is scale_x * (cos, sin), column 1 is scale_y * (-sin,
  // cos), and column 3 holds the translation. The comparisons below are exact, so regrouping the
  // float products in the reader can break them.
  const float c = std::cos(0.5f), s = std::sin(0.5f);
  EXPECT_EQ(m[0][0], 2.0f * c);
  EXPECT_EQ(m[0][1], 2.0f * s);
  EXPECT_EQ(m[1][0], -(3.0f * s));
  EXPECT_EQ(m[1][1], 3.0f * c);
  EXPECT_EQ(m[3][0], 10.0f);
  EXPECT_EQ(m[3][1], -4.0f);
  EXPECT_EQ(m[2][2], 1.0f);
  EXPECT_EQ(m[3][3], 1.0f);
  EXPECT_EQ(m[2][0], 0.0f);
}

// A transform read and written again reads back to the very same matrix, so
// an element that is only moved keeps its rotation and scales at every save;
// where the plain decomposition already reads back exactly, it is written.
TEST_F(SerializeTest, AReadTransformWritesBackToTheSameMatrix) {
  // The fixed seed repeats the same draws on each run with a given standard library.
  std::mt19937 random(12345);
  std::uniform_real_distribution<float> scale(0.01f, 21.0f), angle(-3.1415927f, 3.1415927f),
      offset(-1e5f, 1e5f);
  int rewritten = 0;
  for (int i = 0; i < 20000; ++i) {
    proto::AffineTransform t;
    t.set_scale_x(scale(random));
    t.set_scale_y(scale(random));
    // Every eighth transform has a rotation of exactly zero, which random angles would hardly ever
    // hit.
    t.set_rotation(i % 8 == 0 ? 0.0f : angle(random));
    t.set_tx(offset(random));
    t.set_ty(offset(random));
    glm::mat4 m;
    ASSERT_TRUE(ReadFromProto(t, &m));
    proto::AffineTransform written;
    WriteToProto(&written, m);
    glm::mat4 back;
    ASSERT_TRUE(ReadFromProto(written, &back));
    // Comparing bytes is stricter than ==, since it also tells -0 from 0.
    ASSERT_EQ(std::memcmp(&back, &m, sizeof m), 0)
        << i << ": scales " << t.scale_x() << ", " << t.scale_y() << ", rotation " << t.rotation();
    // Both protos have all five fields set, so differing bytes mean differing values. The limit at
    // the end keeps these below a tenth of the 20000.
    if (written.SerializeAsString() != t.SerializeAsString()) ++rewritten;
    // Within a few floats of the plain decomposition.
    const float plain = std::fabs(std::atan2(m[0][1], m[0][0]));
    // This is the distance to the next float above, about 1.2e-7 for angles from 1 to 2, which
    // allows roughly 4.8e-7 there. Only magnitudes are compared; the sign is covered by the matrix
    // comparison.
    const float ulp = std::nextafter(plain, INFINITY) - plain;
    EXPECT_LE(std::fabs(std::fabs(written.rotation()) - plain), 4 * ulp) << i;
  }
  EXPECT_TRUE(LoggedTexts().empty());
  // Most transforms come back as the very values they were read from.
  EXPECT_LT(rewritten, 2000);
}

TEST_F(SerializeTest, NonInvertibleTransformsAreRejected) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  proto::AffineTransform zero_scale;
  zero_scale.set_scale_x(0.0f);
  proto::AffineTransform not_numbers;
  not_numbers.set_scale_y(nan);
  not_numbers.set_rotation(nan);
  for (const proto::AffineTransform* t : {&zero_scale, &not_numbers}) {
    // Preset to 5 so that the identity expected below must have been written by the refusing call.
    // A zero scale makes column 0 vanish and the determinant 0; NaN has no usable determinant
    // either.
    glm::mat4 m(5.0f);
    EXPECT_FALSE(ReadFromProto(*t, &m));
    EXPECT_EQ(m, glm::mat4(1.0f));
    EXPECT_EQ(LoggedTexts(), std::vector<std::string>{"Rejecting non-invertible transform matrix."});
  }
}

TEST_F(SerializeTest, BundleTransform) {
  proto::ElementBundle bundle;
  glm::mat4 m(5.0f);
  EXPECT_FALSE(ReadFromProto(bundle, &m));
  EXPECT_EQ(m, glm::mat4(1.0f));
  EXPECT_EQ(LoggedTexts(), std::vector<std::string>{"Bundle missing transform"});

  bundle.mutable_transform()->set_scale_y(0.0f);
  // The first call left the identity behind, so the matrix is spoiled again before the next one.
  // The inner read logs first, then the bundle read adds its own line.
  m = glm::mat4(5.0f);
  EXPECT_FALSE(ReadFromProto(bundle, &m));
  EXPECT_EQ(m, glm::mat4(1.0f));
  EXPECT_EQ(LoggedTexts(), (std::vector<std::string>{"Rejecting non-invertible transform matrix.",
                                                      "Failed to read the AffineTransform"}));

  bundle.mutable_transform()->set_scale_y(2.0f);
  bundle.mutable_transform()->set_ty(1.0f);
  ASSERT_TRUE(ReadFromProto(bundle, &m));
  EXPECT_EQ(m[1][1], 2.0f);
  EXPECT_EQ(m[3][1], 1.0f);
  EXPECT_TRUE(LoggedTexts().empty());
}

// The tolerance is absolute, so it suits matrices with small entries; a failure names column, then
// row.
void ExpectNear(const glm::mat4& a, const glm::mat4& b) {
  for (int c = 0; c < 4; ++c) {
    for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], 1e-5f) << c << "," << r;
  }
}

TEST_F(SerializeTest, ValidMatrixRoundTrips) {
  proto::AffineTransform t;
  t.set_tx(-12.5f);
  t.set_ty(3.0f);
  t.set_scale_x(1.5f);
  t.set_scale_y(0.75f);
  // An angle inside (-pi, pi) comes back as itself; one outside would return shifted by a full
  // turn.
  t.set_rotation(-2.0f);
  glm::mat4 m;
  ASSERT_TRUE(ReadFromProto(t, &m));
  proto::AffineTransform written;
  WriteToProto(&written, m);
  EXPECT_TRUE(LoggedTexts().empty());
  glm::mat4 back;
  ASSERT_TRUE(ReadFromProto(written, &back));
  ExpectNear(back, m);
  EXPECT_NEAR(written.rotation(), -2.0f, 1e-6f);
}

TEST_F(SerializeTest, WritesAllFiveFieldsEvenAtDefaults) {
  proto::AffineTransform written;
  // A stale value must be overwritten with 0, not kept because 0 is the default.
  written.set_rotation(9.0f);
  WriteToProto(&written, glm::mat4(1.0f));
  EXPECT_TRUE(written.has_tx() && written.has_ty() && written.has_scale_x() &&
              written.has_scale_y() && written.has_rotation());
  EXPECT_EQ(written.scale_x(), 1.0f);
  EXPECT_EQ(written.rotation(), 0.0f);
}

// Scales are written as column lengths, so diag(-2, 1) gives 2 and 1, and the angle of column 0 is
// atan2(0, -2) = pi. Reading that back turns column 1 as well, so a mirrored matrix returns as a
// half turn.
TEST_F(SerializeTest, NegativeScaleIsWrittenPositive) {
  glm::mat4 m(1.0f);
  m[0][0] = -2.0f;
  proto::AffineTransform written;
  WriteToProto(&written, m);
  EXPECT_TRUE(LoggedTexts().empty());  // valid, but not representable
  EXPECT_EQ(written.scale_x(), 2.0f);
  EXPECT_EQ(written.scale_y(), 1.0f);
  EXPECT_FLOAT_EQ(written.rotation(), static_cast<float>(M_PI));
  glm::mat4 back;
  ASSERT_TRUE(ReadFromProto(written, &back));
  EXPECT_NEAR(back[0][0], -2.0f, 1e-5f);
  EXPECT_NEAR(back[1][1], -1.0f, 1e-5f);  // not the original 1
}

TEST_F(SerializeTest, InvalidMatricesAreLoggedAndWritten) {
  glm::mat4 sheared(1.0f);
  // Column 1 becomes (0.5, 1), no longer perpendicular to column 0, and its length sqrt(0.25 + 1),
  // about 1.118, is what gets written as scale_y.
  sheared[1][0] = 0.5f;
  sheared[3][0] = 4.0f;
  glm::mat4 lifted(1.0f);
  // A z offset has no field in the proto, so apart from the log line nothing of it remains.
  lifted[3][2] = 2.0f;
  for (const glm::mat4* m : {&sheared, &lifted}) {
    proto::AffineTransform written;
    WriteToProto(&written, *m);
    EXPECT_EQ(LoggedTexts(), std::vector<std::string>{"Matrix is not a valid element transform."});
    EXPECT_EQ(written.scale_x(), 1.0f);
    EXPECT_EQ(written.scale_y(), std::sqrt((*m)[1][0] * (*m)[1][0] + 1.0f));
    EXPECT_EQ(written.tx(), (*m)[3][0]);
    EXPECT_EQ(written.rotation(), 0.0f);
  }
}

// Only undo actions count as pending; a redo action alone does not.
TEST_F(SerializeTest, PendingMutations) {
  proto::Snapshot snapshot;
  EXPECT_FALSE(HasPendingMutations(snapshot));
  snapshot.add_redo_action();
  EXPECT_FALSE(HasPendingMutations(snapshot));
  snapshot.add_undo_action();
  EXPECT_TRUE(HasPendingMutations(snapshot));
}

}  // namespace
}  // namespace util
}  // namespace quillora

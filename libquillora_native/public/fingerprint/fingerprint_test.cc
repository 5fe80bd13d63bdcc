#include "public/fingerprint/fingerprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "engine/util/dbg/testing/report_capture.h"

namespace quillora {
namespace {

// The fold of the MD5 digest of `bytes`, computed independently.
uint64_t FoldedDigestOf(const std::string& bytes) {
  uint8_t digest[kMd5DigestSize];
  Md5Hash(bytes.data(), bytes.size(), digest);
  uint64_t hi = 0, lo = 0;
  for (int i = 0; i < 8; ++i) hi = hi << 8 | digest[i];
  for (int i = 8; i < 16; ++i) lo = lo << 8 | digest[i];
  return hi ^ lo;
}

std::string LittleEndian(const std::vector<int32_t>& words) {
  std::string out;
  for (const int32_t w : words) {
    const uint32_t u = static_cast<uint32_t>(w);
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(u >> shift & 0xff);
  }
  return out;
}

proto::ElementBundle Bundle(const std::string& uuid, float tx, float ty) {
  proto::ElementBundle bundle;
  bundle.set_uuid(uuid);
  bundle.mutable_transform()->set_tx(tx);
  bundle.mutable_transform()->set_ty(ty);
  return bundle;
}

TEST(FingerprintTest, NoElementIsTheFoldedEmptyDigest) {
  EXPECT_EQ(Fingerprinter().GetFingerprint().first, 0x3d9d854163f8f07aull);
  EXPECT_EQ(CalculateFingerprint(proto::Snapshot()), 0x3d9d854163f8f07aull);
}

TEST(FingerprintTest, AbcWithTheIdentity) {
  const std::string fed =
      "abc" + LittleEndian({1000, 0, 0, 0, 0, 1000, 0, 0, 0, 0, 1000, 0, 0, 0, 0, 1000});
  ASSERT_EQ(FoldedDigestOf(fed), 0x5a2d111eca68c6ecull);

  Fingerprinter by_matrix;
  by_matrix.AddElement("abc", glm::mat4(1.0f));
  EXPECT_EQ(by_matrix.GetFingerprint().first, 0x5a2d111eca68c6ecull);

  proto::ElementBundle no_transform;
  no_transform.set_uuid("abc");
  Fingerprinter by_bundle;
  by_bundle.AddBundle(no_transform);
  const auto words = by_bundle.GetFingerprint();
  EXPECT_EQ(words.first, 0x5a2d111eca68c6ecull);
  // The second word is the digest's low half: the first word XOR it is the high half.
  uint8_t digest[kMd5DigestSize];
  Md5Hash(fed.data(), fed.size(), digest);
  uint64_t lo = 0;
  for (int i = 8; i < 16; ++i) lo = lo << 8 | digest[i];
  EXPECT_EQ(words.second, lo);
}

TEST(FingerprintTest, ValuesAreRoundedToThousandthsInColumnOrder) {
  const float inf = std::numeric_limits<float>::infinity();
  glm::mat4 m(0.0f);
  // Column 0 top to bottom, then column 1, ...
  const float values[16] = {0.0005f, -0.0005f, 0.0004f, 2.5e6f,   -2.5e6f, std::nanf(""),
                            inf,     -inf,     1.2344f, -1.2346f, 0,       0,
                            0,       0,        0,       7.0f};
  std::memcpy(&m[0][0], values, sizeof(values));
  const std::string fed = "u" + LittleEndian({1, -1, 0, INT32_MAX, INT32_MIN, 0, INT32_MAX,
                                              INT32_MIN, 1234, -1235, 0, 0, 0, 0, 0, 7000});
  Fingerprinter fingerprinter;
  fingerprinter.AddElement("u", m);
  EXPECT_EQ(fingerprinter.GetFingerprint().first, FoldedDigestOf(fed));
}

TEST(FingerprintTest, SmallTranslationsAgreeLargerOnesDiffer) {
  const auto of = [](float tx) {
    proto::Snapshot snapshot;
    *snapshot.add_element() = Bundle("a", tx, 0);
    return CalculateFingerprint(snapshot);
  };
  EXPECT_EQ(of(1.0001f), of(1.0002f));
  EXPECT_NE(of(1.0001f), of(1.002f));
}

TEST(FingerprintTest, ZOrderMatters) {
  proto::Snapshot ab, ba;
  *ab.add_element() = Bundle("a", 1, 0);
  *ab.add_element() = Bundle("b", 2, 0);
  *ba.add_element() = Bundle("b", 2, 0);
  *ba.add_element() = Bundle("a", 1, 0);
  EXPECT_NE(CalculateFingerprint(ab), CalculateFingerprint(ba));
}

TEST(FingerprintTest, NonInvertibleTransformIsLeftOut) {
  proto::Snapshot with, without;
  *with.add_element() = Bundle("a", 1, 0);
  proto::ElementBundle flat = Bundle("flat", 3, 0);
  flat.mutable_transform()->set_scale_x(0);
  *with.add_element() = flat;
  *with.add_element() = Bundle("b", 2, 0);
  *without.add_element() = Bundle("a", 1, 0);
  *without.add_element() = Bundle("b", 2, 0);

  testing::ReportCapture capture;
  EXPECT_EQ(CalculateFingerprint(with), CalculateFingerprint(without));
  const std::vector<testing::ReportCapture::Line> lines = capture.TakeLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "Rejecting non-invertible transform matrix.");
  EXPECT_EQ(lines[1].priority, testing::ReportCapture::kWarning);
  EXPECT_EQ(lines[1].text, "invalid transform for element flat");
}

TEST(FingerprintTest, OnlyTheAliveListCountsAndTheDigestGoesOn) {
  proto::Snapshot snapshot;
  *snapshot.add_element() = Bundle("a", 1, 0);
  const uint64_t alive_only = CalculateFingerprint(snapshot);
  *snapshot.add_dead_element() = Bundle("d", 5, 0);
  snapshot.add_element_state_index(proto::ALIVE);
  snapshot.add_element_state_index(proto::DEAD);
  snapshot.set_fingerprint(42);
  EXPECT_EQ(CalculateFingerprint(snapshot), alive_only);

  Fingerprinter running;
  running.AddBundle(Bundle("a", 1, 0));
  EXPECT_EQ(running.GetFingerprint().first, alive_only);
  running.AddBundle(Bundle("b", 2, 0));
  proto::Snapshot two;
  *two.add_element() = Bundle("a", 1, 0);
  *two.add_element() = Bundle("b", 2, 0);
  EXPECT_EQ(running.GetFingerprint().first, CalculateFingerprint(two));
}

}  // namespace
}  // namespace quillora

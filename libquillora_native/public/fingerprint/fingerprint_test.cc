/*
 * Pins the fingerprint's definition with known constants and hand-built byte strings, then holds
 * the calculation from raw bytes to the calculation from a parsed snapshot. The first group feeds
 * elements as matrices, bundles or snapshots and compares the result with an MD5 fold worked out
 * here from the expected bytes. The second group sends its wire forms through ExpectAsTheParse,
 * which asks for the same verdict as ParseFromString and, where the bytes parse, the same value.
 * Its cases are chosen to reach both the quick scan of a bundle and the slower stream reader
 * behind it. Log lines matter too: an element left out for its transform must warn alike on both
 * paths.
 */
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
  // The digest is folded as two big-endian halves, byte 0 being the most significant of hi and
  // byte 8 of lo. This repeats the production fold on purpose, so that a change of byte order
  // there shows up as a mismatch.
  uint8_t digest[kMd5DigestSize];
  Md5Hash(bytes.data(), bytes.size(), digest);
  uint64_t hi = 0, lo = 0;
  for (int i = 0; i < 8; ++i) hi = hi << 8 | digest[i];
  for (int i = 8; i < 16; ++i) lo = lo << 8 | digest[i];
  return hi ^ lo;
}

// Gives the four bytes per matrix value that the fingerprinter feeds, lowest byte first: 1000 is
// 0x3e8 and becomes e8 03 00 00. The cast to unsigned makes the shifts of negative words plain bit
// moves, so -1 becomes four ff bytes.
std::string LittleEndian(const std::vector<int32_t>& words) {
  std::string out;
  for (const int32_t w : words) {
    const uint32_t u = static_cast<uint32_t>(w);
    for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>(u >> shift & 0xff);
  }
  return out;
}

// Only tx and ty are set; scale and rotation keep their defaults, so the matrix stays invertible
// unless a test sets a scale to 0 afterwards.
proto::ElementBundle Bundle(const std::string& uuid, float tx, float ty) {
  proto::ElementBundle bundle;
  bundle.set_uuid(uuid);
  bundle.mutable_transform()->set_tx(tx);
  bundle.mutable_transform()->set_ty(ty);
  return bundle;
}

TEST(FingerprintTest, NoElementIsTheFoldedEmptyDigest) {
  // MD5 of no bytes is d41d8cd98f00b204 e9800998ecf8427e, and the XOR of these halves is
  // 3d9d854163f8f07a. A snapshot without elements must reach the same value, so nothing such as a
  // count or header may be fed.
  EXPECT_EQ(Fingerprinter().GetFingerprint().first, 0x3d9d854163f8f07aull);
  EXPECT_EQ(CalculateFingerprint(proto::Snapshot()), 0x3d9d854163f8f07aull);
}

TEST(FingerprintTest, AbcWithTheIdentity) {
  // The uuid goes in bare, with no length or terminator, followed by 16 words of 4 bytes: 3 + 64 =
  // 67 bytes. The identity puts 1000 at words 0, 5, 10 and 15.
  const std::string fed =
      "abc" + LittleEndian({1000, 0, 0, 0, 0, 1000, 0, 0, 0, 0, 1000, 0, 0, 0, 0, 1000});
  // Ties the constant to these exact bytes first, so that a later mismatch points at the
  // fingerprinter and not at the expectation.
  ASSERT_EQ(FoldedDigestOf(fed), 0x5a2d111eca68c6ecull);

  Fingerprinter by_matrix;
  by_matrix.AddElement("abc", glm::mat4(1.0f));
  EXPECT_EQ(by_matrix.GetFingerprint().first, 0x5a2d111eca68c6ecull);

  // With no transform set, AddBundle falls back to the default instance, which must give the same
  // matrix as the explicit identity above.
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
  // The values sit on the edges of the rounding. 0.0005 times 1000 is 0.5 in single precision and
  // goes away from zero to 1, where rounding to even would give 0; 2.5e6 becomes 2.5e9, past the
  // int32 range, and saturates.
  const float inf = std::numeric_limits<float>::infinity();
  glm::mat4 m(0.0f);
  // Column 0 top to bottom, then column 1, ...
  const float values[16] = {0.0005f, -0.0005f, 0.0004f, 2.5e6f,   -2.5e6f, std::nanf(""),
                            inf,     -inf,     1.2344f, -1.2346f, 0,       0,
                            0,       0,        0,       7.0f};
  // glm stores a matrix column by column, so a flat copy puts value i at column i / 4, row i % 4,
  // which is the order of feeding. The 7 therefore lands in the last corner and must come out as
  // the last word.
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
  // 1.0001 and 1.0002 become 1000.1 and 1000.2 and both round to 1000, while 1.002 gives 1002.
  // Closeness alone does not ensure equality: two near values on either side of a half still
  // differ.
  EXPECT_EQ(of(1.0001f), of(1.0002f));
  EXPECT_NE(of(1.0001f), of(1.002f));
}

TEST(FingerprintTest, ZOrderMatters) {
  proto::Snapshot ab, ba;
  *ab.add_element() = Bundle("a", 1, 0);
  *ab.add_element() = Bundle("b", 2, 0);
  *ba.add_element() = Bundle("b", 2, 0);
  *ba.add_element() = Bundle("a", 1, 0);
  // Both snapshots hold the same two bundles. MD5 runs over the elements in sequence, so swapping
  // them changes the bytes fed.
  EXPECT_NE(CalculateFingerprint(ab), CalculateFingerprint(ba));
}

TEST(FingerprintTest, NonInvertibleTransformIsLeftOut) {
  proto::Snapshot with, without;
  *with.add_element() = Bundle("a", 1, 0);
  proto::ElementBundle flat = Bundle("flat", 3, 0);
  // A zero scale flattens the matrix, so it has no inverse. AddTransform must return before
  // feeding anything; if the uuid went in first, the digests below would differ.
  flat.mutable_transform()->set_scale_x(0);
  *with.add_element() = flat;
  *with.add_element() = Bundle("b", 2, 0);
  *without.add_element() = Bundle("a", 1, 0);
  *without.add_element() = Bundle("b", 2, 0);

  testing::ReportCapture capture;
  // Only the snapshot with the flat element logs, so the two lines expected below both come from
  // that one element.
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
  // None of the following fields, nor the dead element, may reach the digest. Leaving out the
  // stored fingerprint matters most: otherwise writing the value into a snapshot would change the
  // value computed from it.
  snapshot.add_element_state_index(proto::ALIVE);
  snapshot.add_element_state_index(proto::DEAD);
  snapshot.set_fingerprint(42);
  EXPECT_EQ(CalculateFingerprint(snapshot), alive_only);

  Fingerprinter running;
  running.AddBundle(Bundle("a", 1, 0));
  // Reading the fingerprint finishes a copy of the digest. Were the running digest finished in
  // place, its padding would be hashed in and the two-element comparison below would fail.
  EXPECT_EQ(running.GetFingerprint().first, alive_only);
  running.AddBundle(Bundle("b", 2, 0));
  proto::Snapshot two;
  *two.add_element() = Bundle("a", 1, 0);
  *two.add_element() = Bundle("b", 2, 0);
  EXPECT_EQ(running.GetFingerprint().first, CalculateFingerprint(two));
}


// The fingerprint of bytes against the whole parse: refused exactly when the
// parse refuses, and otherwise the parsed snapshot's fingerprint.
void ExpectAsTheParse(const std::string& bytes, const std::string& what) {
  // Names the case in each failure message, since many inputs pass through these same
  // expectations.
  SCOPED_TRACE(what);
  proto::Snapshot parsed;
  const bool parses = parsed.ParseFromString(bytes);
  uint64_t fingerprint = 0;
  EXPECT_EQ(CalculateFingerprintOfBytes(bytes.data(), static_cast<int>(bytes.size()), &fingerprint),
            parses);
  // On a refusal the output is not written, so there is a value to compare only when the parse
  // succeeds.
  if (parses) {
    EXPECT_EQ(fingerprint, CalculateFingerprint(parsed));
  }
}

// Every field of a snapshot, dead elements and both stacks included.
proto::Snapshot FullSnapshot() {
  proto::Snapshot snapshot;
  snapshot.mutable_page_properties()->mutable_bounds()->set_xhigh(3);
  proto::ElementBundle first = Bundle("a1", 1.5f, -2);
  // The stroke gives this bundle an element payload, which the bundle scan has to step over by its
  // length to keep its place.
  first.mutable_element()->mutable_stroke()->add_x(-4);
  first.mutable_element()->mutable_stroke()->add_lod()->set_ctm_blob("blob");
  *snapshot.add_element() = first;
  *snapshot.add_element() = Bundle("b2", 0, 7);
  *snapshot.add_dead_element() = Bundle("c3", 1, 1);
  snapshot.add_element_state_index(proto::ALIVE);
  snapshot.add_element_state_index(proto::DEAD);
  snapshot.add_element_state_index(proto::ALIVE);
  proto::AddAction* add = snapshot.add_undo_action()->mutable_add_action();
  add->set_uuid("a1");
  snapshot.add_redo_action()->mutable_remove_action()->add_uuid("c3");
  snapshot.set_fingerprint(-5);
  return snapshot;
}

TEST(FingerprintOfBytesTest, AsTheParseOfWellFormedSnapshots) {
  // No bytes at all are a valid snapshot without elements, so this must succeed with the empty
  // digest and not be refused.
  ExpectAsTheParse("", "empty");
  ExpectAsTheParse(FullSnapshot().SerializeAsString(), "full");
  proto::Snapshot many;
  for (int i = 0; i < 50; ++i) *many.add_element() = Bundle("e" + std::to_string(i), i, -i);
  ExpectAsTheParse(many.SerializeAsString(), "many");
  uint64_t fingerprint = 0;
  const std::string bytes = many.SerializeAsString();
  ASSERT_TRUE(CalculateFingerprintOfBytes(bytes.data(), static_cast<int>(bytes.size()),
                                          &fingerprint));
  // Agreement alone would also hold if both calculations skipped every bundle; this shows that the
  // elements do count.
  EXPECT_NE(fingerprint, CalculateFingerprint(proto::Snapshot()));
  EXPECT_FALSE(CalculateFingerprintOfBytes(bytes.data(), -1, &fingerprint));
}

// Wire forms that a plain walk over the bundles would read differently:
// repeated and merged fields, wrong wire types, unknown fields and groups,
// packed and refused enum values, ends in the middle.
TEST(FingerprintOfBytesTest, AsTheParseOfUnusualWireForms) {
  const std::string a = Bundle("a1", 1, 2).SerializeAsString();
  const std::string b = Bundle("b2", 3, 4).SerializeAsString();
  // The length is written as a single byte, so the value must stay below 128 bytes; a longer one
  // would need a varint of several bytes.
  const auto field = [](char tag, const std::string& value) {
    return std::string(1, tag) + static_cast<char>(value.size()) + value;
  };
  // The literal is split because the letters of "ff" are hex digits and would be swallowed by the
  // \x02 escape. The explicit length lets literals like these carry zero bytes, at which a plain C
  // string would end.
  const std::string two_uuids = a + std::string("\x0a\x02" "ff", 4);
  // The second transform merges into the first: tx stays, ty is replaced.
  const std::string two_transforms = a + std::string("\x1a\x05\x15\x00\x00\x80\x3f", 7);
  // A tag is the field number times 8 plus the wire type. 0x12 is field 2 with a length, the alive
  // bundles; 0x10 and 0x15 are the same field as a varint and as fixed32. 0x4b opens group 9 and
  // 0x4c closes it, while 0x54 closes group 10.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"two bundles", field(0x12, a) + field(0x12, b)},
      {"uuid twice, the last kept", field(0x12, two_uuids)},
      {"transform twice, merged", field(0x12, two_transforms)},
      {"field 2 as a varint", std::string("\x10\x01", 2) + field(0x12, b)},
      {"field 2 as fixed32", std::string("\x15\x01\x02\x03\x04", 5) + field(0x12, b)},
      {"unknown fields", std::string("\xf8\x07\x05", 3) + field(0x12, a) + field(0x7a, "zz")},
      {"an unknown group", std::string("\x4b\x08\x01\x4c", 4) + field(0x12, a)},
      {"an unclosed group", std::string("\x4b\x08\x01", 3)},
      {"a group closed by another number", std::string("\x4b\x08\x01\x54", 4)},
      {"an end-group tag at the top", field(0x12, a) + std::string("\x0c", 1)},
      {"a zero tag in the middle", field(0x12, a) + std::string("\x00", 1) + field(0x12, b)},
      {"packed states with a refused value", std::string("\x32\x03\x01\x07\x02", 5)},
      {"packed states cut short", std::string("\x32\x05\x01\x02", 4)},
      {"a refused state", std::string("\x30\x09", 2) + field(0x12, b)},
      {"a bundle longer than the input", std::string("\x12\x40", 2) + a},
      {"a bundle whose transform overruns it", field(0x12, std::string("\x1a\x09\x0d", 3))},
      {"a negative length", std::string("\x12\xff\xff\xff\xff\x0f", 6)},
      {"an overlong varint", std::string("\x38\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\x01", 12)},
      {"wire type 7", std::string("\x0f", 1)},
      {"an end-group inside a bundle", field(0x12, a + std::string("\x0c", 1))},
      {"page properties with a bad field", field(0x0a, std::string("\x1a\x01", 2))},
      {"a bad dead bundle", field(0x1a, std::string("\x0a\x05", 2))},
      {"a bad undo action", field(0x22, std::string("\x0a\x03\x0a\x09", 4))},
  };
  for (const auto& c : cases) ExpectAsTheParse(c.bytes, c.what);
}

// Alive bundles in forms that the quick scan of a bundle's bytes leaves to
// the stream's readers, or reads itself at its edges: each gives the parse's
// uuid and transform.
TEST(FingerprintOfBytesTest, AsTheParseOfUnusualBundles) {
  // Wraps the fields as an alive bundle, with its length as a varint: seven bits per byte, lowest
  // first, the top bit marking that more follow. A body of 135 bytes gets 0x87 0x01.
  const auto bundle = [](const std::string& fields) {
    std::string out(1, '\x12');
    size_t length = fields.size();
    for (; length >= 0x80; length >>= 7) out += static_cast<char>(length | 0x80);
    return out + static_cast<char>(length) + fields;
  };
  const std::string uuid("\x0a\x02" "ab", 4);
  const std::string tx("\x0d\x00\x00\x80\x3f", 5);  // tx = 1
  const std::string element_of_128 =
      std::string("\x12\x80\x01\x22\x7e", 5) + std::string(126, 'x');
  // ScanBundle gives up on a tag byte of 0x8a, though 8a 00 decodes to the uuid tag 0x0a, and on a
  // length whose fifth byte exceeds 7. The length 82 00 it reads itself, as 2. In the case of two
  // transforms it has already stored tx when it meets the unknown field; the values are then reset
  // and ReadBundle starts over from the first byte.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a uuid under an overlong tag", bundle(std::string("\x8a\x00\x02" "ab", 5))},
      {"a uuid length of two bytes", bundle(std::string("\x0a\x82\x00" "ab", 5))},
      {"a uuid length with bits past 32", bundle(std::string("\x0a\x82\x80\x80\x80\x10" "ab", 8))},
      {"a uuid holding a NUL", bundle(std::string("\x0a\x03" "a\x00" "b", 5))},
      {"a transform length of two bytes", bundle(uuid + std::string("\x1a\x85\x00", 3) + tx)},
      {"a transform value under an overlong tag",
       bundle(uuid + std::string("\x1a\x06\x8d\x00\x01\x02\x03\x04", 8))},
      {"a transform with an unknown field",
       bundle(uuid + std::string("\x1a\x07\x08\x01", 4) + tx)},
      {"a transform value as a varint", bundle(uuid + std::string("\x1a\x02\x08\x05", 4))},
      {"every transform value, bytes in order",
       bundle(uuid + std::string("\x1a\x19"
                                 "\x0d\x01\x02\x03\x04"
                                 "\x15\x05\x06\x07\x08"
                                 "\x1d\x00\x00\x00\x40"
                                 "\x25\x00\x00\x40\x40"
                                 "\x2d\x00\x00\x80\x3e",
                                 27))},
      {"two transforms, the second after an unknown field",
       bundle(uuid + std::string("\x1a\x05", 2) + tx + std::string("\x28\x01\x1a\x05", 4) +
              std::string("\x15\x00\x00\x00\x40", 5))},
      {"an unknown group in a bundle", bundle(std::string("\x2b\x08\x01\x2c", 4) + uuid)},
      {"an uncompressed element", bundle(std::string("\x22\x00", 2) + uuid)},
      {"an element of 128 bytes", bundle(uuid + element_of_128)},
      {"no uuid, no transform", bundle("")},
      {"a transform cut inside a bundle", bundle(uuid + std::string("\x1a\x05\x0d\x00", 4))},
  };
  for (const auto& c : cases) ExpectAsTheParse(c.bytes, c.what);
}

// A bundle left out for its transform warns as the parsed one does, its uuid
// printed up to a NUL as the parsed string prints it.
TEST(FingerprintOfBytesTest, LeftOutBundlesWarnAsParsedOnes) {
  // The length 5 keeps the bytes after the NUL in the uuid. Both warnings must stop at it and
  // print "fl", although one formats a std::string and the other a pointer with a size.
  for (const std::string& uuid : {std::string("flat"), std::string("fl\0at", 5)}) {
    proto::Snapshot snapshot;
    proto::ElementBundle flat = Bundle(uuid, 3, 0);
    flat.mutable_transform()->set_scale_x(0);
    *snapshot.add_element() = flat;
    const std::string bytes = snapshot.SerializeAsString();
    testing::ReportCapture capture;
    // Called only for the lines it logs. They are taken before the second calculation runs, so
    // that each list holds the lines of one path.
    CalculateFingerprint(snapshot);
    const std::vector<testing::ReportCapture::Line> parsed = capture.TakeLines();
    uint64_t fingerprint = 0;
    ASSERT_TRUE(CalculateFingerprintOfBytes(bytes.data(), static_cast<int>(bytes.size()),
                                            &fingerprint));
    const std::vector<testing::ReportCapture::Line> of_bytes = capture.TakeLines();
    ASSERT_EQ(parsed.size(), 2u);
    ASSERT_EQ(of_bytes.size(), parsed.size());
    for (size_t i = 0; i < parsed.size(); ++i) {
      EXPECT_EQ(of_bytes[i].priority, parsed[i].priority);
      EXPECT_EQ(of_bytes[i].text, parsed[i].text);
    }
    // Leaving out an element is no refusal: the call returns true, and with the only bundle
    // skipped the digest is that of an empty snapshot.
    EXPECT_EQ(fingerprint, CalculateFingerprint(proto::Snapshot()));
  }
}

TEST(FingerprintOfBytesTest, AsTheParseOfNestingBeyondTheLimit) {
  std::string deep;
  // Each opened group is closed again, so depth is the only thing that could make the bytes
  // unacceptable. The verdict itself is not pinned, only that the check and the parse agree on it.
  for (int i = 0; i < 120; ++i) deep += "\x4b";
  for (int i = 0; i < 120; ++i) deep += "\x4c";
  ExpectAsTheParse(deep, "groups nested 120 deep");
  std::string shallow;
  for (int i = 0; i < 20; ++i) shallow += "\x4b";
  for (int i = 0; i < 20; ++i) shallow += "\x4c";
  ExpectAsTheParse(shallow, "groups nested 20 deep");
}

// Each prefix, and each byte replaced by a few telling values, of a snapshot
// with every field: whatever the damage, the same verdict and value.
TEST(FingerprintOfBytesTest, AsTheParseOfEveryPrefixAndDamagedByte) {
  // Damage can turn a transform non-invertible while the bytes still parse, so warnings are
  // expected here and are collected.
  testing::ReportCapture capture;
  const std::string bytes = FullSnapshot().SerializeAsString();
  // Stops one short of the full length; the undamaged bytes are covered by the well-formed cases.
  for (size_t length = 0; length < bytes.size(); ++length) {
    ExpectAsTheParse(bytes.substr(0, length), "prefix of " + std::to_string(length));
  }
  for (size_t at = 0; at < bytes.size(); ++at) {
    const uint8_t was = static_cast<uint8_t>(bytes[at]);
    // The fixed values include a zero tag, end-group tags, tags with a length, and the varint
    // edges 0x7f, 0x80 and 0xff. The last two stay close to the old byte: 0x12 becomes 0x13, which
    // turns a field with a length into the start of a group. The mask wraps 0xff + 1 to 0.
    for (const uint8_t value : {0x00, 0x04, 0x0c, 0x12, 0x1a, 0x7f, 0x80, 0xff, was ^ 0x01,
                                (was + 1) & 0xff}) {
      // A fresh copy each time, so exactly one position is touched per case.
      std::string damaged = bytes;
      damaged[at] = static_cast<char>(value);
      ExpectAsTheParse(damaged, "byte " + std::to_string(at) + " := " + std::to_string(value));
    }
  }
  // The warnings are dropped unread, as their number depends on which bytes were hit.
  capture.TakeTexts();
}

}  // namespace
}  // namespace quillora

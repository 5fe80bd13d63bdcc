/*
 * Tests AES-128-GCM at two levels: sealing and opening through the AEAD calls, and the streaming
 * GcmContext calls beneath them. Fixed vectors pin the output, and then the portable and
 * instruction paths are compared with each other. A path is forced before its key is set up, so
 * key expansion and data processing run under the same capability word. Failures are judged by
 * return value, by what is left in the output buffer and by the codes in the error queue, which is
 * why many tests drain that queue first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "crypto/cipher/aead.h"
#include "crypto/cipher/aes.h"
#include "crypto/cipher/gcm.h"
#include "crypto/err.h"
#include "crypto/tests/test_util.h"
#include "crypto/testing/cpu_override.h"

namespace velcrypt {
namespace {

using testing::AvailablePaths;
using testing::ClearErrors;
using testing::FromHex;
using testing::ToHex;

// All fields but the name are hex. Ciphertext and tag are kept apart here, while a sealed message
// is the ciphertext followed directly by the tag.
struct GcmVector {
  const char* name;
  const char* key;
  const char* nonce;
  const char* plaintext;
  const char* aad;
  const char* ciphertext;
  const char* tag;
};

constexpr char kKey3[] = "feffe9928665731c6d6a8f9467308308";
constexpr char kPlain3[] =
    "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
    "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b391aafd255";
// The first 60 bytes of kPlain3, so the message ends in a partial block of 12 bytes.
constexpr char kPlain4[] =
    "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a72"
    "1c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39";
constexpr char kCipher3[] =
    "42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e"
    "21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091473f5985";
// The first 60 bytes of kCipher3: the same key and nonce give the same counter keystream, and
// additional data changes only the tag.
constexpr char kCipher4[] =
    "42831ec2217774244b7221b784d0d49ce3aa212f2c02a4e035c17e2329aca12e"
    "21d514b25466931c7d8f6a5aac84aa051ba30b396a0aac973d58e091";

// The GCM test cases that SP 800-38D's validation draws on, 128-bit keys.
const GcmVector kVectors[] = {
    {"case 1", "00000000000000000000000000000000", "000000000000000000000000", "", "", "",
     "58e2fccefa7e3061367f1d57a4e7455a"},
    {"case 2", "00000000000000000000000000000000", "000000000000000000000000",
     "00000000000000000000000000000000", "", "0388dace60b6a392f328c2b971b2fe78",
     "ab6e47d42cec13bdf53a67b21257bddf"},
    {"case 3", kKey3, "cafebabefacedbaddecaf888", kPlain3, "", kCipher3,
     "4d5c2af327cd64a62cf35abd2ba6fab4"},
    {"case 4", kKey3, "cafebabefacedbaddecaf888", kPlain4,
     "feedfacedeadbeeffeedfacedeadbeefabaddad2", kCipher4, "5bc94fbc3221a5db94fae95ae7121a47"},
    // An 8-byte nonce goes through GHASH to make the counter block.
    {"case 5", kKey3, "cafebabefacedbad", kPlain4, "feedfacedeadbeeffeedfacedeadbeefabaddad2",
     "61353b4c2806934a777ff51fa22a4755699b2a714fcdc6f83766e5f97b6c7423"
     "73806900e49f24b22b097544d4896b424989b5e1ebac0f07c23f4598",
     "3612d2e79e3b0785561be14aaca2fccb"},
};

// Ties the context's cleanup to scope, so a failed ASSERT that leaves a test early still releases
// it.
class Gcm {
 public:
  explicit Gcm(const std::vector<uint8_t>& key, size_t tag_length = 16) {
    // A constructor has no return value, so the result is kept for ok(). Destroying the object
    // after a failed init is fine, since the failed init leaves the spec null and cleanup then
    // does nothing.
    ok_ = AeadContextInit(&ctx_, Aes128Gcm(), key.data(), key.size(), tag_length);
  }
  ~Gcm() { AeadContextCleanup(&ctx_); }
  bool ok() const { return ok_ == 1; }
  const AeadContext* get() const { return &ctx_; }

  int Seal(const std::vector<uint8_t>& nonce, const std::vector<uint8_t>& in,
           const std::vector<uint8_t>& aad, std::vector<uint8_t>* out) const {
    // Leaves room for a full 16-byte tag even when the context uses a shorter one; a successful
    // call trims the buffer to the length reported. The 0xee fill makes untouched bytes visible.
    out->assign(in.size() + 16, 0xee);
    size_t n = 12345;
    const int r = AeadSeal(&ctx_, out->data(), &n, out->size(), nonce.data(), nonce.size(),
                           in.data(), in.size(), aad.data(), aad.size());
    if (r) out->resize(n);
    return r;
  }
  int Open(const std::vector<uint8_t>& nonce, const std::vector<uint8_t>& in,
           const std::vector<uint8_t>& aad, std::vector<uint8_t>* out) const {
    // The capacity is the sealed length, which is more than the plaintext needs. On failure the
    // buffer keeps that full size, so a caller can check that the whole of it was zeroed.
    out->assign(in.size(), 0xee);
    // An unlikely starting value, so that a length of 0 after a refusal proves the call wrote it.
    size_t n = 12345;
    const int r = AeadOpen(&ctx_, out->data(), &n, out->size(), nonce.data(), nonce.size(),
                           in.data(), in.size(), aad.data(), aad.size());
    if (r) out->resize(n);
    // Recorded on failure too, which is when the tests read it; the member is mutable because Open
    // is const.
    last_length_ = n;
    return r;
  }
  size_t last_length() const { return last_length_; }

 private:
  AeadContext ctx_{};
  int ok_ = 0;
  mutable size_t last_length_ = 0;
};

// An empty vector also counts as all zero, so the result means something only when the caller's
// buffer has bytes in it.
bool AllZero(const std::vector<uint8_t>& v) {
  for (uint8_t b : v) {
    if (b != 0) return false;
  }
  return true;
}

std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  // The standard fixes the output sequence of mt19937, so a seed gives the same bytes on every run
  // and a failure can be repeated.
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

TEST(AesGcmTest, SpecConstants) {
  EXPECT_EQ(AeadKeyLength(Aes128Gcm()), 16u);
  EXPECT_EQ(AeadNonceLength(Aes128Gcm()), 12u);
  EXPECT_EQ(Aes128Gcm()->overhead, 16);
  EXPECT_EQ(Aes128Gcm()->max_tag_length, 16);
}

TEST(AesGcmTest, PublishedVectorsSealOpenAndRefuseFlips) {
  // The list of paths is built once, before the first override takes effect.
  for (const auto& path : AvailablePaths()) {
    velcrypt::testing::ScopedCpuCapabilities force(path.caps);
    for (const GcmVector& v : kVectors) {
      SCOPED_TRACE(std::string(path.name) + " " + v.name);
      ClearErrors();
      Gcm gcm(FromHex(v.key));
      ASSERT_TRUE(gcm.ok());
      const auto nonce = FromHex(v.nonce);
      const auto aad = FromHex(v.aad);
      std::vector<uint8_t> sealed;
      ASSERT_EQ(gcm.Seal(nonce, FromHex(v.plaintext), aad, &sealed), 1);
      EXPECT_EQ(ToHex(sealed), std::string(v.ciphertext) + v.tag);

      std::vector<uint8_t> opened;
      ASSERT_EQ(gcm.Open(nonce, sealed, aad, &opened), 1);
      EXPECT_EQ(ToHex(opened), v.plaintext);

      // One flipped bit anywhere (ciphertext or tag) is refused, output zeroed.
      for (size_t pos : {size_t{0}, sealed.size() / 2, sealed.size() - 1}) {
        // Case 3 seals to 80 bytes, so positions 0 and 40 hit the ciphertext and 79 the tag. Case
        // 1 has no ciphertext, so its positions 0, 8 and 15 all hit the tag.
        auto bad = sealed;
        bad[pos] ^= 0x01;
        EXPECT_EQ(gcm.Open(nonce, bad, aad, &opened), 0) << pos;
        EXPECT_TRUE(AllZero(opened));
        EXPECT_EQ(gcm.last_length(), 0u);
        EXPECT_EQ(PopError(), PackErrorCode(kLibCipher, 101));
      }
      // So is a changed nonce or additional data.
      auto other_nonce = nonce;
      other_nonce[0] ^= 0x80;
      EXPECT_EQ(gcm.Open(other_nonce, sealed, aad, &opened), 0);
      EXPECT_EQ(PopError(), PackErrorCode(kLibCipher, 101));
      // The vectors have either no additional data or 20 bytes of it, so this single byte differs
      // from all of them.
      EXPECT_EQ(gcm.Open(nonce, sealed, FromHex("01"), &opened), 0);
      EXPECT_EQ(PopError(), PackErrorCode(kLibCipher, 101));
      // Five refusals were matched by five pops; anything left would mean that a failed open had
      // pushed more than one entry.
      EXPECT_EQ(PopError(), 0u);
    }
  }
}

TEST(AesGcmTest, EmptyInputAndShortCiphertext) {
  Gcm gcm(FromHex(kKey3));
  const auto nonce = FromHex("cafebabefacedbaddecaf888");
  std::vector<uint8_t> sealed, opened;
  ASSERT_EQ(gcm.Seal(nonce, {}, {}, &sealed), 1);
  // With no plaintext the sealed message is the tag alone.
  EXPECT_EQ(sealed.size(), 16u);
  ASSERT_EQ(gcm.Open(nonce, sealed, {}, &opened), 1);
  EXPECT_TRUE(opened.empty());
  ClearErrors();
  // The remaining 15 bytes cannot hold a 16-byte tag. The refusal carries the same code as a tag
  // mismatch, so callers cannot tell the two apart by code.
  sealed.pop_back();
  EXPECT_EQ(gcm.Open(nonce, sealed, {}, &opened), 0);
  EXPECT_EQ(PopError(), PackErrorCode(kLibCipher, 101));
}

TEST(AesGcmTest, LengthsAcrossBatchesAgreeBetweenPaths) {
  const auto key = RandomBytes(16, 7);
  const auto nonce = RandomBytes(12, 8);
  // Around the 2-, 4- and 8-block steps of the instruction paths and the batches.
  for (size_t n : {size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{47}, size_t{63},
                   size_t{64}, size_t{65}, size_t{127}, size_t{128}, size_t{129}, size_t{240},
                   size_t{3071}, size_t{3072}, size_t{3073}, size_t{3072 * 2 + 40}, size_t{20000}}) {
    for (size_t ad_length : {size_t{0}, size_t{5}, size_t{16}, size_t{37}, size_t{100}}) {
      // The seeds depend only on the lengths, and the data is made outside the path loop, so the
      // paths seal identical input.
      const auto data = RandomBytes(n, static_cast<uint32_t>(n));
      const auto aad = RandomBytes(ad_length, static_cast<uint32_t>(ad_length + 100));
      std::vector<std::vector<uint8_t>> sealed_by_path;
      for (const auto& path : AvailablePaths()) {
        velcrypt::testing::ScopedCpuCapabilities force(path.caps);
        // Built anew inside the override so that the key setup also runs on the forced path.
        Gcm gcm(key);
        std::vector<uint8_t> sealed;
        ASSERT_EQ(gcm.Seal(nonce, data, aad, &sealed), 1);
        sealed_by_path.push_back(sealed);
      }
      // Entry 0 is the portable result and serves as the reference. On a machine with only that
      // path this loop does nothing, and the round trip below is what remains tested.
      for (size_t i = 1; i < sealed_by_path.size(); ++i) {
        EXPECT_EQ(ToHex(sealed_by_path[i]), ToHex(sealed_by_path[0])) << n << " " << ad_length;
      }
      // Whatever path sealed, every path opens.
      for (const auto& path : AvailablePaths()) {
        velcrypt::testing::ScopedCpuCapabilities force(path.caps);
        Gcm gcm(key);
        std::vector<uint8_t> opened;
        ASSERT_EQ(gcm.Open(nonce, sealed_by_path[0], aad, &opened), 1) << path.name << " " << n;
        EXPECT_EQ(opened, data);
      }
    }
  }
}

TEST(AesGcmTest, InPlaceAndPartialOverlap) {
  Gcm gcm(FromHex(kKey3));
  const auto nonce = FromHex("cafebabefacedbaddecaf888");
  const auto plain = FromHex(kPlain3);
  // 64 bytes of text, 16 for the tag and one spare, which lets the overlap cases below shift the
  // output by one byte and stay inside the buffer.
  std::vector<uint8_t> buffer(plain.size() + 16 + 1);
  std::memcpy(buffer.data(), plain.data(), plain.size());
  size_t n = 0;
  // Output and input starting at the same address is the one form of overlap accepted here.
  ASSERT_EQ(AeadSeal(gcm.get(), buffer.data(), &n, plain.size() + 16, nonce.data(), 12,
                     buffer.data(), plain.size(), nullptr, 0),
            1);
  EXPECT_EQ(ToHex(buffer.data(), n), std::string(kCipher3) + "4d5c2af327cd64a62cf35abd2ba6fab4");
  ASSERT_EQ(AeadOpen(gcm.get(), buffer.data(), &n, plain.size() + 16, nonce.data(), 12,
                     buffer.data(), plain.size() + 16, nullptr, 0),
            1);
  EXPECT_EQ(ToHex(buffer.data(), n), kPlain3);

  ClearErrors();
  // Output one byte after the input.
  EXPECT_EQ(AeadSeal(gcm.get(), buffer.data() + 1, &n, plain.size() + 16, nonce.data(), 12,
                     buffer.data(), plain.size(), nullptr, 0),
            0);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(PopError(), PackErrorCode(kLibCipher, 115));
  // The buffer no longer holds a valid sealed message, so a tag check would report 101. Getting
  // 115 shows that the overlap is refused before the tag is judged.
  EXPECT_EQ(AeadOpen(gcm.get(), buffer.data() + 1, &n, plain.size(), nonce.data(), 12,
                     buffer.data(), plain.size() + 16, nullptr, 0),
            0);
  EXPECT_EQ(PopError(), PackErrorCode(kLibCipher, 115));
}

TEST(AesGcmTest, CapacityTagAndKeyLengthFailures) {
  ClearErrors();
  const auto key = FromHex(kKey3);
  const auto nonce = FromHex("cafebabefacedbaddecaf888");
  Gcm gcm(key);
  // Sealing 16 bytes needs 16 + 16 = 32, one more than this. The nonzero fill lets the zero check
  // prove that the failed call cleared the buffer.
  std::vector<uint8_t> out(31, 0x55);
  size_t n = 7;
  const uint8_t in[16] = {1};
  EXPECT_EQ(AeadSeal(gcm.get(), out.data(), &n, out.size(), nonce.data(), 12, in, 16, nullptr, 0), 0);
  EXPECT_TRUE(AllZero(out));
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(PopError(), PackErrorCode(kLibCipher, 103));
  uint8_t sealed[48] = {0};
  // 48 sealed bytes carry 32 of plaintext, again one more than the capacity given. The code is 103
  // although the all-zero message would not authenticate, so capacity comes first.
  EXPECT_EQ(AeadOpen(gcm.get(), out.data(), &n, 31, nonce.data(), 12, sealed, 48, nullptr, 0), 0);
  EXPECT_EQ(PopError(), PackErrorCode(kLibCipher, 103));

  AeadContext ctx{};
  // Key length and tag length have separate codes: 15 key bytes give 120, and a 17-byte tag with a
  // good key gives 116. Either way the spec stays null, which the cleanup and the refused seal
  // below depend on.
  EXPECT_EQ(AeadContextInit(&ctx, Aes128Gcm(), key.data(), 15, 16), 0);
  EXPECT_EQ(ctx.spec, nullptr);
  EXPECT_EQ(PopError(), PackErrorCode(kLibCipher, 120));
  EXPECT_EQ(AeadContextInit(&ctx, Aes128Gcm(), key.data(), 16, 17), 0);
  EXPECT_EQ(ctx.spec, nullptr);
  EXPECT_EQ(PopError(), PackErrorCode(kLibCipher, 116));
  AeadContextCleanup(&ctx);  // a context without a spec is left alone
  // A context that never bound refuses to seal.
  EXPECT_EQ(AeadSeal(&ctx, out.data(), &n, out.size(), nonce.data(), 12, in, 8, nullptr, 0), 0);
  // The refusal of an unbound context shows only in the return value; it leaves no entry in the
  // queue.
  EXPECT_EQ(PopError(), 0u);
}

TEST(AesGcmTest, ShortTagsAreTruncations) {
  const auto key = FromHex(kKey3);
  const auto nonce = FromHex("cafebabefacedbaddecaf888");
  Gcm gcm(key, 12);
  ASSERT_TRUE(gcm.ok());
  const auto plain = FromHex(kPlain3);
  std::vector<uint8_t> out(plain.size() + 16);
  size_t n = 0;
  ASSERT_EQ(AeadSeal(gcm.get(), out.data(), &n, out.size(), nonce.data(), 12, plain.data(),
                     plain.size(), nullptr, 0),
            1);
  // A 12-byte tag makes the output 64 + 12 = 76 bytes. The ciphertext is that of case 3 and the
  // tag is the first 12 bytes of its full tag.
  EXPECT_EQ(n, plain.size() + 12);
  EXPECT_EQ(ToHex(out.data(), n), std::string(kCipher3) + "4d5c2af327cd64a62cf35abd");
}

TEST(GcmContextTest, LengthLimitsFailWithoutAnEntry) {
  ClearErrors();
  const auto key = FromHex(kKey3);
  AesKey schedule;
  // Key expansion reports success as 0, while the Gcm calls below report it as 1.
  ASSERT_EQ(AesExpandKey(key.data(), 128, &schedule), 0);
  GcmContext base;
  // The base context holds only what depends on the key and is never started itself. Each case
  // copies it and then calls GcmStart, so no lengths or hash state carry over from the case
  // before.
  GcmSetKey(&base, &schedule, AesEncryptBlock);
  const auto nonce = FromHex("cafebabefacedbaddecaf888");
  uint8_t buf[32] = {0};

  GcmContext gcm = base;
  GcmStart(&gcm, &schedule, nonce.data(), 12);
  ASSERT_EQ(GcmAddAad(&gcm, buf, 5), 1);
  ASSERT_EQ(GcmEncrypt(&gcm, &schedule, buf, buf, 7, nullptr), 1);
  // No additional data once message data has been processed.
  EXPECT_EQ(GcmAddAad(&gcm, buf, 1), 0);

  // The message total may reach 2^36 - 32 bytes, not more.
  gcm = base;
  GcmStart(&gcm, &schedule, nonce.data(), 12);
  // The running total is set by hand, because reaching it with real data would take 64 GiB.
  // Sixteen more bytes land exactly on the limit, and the next single byte is refused.
  gcm.message_length = kGcmMaxMessageBytes - 16;
  EXPECT_EQ(GcmEncrypt(&gcm, &schedule, buf, buf, 16, nullptr), 1);
  EXPECT_EQ(GcmEncrypt(&gcm, &schedule, buf, buf, 1, nullptr), 0);
  // The total is now 2^64 - 3, and adding 8 wraps round to 5. Comparing the sum with the limit
  // would accept that, so the wrap itself has to be detected.
  gcm.message_length = ~uint64_t{0} - 2;  // a wrapping total
  EXPECT_EQ(GcmDecrypt(&gcm, &schedule, buf, buf, 8, nullptr), 0);

  // Additional data up to 2^61 bytes.
  gcm = base;
  GcmStart(&gcm, &schedule, nonce.data(), 12);
  // Four bytes below the limit: adding 4 reaches it and is accepted, adding 1 more is not.
  gcm.aad_length = kGcmMaxAadBytes - 4;
  EXPECT_EQ(GcmAddAad(&gcm, buf, 4), 1);
  EXPECT_EQ(GcmAddAad(&gcm, buf, 1), 0);
  // None of the refusals above pushed an entry, so code that uses these functions directly must
  // check their return values.
  EXPECT_EQ(PopError(), 0u);
}

TEST(GcmContextTest, PiecesEqualOneCall) {
  // Additional data and message fed in pieces of any sizes give the same
  // ciphertext and tag as one call, on every path.
  const auto key = RandomBytes(16, 21);
  const auto nonce = RandomBytes(12, 22);
  const auto aad = RandomBytes(41, 23);
  const auto data = RandomBytes(3200, 24);
  for (const auto& path : AvailablePaths()) {
    velcrypt::testing::ScopedCpuCapabilities force(path.caps);
    // Chosen under the override. Key expansion, block function and counter function are all taken
    // from this one selection, so the schedule is used by the code it was made for.
    const AesImplementation impl = SelectAesImplementation();
    AesKey schedule;
    ASSERT_EQ(impl.expand_key(key.data(), 128, &schedule), 0);
    GcmContext base;
    GcmSetKey(&base, &schedule, impl.block);
    for (bool decrypt : {false, true}) {
      // GcmDecrypt does not check a tag, so random bytes can stand as ciphertext and both
      // directions can share the same input and the same steps.
      auto crypt = [&](GcmContext* g, const uint8_t* in, uint8_t* out, size_t n) {
        return decrypt ? GcmDecrypt(g, &schedule, in, out, n, impl.counter_blocks)
                       : GcmEncrypt(g, &schedule, in, out, n, impl.counter_blocks);
      };
      GcmContext whole = base;
      GcmStart(&whole, &schedule, nonce.data(), 12);
      ASSERT_EQ(GcmAddAad(&whole, aad.data(), aad.size()), 1);
      std::vector<uint8_t> expected(data.size());
      ASSERT_EQ(crypt(&whole, data.data(), expected.data(), data.size()), 1);
      uint8_t expected_tag[16];
      GcmTag(&whole, expected_tag, 16);

      GcmContext cut = base;
      GcmStart(&cut, &schedule, nonce.data(), 12);
      size_t at = 0;
      // The pieces add up to the 41 bytes: 3 + 13 completes a block across two calls, and 25
      // leaves 9 bytes pending when the message begins.
      for (size_t n : {size_t{3}, size_t{13}, size_t{25}}) {
        ASSERT_EQ(GcmAddAad(&cut, aad.data() + at, n), 1);
        at += n;
      }
      std::vector<uint8_t> got(data.size());
      at = 0;
      // 1 + 15 fills a block, 17 spills one byte into the next and 3 more make it 4. The 3100
      // bytes then start in mid-block: 12 finish that block and 3088 are 193 whole ones, so the
      // final 64 start on a boundary.
      for (size_t n : {size_t{1}, size_t{15}, size_t{17}, size_t{3}, size_t{3100}, size_t{64}}) {
        ASSERT_EQ(crypt(&cut, data.data() + at, got.data() + at, n), 1);
        at += n;
      }
      // Guards the test itself: if the pieces did not cover all 3200 bytes, the tail of the output
      // would never have been written.
      ASSERT_EQ(at, data.size());
      uint8_t tag[16];
      GcmTag(&cut, tag, 16);
      EXPECT_EQ(ToHex(got), ToHex(expected)) << path.name << " decrypt " << decrypt;
      EXPECT_EQ(ToHex(tag, 16), ToHex(expected_tag, 16)) << path.name << " decrypt " << decrypt;
      // The tag check of the finishing step.
      GcmContext check = base;
      GcmStart(&check, &schedule, nonce.data(), 12);
      GcmAddAad(&check, aad.data(), aad.size());
      crypt(&check, data.data(), got.data(), data.size());
      // Run on a third context, because the other two have already been through GcmTag. GcmFinish
      // compares the tag it is given and returns 1 on a match.
      EXPECT_EQ(GcmFinish(&check, expected_tag, 16), 1);
    }
  }
}

TEST(AesGcmTest, ErrorsCarryNoKeyOrData) {
  // Error entries hold a source-file text, a line and a code: neither the key
  // nor the data of a failed call reaches the queue.
  ClearErrors();
  const auto key = FromHex(kKey3);
  const auto plain = FromHex(kPlain3);
  Gcm gcm(key);
  const auto nonce = FromHex("cafebabefacedbaddecaf888");
  std::vector<uint8_t> sealed, opened;
  ASSERT_EQ(gcm.Seal(nonce, plain, {}, &sealed), 1);
  sealed[3] ^= 1;
  EXPECT_EQ(gcm.Open(nonce, sealed, {}, &opened), 0);
  // Far below the 64 + 16 bytes needed, which adds a capacity failure to the tag failure above.
  std::vector<uint8_t> small(8);
  size_t n = 0;
  EXPECT_EQ(AeadSeal(gcm.get(), small.data(), &n, small.size(), nonce.data(), 12, plain.data(),
                     plain.size(), nullptr, 0),
            0);
  const ErrorQueue* queue = GetErrorQueue();
  ASSERT_NE(queue, nullptr);
  // Copies the bytes of the queue object itself, zeros included, without following pointers stored
  // in it. This is done before the pops below, while both entries are still queued.
  const std::string raw(reinterpret_cast<const char*>(queue), sizeof(*queue));
  for (const auto* secret : {&key, &plain}) {
    // Eight bytes are enough to recognise a copy that begins at the start of the secret, and too
    // many to match by chance.
    const std::string piece(secret->begin(), secret->begin() + 8);
    EXPECT_EQ(raw.find(piece), std::string::npos);
  }
  const char* file = nullptr;
  EXPECT_EQ(PopErrorEntry(&file, nullptr), PackErrorCode(kLibCipher, 101));
  EXPECT_STREQ(file, "crypto/cipher/e_aes");
  EXPECT_EQ(PopErrorEntry(&file, nullptr), PackErrorCode(kLibCipher, 103));
}

}  // namespace
}  // namespace velcrypt

/*
 * Tests AES-128 counter mode through the cipher context interface, on each available instruction
 * path. Results are compared with published vectors, with a simple counter mode built here on the
 * portable block function, and between paths. The remaining tests cover splitting the input,
 * counter carries, rebinding the counter, rejected calls and wiping. A capability override is
 * always created before the context it should affect, because the path is picked when the key is
 * set up.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "crypto/cipher/aes.h"
#include "crypto/cipher/cipher.h"
#include "crypto/err.h"
#include "crypto/tests/test_util.h"
#include "crypto/testing/cpu_override.h"

namespace velcrypt {
namespace {

using testing::AvailablePaths;
using testing::ClearErrors;
using testing::FromHex;
using testing::ToHex;

// SP 800-38A F.5.1 / F.5.2 (CTR-AES128).
constexpr char kKey[] = "2b7e151628aed2a6abf7158809cf4f3c";
constexpr char kCounter[] = "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff";
constexpr char kPlaintext[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
constexpr char kCiphertext[] =
    "874d6191b620e3261bef6864990db6ce9806f66b7970fdff8617187bb9fffdff"
    "5ae4df3edbd5d35e5b4f09020db03eab1e031dda2fbe03d1792170a0f3009cee";

// Owns a context bound to one key and starting counter. Successive Run calls continue the same
// keystream, so a test that needs the start again makes a new object. The destructor frees the
// context, so objects must not be copied.
class Ctr {
 public:
  Ctr(const std::vector<uint8_t>& key, const std::vector<uint8_t>& iv) : ctx_(CipherContextNew()) {
    EXPECT_EQ(CipherEncryptInit(ctx_, Aes128Ctr(), key.data(), iv.data()), 1);
  }
  ~Ctr() { CipherContextFree(ctx_); }
  std::vector<uint8_t> Run(const std::vector<uint8_t>& in) {
    std::vector<uint8_t> out(in.size());
    // Starting at -1 shows that the call really writes the output length, even for empty input.
    int n = -1;
    EXPECT_EQ(CipherUpdate(ctx_, out.data(), &n, in.data(), static_cast<int>(in.size())), 1);
    EXPECT_EQ(n, static_cast<int>(in.size()));
    return out;
  }
  CipherContext* get() { return ctx_; }

 private:
  CipherContext* ctx_;
};

// The fixed seed makes the bytes the same on each run.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// The test's own counter mode: portable block function, 128-bit increment.
std::vector<uint8_t> ReferenceCtr(const std::vector<uint8_t>& key, std::vector<uint8_t> counter,
                                  const std::vector<uint8_t>& in) {
  AesKey schedule;
  AesExpandKey(key.data(), 128, &schedule);
  std::vector<uint8_t> out(in.size());
  for (size_t i = 0; i < in.size(); i += 16) {
    uint8_t ks[16];
    AesEncryptBlock(counter.data(), ks, &schedule);
    // The second condition ends a partial last block: with 87 bytes the sixth block uses only 7
    // keystream bytes.
    for (size_t j = i; j < in.size() && j < i + 16; ++j) out[j] = in[j] ^ ks[j - i];
    // Adds one to the big-endian counter, moving to the next higher byte only while the current
    // one wraps to 0: a counter ending in fe ff becomes ff 00. All ones wraps to all zeros.
    for (int k = 15; k >= 0 && ++counter[k] == 0; --k) {
    }
  }
  return out;
}

TEST(AesCtrTest, SpecConstants) {
  const CipherSpec* spec = Aes128Ctr();
  // A block size of 1 marks a stream mode: output is as long as input and needs no padding.
  EXPECT_EQ(spec->block_size, 1);
  EXPECT_EQ(spec->key_length, 16);
  EXPECT_EQ(spec->iv_length, 16);
  EXPECT_EQ(spec->flags & kCipherModeMask, kCipherModeCtr);
}

TEST(AesCtrTest, Sp80038aVectorsEncryptAndDecrypt) {
  for (const auto& path : AvailablePaths()) {
    velcrypt::testing::ScopedCpuCapabilities force(path.caps);
    Ctr enc(FromHex(kKey), FromHex(kCounter));
    EXPECT_EQ(ToHex(enc.Run(FromHex(kPlaintext))), kCiphertext) << path.name;
    // Decryption is the same operation, so a second encrypting context starting from the same
    // counter recovers the plaintext.
    Ctr dec(FromHex(kKey), FromHex(kCounter));
    EXPECT_EQ(ToHex(dec.Run(FromHex(kCiphertext))), kPlaintext) << path.name;
  }
}

TEST(AesCtrTest, PiecesEqualOneCall) {
  const auto key = FromHex(kKey);
  const auto iv = FromHex(kCounter);
  const auto data = RandomBytes(36, 1);
  for (const auto& path : AvailablePaths()) {
    velcrypt::testing::ScopedCpuCapabilities force(path.caps);
    Ctr whole(key, iv);
    const auto expected = whole.Run(data);
    // Each list adds up to 36 bytes, two blocks and 4 bytes. In {1, 15, 17, 3} the first two
    // pieces share block 0, and the third ends one byte into block 2, so unused keystream must
    // carry over to the next call. The zero pieces must not disturb it.
    for (const std::vector<size_t>& pieces :
         {std::vector<size_t>{1, 15, 17, 3}, {16, 16, 4}, {3, 3, 3, 27}, {35, 1}, {0, 36, 0}}) {
      Ctr cut(key, iv);
      std::vector<uint8_t> got;
      size_t at = 0;
      for (size_t n : pieces) {
        const std::vector<uint8_t> part(data.begin() + at, data.begin() + at + n);
        const auto out = cut.Run(part);
        got.insert(got.end(), out.begin(), out.end());
        at += n;
      }
      EXPECT_EQ(ToHex(got), ToHex(expected)) << path.name << " pieces " << pieces.size();
    }
  }
}

TEST(AesCtrTest, CounterWrapsIntoTheHighBytes) {
  const auto key = FromHex(kKey);
  // 87 bytes need six counter values. Starting from fffffffe in the low four bytes, the third
  // block already carries into byte 11, turning 0b into 0c. The second counter carries on into
  // byte 10, and the last wraps all 16 bytes to zero.
  const auto data = RandomBytes(16 * 5 + 7, 2);
  for (const char* counter : {"000102030405060708090a0bfffffffe", "000102030405060708090affffffffff",
                              "ffffffffffffffffffffffffffffffff"}) {
    const auto iv = FromHex(counter);
    // The reference calls the portable functions directly, so one result serves for all paths.
    const auto expected = ReferenceCtr(key, iv, data);
    for (const auto& path : AvailablePaths()) {
      velcrypt::testing::ScopedCpuCapabilities force(path.caps);
      Ctr ctr(key, iv);
      EXPECT_EQ(ToHex(ctr.Run(data)), ToHex(expected)) << path.name << " " << counter;
      // Byte by byte across the wrap as well.
      Ctr bytewise(key, iv);
      std::vector<uint8_t> got;
      // Single-byte calls make the context keep its position within a block while the counter
      // wraps.
      for (uint8_t b : data) got.push_back(bytewise.Run({b})[0]);
      EXPECT_EQ(ToHex(got), ToHex(expected)) << path.name << " bytewise " << counter;
    }
  }
}

TEST(AesCtrTest, PathsAgreeOnEveryLength) {
  // Comparing results[0] with results[1] below needs at least two paths.
  if (AvailablePaths().size() < 2) GTEST_SKIP() << "no instruction path on this machine";
  const auto key = RandomBytes(16, 3);
  const auto iv = RandomBytes(16, 4);
  // The lengths sit on and around the edges of one block and of eight blocks, plus two longer runs
  // that end in a partial block.
  for (size_t n : {size_t{0}, size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{127},
                   size_t{128}, size_t{129}, size_t{1000}, size_t{4099}}) {
    const auto data = RandomBytes(n, static_cast<uint32_t>(n));
    std::vector<std::string> results;
    for (const auto& path : AvailablePaths()) {
      velcrypt::testing::ScopedCpuCapabilities force(path.caps);
      Ctr ctr(key, iv);
      results.push_back(ToHex(ctr.Run(data)));
    }
    EXPECT_EQ(results[0], results[1]) << n;
    EXPECT_EQ(results[0], ToHex(ReferenceCtr(key, iv, data))) << n;
  }
}

TEST(AesCtrTest, InPlaceAndSeekByRebinding) {
  const auto key = FromHex(kKey);
  Ctr ctr(key, FromHex(kCounter));
  auto buffer = FromHex(kPlaintext);
  int n = 0;
  // Input and output are the same buffer, so each plaintext byte must be read before it is
  // overwritten.
  ASSERT_EQ(CipherUpdate(ctr.get(), buffer.data(), &n, buffer.data(), 64), 1);
  EXPECT_EQ(ToHex(buffer), kCiphertext);
  // Re-bind with the counter of block 2 only (the key stays): the third block.
  auto counter2 = FromHex("f0f1f2f3f4f5f6f7f8f9fafbfcfdff01");
  // Null spec and key keep what is bound and replace only the counter. The 64 bytes before ended
  // on a block boundary, so the next byte starts a fresh block.
  ASSERT_EQ(CipherEncryptInit(ctr.get(), nullptr, nullptr, counter2.data()), 1);
  // Offsets count hex digits: 64 digits are 32 bytes, the start of block 2, and 32 digits are one
  // block.
  const auto block2 = ctr.Run(FromHex(std::string(kPlaintext).substr(64, 32)));
  EXPECT_EQ(ToHex(block2), std::string(kCiphertext).substr(64, 32));
}

TEST(AesCtrTest, UpdateLengths) {
  Ctr ctr(FromHex(kKey), FromHex(kCounter));
  uint8_t buf[4] = {0};
  int n = 99;
  EXPECT_EQ(CipherUpdate(ctr.get(), buf, &n, buf, 0), 1);
  EXPECT_EQ(n, 0);
  // Reset to a nonzero value to show that the failing call also sets the length to 0.
  n = 99;
  EXPECT_EQ(CipherUpdate(ctr.get(), buf, &n, buf, -1), 0);
  EXPECT_EQ(n, 0);
}

TEST(AesCtrTest, InitFailures) {
  ClearErrors();
  CipherContext* ctx = CipherContextNew();
  ASSERT_NE(ctx, nullptr);
  const auto key = FromHex(kKey);
  const auto iv = FromHex(kCounter);
  // No spec given and none bound.
  EXPECT_EQ(CipherEncryptInit(ctx, nullptr, key.data(), iv.data()), 0);
  const char* file = nullptr;
  EXPECT_EQ(PopErrorEntry(&file, nullptr), PackErrorCode(kLibCipher, 114));
  EXPECT_STREQ(file, "crypto/cipher/cipher");
  // A spec but no key yet: nothing to encrypt with.
  ASSERT_EQ(CipherEncryptInit(ctx, Aes128Ctr(), nullptr, iv.data()), 1);
  uint8_t buf[8] = {0};
  int n = 5;
  // Without a key the update must fail and report no output.
  EXPECT_EQ(CipherUpdate(ctx, buf, &n, buf, 8), 0);
  EXPECT_EQ(n, 0);
  // Key setup failure of a key size AES does not have.
  CipherSpec odd = *Aes128Ctr();
  // Changing a local copy leaves the shared spec untouched.
  odd.key_length = 17;
  // 34 hex digits decode to the 17 bytes the altered spec announces, so the key buffer is long
  // enough for it.
  EXPECT_EQ(CipherEncryptInit(ctx, &odd, FromHex(std::string(34, 'a')).data(), iv.data()), 0);
  // Pops return the oldest entry, so finding the key error here also shows that the keyless update
  // above queued nothing.
  EXPECT_EQ(PopErrorEntry(&file, nullptr), PackErrorCode(kLibCipher, 100));
  EXPECT_STREQ(file, "crypto/cipher/e_aes");
  EXPECT_EQ(PopError(), 0u);
  CipherContextFree(ctx);
  CipherContextFree(nullptr);
}

TEST(AesCtrTest, CleanupWipesTheContext) {
  // The context is a local object, so its bytes can still be inspected after the cleanup; one
  // released with CipherContextFree could not be read.
  CipherContext ctx;
  CipherContextInit(&ctx);
  ASSERT_EQ(CipherEncryptInit(&ctx, Aes128Ctr(), FromHex(kKey).data(), FromHex(kCounter).data()), 1);
  EXPECT_EQ(CipherContextCleanup(&ctx), 1);
  const uint8_t zero[sizeof(CipherContext)] = {};
  // The comparison spans the whole object, including padding, so wiping the fields one by one
  // might not be enough.
  EXPECT_EQ(std::memcmp(&ctx, zero, sizeof(ctx)), 0);
}

}  // namespace
}  // namespace velcrypt

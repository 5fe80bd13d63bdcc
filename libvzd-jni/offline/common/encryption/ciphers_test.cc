/*
 * Tests the CTR and GCM ciphers, the key records they start from, the factory that picks between
 * them, the hash-checking decryptor and the random key source. CTR output is compared with a
 * keystream computed separately from the cipher primitive, and GCM is checked by round trips and
 * by damaging or moving stored chunks. Most error tests are tables in which a row breaks one rule
 * and names the expected logged code. The tests share the fixed key and the two nonces, whose
 * lengths of 12 and 8 bytes tell the schemes apart.
 */
#include <errno.h>

#include <cstring>
#include <string>
#include <vector>

#include "crypto/cipher/cipher.h"
#include "crypto/digest/digest.h"
#include "gtest/gtest.h"
#include "offline/common/encryption/aes_ctr.h"
#include "offline/common/encryption/aes_gcm.h"
#include "offline/common/encryption/decryptor_factory.h"
#include "offline/common/encryption/hash_verifying_decryptor.h"
#include "offline/common/encryption/random_key.h"
#include "offline/common/io/fault_injecting_syscalls_for_test.h"

namespace carmo_vzd_offline {
namespace common {
namespace {

const std::string kKey = "0123456789abcdef";
const std::string kCtrNonce = "nonce-twelve";
const std::string kGcmNonce = "eightbyt";

// Gives 3, 10, 17 and so on modulo 256. Neighbouring bytes differ, so output shifted by one byte
// does not compare equal.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
  return v;
}

// The CTR keystream computed straight from the primitive, with the key
// derived here independently of the code under test.
std::vector<uint8_t> ReferenceCtr(const std::vector<uint8_t>& in) {
  uint8_t key[16];
  // Each derived byte is the sum of two neighbouring key bytes modulo 256, and the last key byte
  // is copied as it is: '0' and '1' give 0x30 + 0x31 = 0x61.
  for (int i = 0; i < 15; ++i) key[i] = static_cast<uint8_t>(kKey[i] + kKey[i + 1]);
  key[15] = static_cast<uint8_t>(kKey[15]);
  uint8_t iv[16] = {};
  // The nonce fills the first 12 bytes and the remaining four stay zero, so the block counter
  // starts at 0.
  memcpy(iv, kCtrNonce.data(), 12);
  velcrypt::CipherContext* ctx = velcrypt::CipherContextNew();
  EXPECT_EQ(1, velcrypt::CipherEncryptInit(ctx, velcrypt::Aes128Ctr(), key, iv));
  std::vector<uint8_t> out(in.size());
  int n = 0;
  EXPECT_EQ(1, velcrypt::CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size())));
  velcrypt::CipherContextFree(ctx);
  return out;
}

// The rows with an empty key pass whatever their type, nonce or chunk size. With a key present,
// type 1 wants a 12-byte nonce, type 2 wants an 8-byte nonce and a chunk size of at least 1, and
// the unknown type 9 is let through.
TEST(KeyRecordTest, Validation) {
  struct Case {
    std::string key, nonce;
    int type, chunk;
    bool ok;
  } cases[] = {
      {"", "x", 1, 0, true},         {"", "", 7, -3, true},
      {kKey, kCtrNonce, 1, 0, true}, {kKey.substr(1), kCtrNonce, 1, 0, false},
      {kKey, kGcmNonce, 1, 0, false}, {kKey, kGcmNonce, 2, 1, true},
      {kKey, kGcmNonce, 2, 0, false}, {kKey, kCtrNonce, 2, 4080, false},
      {kKey, "", 9, 0, true},
  };
  for (const Case& c : cases) {
    StatusOr<KeyRecord> r = ValidateKeyRecord(c.key, c.nonce, c.type, c.chunk);
    EXPECT_EQ(c.ok, r.ok()) << c.type << " " << c.key.size() << " " << c.nonce.size();
    if (!r.ok()) {
      EXPECT_EQ(2, r.status().code());
      // A rejected record carries no specific logged code, unlike the cipher makers, which number
      // their failures.
      EXPECT_EQ(0, r.status().logged_code());
    } else {
      EXPECT_EQ(c.nonce, r->nonce);
      EXPECT_EQ(c.chunk, r->chunk_size);
    }
  }
  StatusOr<KeyRecord> made = MakeKeyRecord(kKey, 2, 4080);
  ASSERT_TRUE(made.ok());
  // MakeKeyRecord fills in a zero nonce of the length its type needs, 8 bytes for type 2 and 12
  // for type 1.
  EXPECT_EQ(std::string(8, '\0'), made->nonce);
  EXPECT_EQ(std::string(12, '\0'), MakeKeyRecord(kKey, 1, 0)->nonce);
  EXPECT_EQ(0, MakeEmptyKeyRecord().type);
}

// Offset 17 lies one byte into the second 16-byte AES block, so the decryptor has to drop part of
// a keystream block to get there. Going back to 3 after 117 shows that it can also rewind.
TEST(AesCtrTest, MatchesPrimitiveAtAnyOffset) {
  const std::vector<uint8_t> plain = Pattern(5000);
  const std::vector<uint8_t> cipher = ReferenceCtr(plain);
  auto decryptor = MakeAesCtrDecryptor(kKey, kCtrNonce);
  ASSERT_TRUE(decryptor.ok());
  // Sequential, then jumps backwards and forwards to unaligned offsets.
  for (int64_t offset : {0, 17, 17 + 100, 3, 4095, 1000}) {
    // Clipped to the data: offset 4095 leaves 905 bytes rather than 1500.
    const int64_t length = std::min<int64_t>(1500, 5000 - offset);
    std::vector<uint8_t> out(length);
    ASSERT_TRUE((*decryptor)->Decrypt(offset, length, length, cipher.data() + offset, out.data()).ok());
    EXPECT_EQ(0, memcmp(out.data(), plain.data() + offset, length)) << offset;
  }
  // In place, through the piecewise path.
  std::vector<uint8_t> buffer(cipher.begin() + 9, cipher.end());
  // Input and output are the same memory, which is how EncryptedReader::Read calls a decryptor.
  ASSERT_TRUE((*decryptor)->Decrypt(9, buffer.size(), buffer.size(), buffer.data(), buffer.data()).ok());
  EXPECT_EQ(0, memcmp(buffer.data(), plain.data() + 9, buffer.size()));
}

TEST(AesCtrTest, EncryptorAdvancesAndRoundTrips) {
  auto encryptor = MakeAesCtrEncryptor(kKey, kCtrNonce);
  ASSERT_TRUE(encryptor.ok());
  const std::vector<uint8_t> plain = Pattern(300);
  const std::vector<uint8_t> reference = ReferenceCtr(plain);
  std::vector<uint8_t> out(300);
  auto n = (*encryptor)->Encrypt(100, plain.data(), 100, out.data());
  ASSERT_TRUE(n.ok());
  EXPECT_EQ(100, *n);
  // Advance uses up keystream without writing output, so the position becomes 100 + 33 = 133 and
  // the next Encrypt must continue from there.
  ASSERT_TRUE((*encryptor)->Advance(33).ok());
  EXPECT_EQ(133, (*encryptor)->Position());
  ASSERT_TRUE((*encryptor)->Encrypt(167, plain.data() + 133, 167, out.data() + 133).ok());
  // Bytes 100 to 132 of the output were never written, which is why the two encrypted ranges are
  // compared separately.
  EXPECT_EQ(0, memcmp(out.data(), reference.data(), 100));
  EXPECT_EQ(0, memcmp(out.data() + 133, reference.data() + 133, 167));
  EXPECT_EQ(kKey, (*encryptor)->KeyInfo().key);
  EXPECT_EQ(1, (*encryptor)->KeyInfo().type);
}

TEST(AesCtrTest, ErrorCodes) {
  EXPECT_EQ(300, MakeAesCtrDecryptor("short", kCtrNonce).status().logged_code());
  EXPECT_EQ(301, MakeAesCtrDecryptor(kKey, kGcmNonce).status().logged_code());
  auto d = MakeAesCtrDecryptor(kKey, kCtrNonce);
  ASSERT_TRUE(d.ok());
  uint8_t buf[32] = {};
  struct Case {
    int64_t offset, plain, cipher;
    uint8_t* out;
    int code;
  } cases[] = {
      {-1, 4, 4, buf, 305},
      {0, -1, 4, buf, 306},
      {kCtrMaxEnd - 3, 4, 4, buf, 307},
      {0, 4, 4, nullptr, 308},
      {0, 5, 4, buf, 313},
  };
  // Every failure has status code 2; the logged code is what tells the causes apart. The row at
  // kCtrMaxEnd - 3 ends one byte past the limit.
  for (const Case& c : cases) {
    Status s = (*d)->Decrypt(c.offset, c.plain, c.cipher, buf, c.out);
    EXPECT_EQ(c.code, s.logged_code());
    EXPECT_EQ(2, s.code());
  }
  // Four bytes ending exactly on kCtrMaxEnd are still allowed.
  EXPECT_TRUE((*d)->Decrypt(kCtrMaxEnd - 4, 4, 4, buf, buf).ok());
  // Null pointers are accepted when there are no bytes to process.
  EXPECT_TRUE((*d)->Decrypt(0, 0, 0, nullptr, nullptr).ok());
  auto e = MakeAesCtrEncryptor(kKey, kCtrNonce);
  EXPECT_EQ(314, (*e)->Advance(-1).logged_code());
  EXPECT_EQ(307, (*e)->Advance(kCtrMaxEnd + 1).logged_code());
  EXPECT_EQ(313, (*e)->Encrypt(5, buf, 4, buf).status().logged_code());
  EXPECT_FALSE(MakeAesCtrEncryptor(kKey, kGcmNonce).ok());
}

// The 10000 plaintext bytes split into 4080 + 4080 + 1840, and three 16-byte tags bring the stored
// size to 10048.
TEST(AesGcmTest, ChunkSizesAndFinish) {
  auto encryptor = MakeAesGcmEncryptor(kKey, kGcmNonce, 4080);
  ASSERT_TRUE(encryptor.ok());
  const std::vector<uint8_t> plain = Pattern(10000);
  std::vector<uint8_t> stored(10048);
  int64_t in = 0, out = 0;
  for (int64_t length : {4080, 4080, 1840}) {
    auto n = (*encryptor)->Encrypt(length, plain.data() + in, stored.size() - out, stored.data() + out);
    ASSERT_TRUE(n.ok());
    EXPECT_EQ(length + 16, *n);
    in += length;
    out += *n;
  }
  EXPECT_EQ(10048, out);
  // The 1840-byte chunk was shorter than the chunk size and so closed the stream; even a valid
  // one-byte chunk is now refused.
  EXPECT_EQ(317, (*encryptor)->Encrypt(1, plain.data(), 100, stored.data()).status().logged_code());

  auto decryptor = MakeAesGcmDecryptor(kKey, kGcmNonce, 4080);
  ASSERT_TRUE(decryptor.ok());
  EXPECT_EQ(16, (*decryptor)->TagSize());
  EXPECT_TRUE((*decryptor)->IsChunked());
  // Chunks in any order.
  for (int chunk : {2, 0, 1}) {
    const int64_t length = chunk == 2 ? 1840 : 4080;
    std::vector<uint8_t> text(length);
    // Chunk starts are 4080 bytes apart in the plaintext but 4096 apart in the stored form, so the
    // two offsets use different strides.
    ASSERT_TRUE((*decryptor)->Decrypt(chunk * 4080, length, length + 16, stored.data() + chunk * 4096, text.data()).ok());
    EXPECT_EQ(0, memcmp(text.data(), plain.data() + chunk * 4080, length));
  }
  // One flipped stored byte, in the ciphertext or the tag; a chunk moved.
  for (int64_t flip : {0, 4079, 4095}) {
    std::vector<uint8_t> damaged(stored.begin(), stored.begin() + 4096);
    // Positions 0 and 4079 are the first and last ciphertext bytes of chunk 0, and 4095 is the
    // last byte of its tag.
    damaged[flip] ^= 1;
    std::vector<uint8_t> text(4080);
    EXPECT_EQ(320, (*decryptor)->Decrypt(0, 4080, 4096, damaged.data(), text.data()).logged_code());
  }
  std::vector<uint8_t> text(4080);
  // The bytes of chunk 0 are intact but offered as chunk 1, so they are opened under the wrong
  // counter.
  EXPECT_EQ(320, (*decryptor)->Decrypt(4080, 4080, 4096, stored.data(), text.data()).logged_code());
}

TEST(AesGcmTest, ErrorCodes) {
  EXPECT_EQ(316, MakeAesGcmDecryptor(kKey, kGcmNonce, 0).status().logged_code());
  EXPECT_EQ(304, MakeAesGcmDecryptor(kKey, kCtrNonce, 10).status().logged_code());
  EXPECT_EQ(303, MakeAesGcmDecryptor("short", kGcmNonce, 10).status().logged_code());
  EXPECT_EQ(316, MakeAesGcmEncryptor(kKey, kGcmNonce, 0).status().logged_code());
  auto e = MakeAesGcmEncryptor(kKey, kGcmNonce, 10);
  uint8_t buf[64] = {};
  EXPECT_EQ(306, (*e)->Encrypt(-1, buf, 64, buf).status().logged_code());
  EXPECT_EQ(318, (*e)->Encrypt(11, buf, 64, buf).status().logged_code());
  // Ten bytes need 10 + 16 = 26 bytes of room, so 25 is one too few.
  EXPECT_EQ(313, (*e)->Encrypt(10, buf, 25, buf).status().logged_code());
  auto d = MakeAesGcmDecryptor(kKey, kGcmNonce, 10);
  struct Case {
    int64_t offset, plain, cipher;
    int code;
  } cases[] = {
      {-10, 4, 20, 305}, {0, -1, 20, 306}, {0, 10, 25, 313}, {5, 4, 20, 321},
      {0, 11, 27, 318},  {10LL * 0x100000000LL, 4, 20, 307},
  };
  // The order of checks matters for these codes. The last row divides to index 0x100000000, one
  // more than the four counter bytes can hold.
  for (const Case& c : cases) {
    EXPECT_EQ(c.code, (*d)->Decrypt(c.offset, c.plain, c.cipher, buf, buf).logged_code()) << c.code;
  }
}

TEST(DecryptorFactoryTest, Types) {
  DecryptorFactory factory;
  KeyRecord record;
  // A default record has type 0, no encryption, which gets its own code 322; the unknown type 5
  // below gets 0.
  EXPECT_EQ(322, factory.CreateDecryptor(record).status().logged_code());
  record.type = 5;
  EXPECT_EQ(0, factory.CreateDecryptor(record).status().logged_code());
  record = *ValidateKeyRecord(kKey, kCtrNonce, 1, 0);
  auto ctr = factory.CreateDecryptor(record);
  ASSERT_TRUE(ctr.ok());
  EXPECT_FALSE((*ctr)->IsChunked());
  record = *ValidateKeyRecord(kKey, kGcmNonce, 2, 4080);
  auto gcm = factory.CreateDecryptor(record);
  ASSERT_TRUE(gcm.ok());
  EXPECT_EQ(4080, (*gcm)->ChunkSize());
}

// Returns the raw 32 digest bytes, not hex, which is the form the verification info is given here.
std::string Sha256Of(const uint8_t* p, size_t n) {
  velcrypt::DigestContext ctx;
  velcrypt::DigestContextInit(&ctx);
  uint8_t out[32];
  unsigned size = 0;
  velcrypt::DigestBegin(&ctx, velcrypt::Sha256Digest());
  velcrypt::DigestUpdate(&ctx, p, n);
  velcrypt::DigestEnd(&ctx, out, &size);
  velcrypt::DigestContextCleanup(&ctx);
  return std::string(reinterpret_cast<char*>(out), size);
}

TEST(HashVerifyingDecryptorTest, ChecksEachChunk) {
  const std::vector<uint8_t> file = Pattern(150);
  FileVerificationInfo info;
  info.set_chunk_size(100);
  info.add_chunk_digests(Sha256Of(file.data(), 100));
  HashVerifyingDecryptor one_digest(info);
  std::vector<uint8_t> out(100);
  ASSERT_TRUE(one_digest.Decrypt(0, 100, 100, file.data(), out.data()).ok());
  EXPECT_EQ(0, memcmp(out.data(), file.data(), 100));
  // The second chunk has no digest yet, and a chunk that cannot be checked is refused rather than
  // passed through.
  EXPECT_FALSE(one_digest.Decrypt(100, 50, 50, file.data() + 100, out.data()).ok());

  info.add_chunk_digests(Sha256Of(file.data() + 100, 50));
  HashVerifyingDecryptor both(info);
  EXPECT_TRUE(both.Decrypt(100, 50, 50, file.data() + 100, out.data()).ok());
  std::vector<uint8_t> damaged = file;
  // Byte 120 belongs to the second chunk, and only the row reading through d sees the damage.
  damaged[120] ^= 0x80;
  const uint8_t* d = damaged.data();
  struct Case {
    int64_t offset, plain, cipher;
    const uint8_t* in;
    bool ok;
  } cases[] = {
      {100, 50, 50, d + 100, false}, {100, 49, 49, file.data() + 100, false},
      {0, 100, 99, file.data(), false}, {50, 50, 50, file.data() + 50, false},
      {0, 101, 101, file.data(), false}, {-100, 10, 10, file.data(), false},
      {0, 100, 100, nullptr, false}, {0, 100, 100, file.data(), true},
  };
  // Besides the damaged row, these break the digest with a 49-byte piece, the length match, the
  // chunk alignment, the chunk size limit, the offset sign and the null check. The last row is
  // valid and shows that earlier failures do not stick to the decryptor.
  for (const Case& c : cases) {
    Status s = both.Decrypt(c.offset, c.plain, c.cipher, c.in, out.data());
    EXPECT_EQ(c.ok, s.ok()) << c.offset << " " << c.plain;
    if (!s.ok()) {
      EXPECT_EQ(0, s.logged_code());
    }
  }
}

TEST(RandomKeyTest, FreshKeysAndFailures) {
  auto a = ReadRandomBytes(16);
  auto b = ReadRandomBytes(16);
  ASSERT_TRUE(a.ok());
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(16u, a->size());
  // Two independent 16-byte values agree with a chance of 1 in 2^128, so a match would mean the
  // source repeats itself.
  EXPECT_NE(*a, *b);
  auto e1 = MakeRandomKeyGcmEncryptor(MakeZeroString(8), 4080);
  auto e2 = MakeRandomKeyGcmEncryptor(MakeZeroString(8), 4080);
  ASSERT_TRUE(e1.ok());
  ASSERT_TRUE(e2.ok());
  // Both encryptors get the same nonce, so it is the fresh key that keeps their streams from
  // sharing a key and nonce pair.
  EXPECT_NE((*e1)->KeyInfo().key, (*e2)->KeyInfo().key);
  EXPECT_EQ(4080, (*e1)->KeyInfo().chunk_size);
  auto c = MakeRandomKeyCtrEncryptor(MakeZeroString(12));
  ASSERT_TRUE(c.ok());
  EXPECT_EQ(16u, (*c)->KeyInfo().key.size());

  testing_support::FaultInjectingSyscalls no_open;
  no_open.FailCall(testing_support::Op::kOpen, 0, ENOENT);
  Status s = ReadRandomBytes(no_open, 16).status();
  EXPECT_EQ(5, s.code());
  EXPECT_EQ(14, s.logged_code());
  testing_support::FaultInjectingSyscalls short_read;
  short_read.FailCall(testing_support::Op::kPRead, 0, 0);
  // Too few bytes must be an error and not a shorter key; it has its own codes, apart from those
  // of a failed open.
  s = ReadRandomBytes(short_read, 16).status();
  EXPECT_EQ(2, s.code());
  EXPECT_EQ(15, s.logged_code());
  // The descriptor has to be closed on the failure path too.
  EXPECT_EQ(1, short_read.calls(testing_support::Op::kClose));
}

}  // namespace
}  // namespace common
}  // namespace carmo_vzd_offline

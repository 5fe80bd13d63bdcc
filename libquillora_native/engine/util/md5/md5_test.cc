/*
 * Checks the hash against known digests, then checks that neither the way input is cut into
 * updates nor finishing a copied context changes a result. Digests are compared as lowercase hex
 * text. The last test reaches the same functions through the table stored in the context.
 */
#include "engine/util/md5/md5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Hex(const uint8_t* digest) {
  std::string out;
  // Two hex digits and the terminating zero that snprintf writes.
  char two[3];
  for (int i = 0; i < kMd5DigestSize; ++i) {
    std::snprintf(two, sizeof(two), "%02x", digest[i]);
    out += two;
  }
  return out;
}

std::string HashOf(const std::string& data) {
  uint8_t digest[kMd5DigestSize];
  return Hex(Md5Hash(data.data(), data.size(), digest));
}

struct Vector {
  std::string input;
  const char* digest;
};

// The test suite of RFC 1321, appendix A.5, then inputs that end around the
// block boundary, where the length no longer fits behind the padding byte.
const std::vector<Vector>& Vectors() {
  // Lengths 55 and 119 are the longest whose padding byte and length still fit in the current
  // block; 56 and 120 need one more.
  static const std::vector<Vector> vectors = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
       "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
      {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
      {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
      {std::string(57, 'a'), "652b906d60af96844ebd21b674f35e93"},
      {std::string(63, 'a'), "b06521f39153d618550606be297466d5"},
      {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
      {std::string(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
      {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
      {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"},
      {std::string(128, 'a'), "e510683b3f5ffe4093d021808bc6ff70"},
  };
  return vectors;
}

TEST(Md5Test, KnownDigests) {
  for (const Vector& v : Vectors()) {
    EXPECT_EQ(HashOf(v.input), v.digest) << "input of " << v.input.size() << " bytes";
  }
}

TEST(Md5Test, PiecesOfAnySizeGiveTheWholeDigest) {
  std::string data;
  // The pattern repeats only after 256 bytes, so neighboring 64-byte blocks differ and a block
  // skipped or taken out of order would show in the digest.
  for (int i = 0; i < 1000; ++i) data += static_cast<char>((i * 131 + 7) & 0xff);
  const std::string whole = HashOf(data);
  // Sizes just below, at and above 64 make updates end on a block boundary or cross it; 999 leaves
  // a last piece of one byte.
  for (size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 127u, 999u}) {
    Md5Context context;
    Md5Init(&context);
    for (size_t at = 0; at < data.size(); at += piece) {
      Md5Update(&context, data.data() + at, std::min(piece, data.size() - at));
    }
    EXPECT_EQ(Hex(Md5Final(&context)), whole) << "pieces of " << piece;
  }
  // Irregular pieces, empty ones included.
  Md5Context context;
  Md5Init(&context);
  size_t at = 0;
  // The sizes start 0, 5, 40, 91, 60, so the first update is empty and some span a block boundary.
  for (size_t step = 0; at < data.size(); step = (step * 7 + 5) % 97) {
    const size_t n = std::min(step, data.size() - at);
    Md5Update(&context, data.data() + at, n);
    at += n;
  }
  EXPECT_EQ(Hex(Md5Final(&context)), whole);
}

TEST(Md5Test, FinishingACopyLeavesTheOriginalRunning) {
  Md5Context running;
  Md5Init(&running);
  Md5Update(&running, "message ", 8);
  Md5Context copy;
  // A bytewise copy suffices, as the context's only pointer is to the shared table and not into
  // itself.
  std::memcpy(&copy, &running, sizeof(copy));
  EXPECT_EQ(Hex(Md5Final(&copy)), HashOf("message "));
  // The copy was padded and finished by now; the original must still continue from its 8 bytes.
  Md5Update(&running, "digest", 6);
  EXPECT_EQ(Hex(Md5Final(&running)), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(Md5Test, ContextCarriesItsFunctionTable) {
  Md5Context context;
  Md5Init(&context);
  ASSERT_NE(context.table, nullptr);
  EXPECT_EQ(context.table->digest_size, 16);
  EXPECT_EQ(context.count, 0u);
  context.table->update(&context, "abc", 3);
  EXPECT_EQ(context.count, 3u);
  EXPECT_EQ(Hex(context.table->final(&context)), "900150983cd24fb0d6963f7d28e17f72");
  uint8_t digest[kMd5DigestSize];
  // The result must be the caller's own buffer, not a pointer into a context.
  EXPECT_EQ(context.table->hash("a", 1, digest), digest);
  EXPECT_EQ(Hex(digest), "0cc175b9c0f1b6a831c399e269772661");
}

}  // namespace

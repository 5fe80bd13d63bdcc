/*
 * Tests SHA-256 through the generic digest context, through its own state functions and at the
 * level of the block compression. Known digests fix the results, and the same data is then hashed
 * in one call and in pieces, on the portable and the instruction path. The lifecycle tests cover
 * restarting, wiping and cleaning up a context.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "crypto/digest/digest.h"
#include "crypto/digest/sha256.h"
#include "crypto/tests/test_util.h"
#include "crypto/testing/cpu_override.h"

namespace velcrypt {
namespace {

using testing::AvailablePaths;
using testing::ToHex;

// A piece of 0 means a single update, since a step of 0 would never end the loop. Otherwise the
// last piece is cut to fit: 1000000 bytes in pieces of 997 make 1003 full ones and a final 9. The
// checks are EXPECT because ASSERT cannot be used in a function that returns a value.
std::string Digest(const std::string& data, size_t piece = 0) {
  DigestContext ctx;
  DigestContextInit(&ctx);
  EXPECT_EQ(DigestBegin(&ctx, Sha256Digest()), 1);
  if (piece == 0) {
    EXPECT_EQ(DigestUpdate(&ctx, data.data(), data.size()), 1);
  } else {
    for (size_t at = 0; at < data.size(); at += piece) {
      EXPECT_EQ(DigestUpdate(&ctx, data.data() + at, std::min(piece, data.size() - at)), 1);
    }
  }
  uint8_t out[32];
  unsigned size = 0;
  EXPECT_EQ(DigestEnd(&ctx, out, &size), 1);
  EXPECT_EQ(size, 32u);
  DigestContextCleanup(&ctx);
  return ToHex(out, 32);
}

TEST(Sha256Test, SpecConstants) {
  EXPECT_EQ(DigestSize(Sha256Digest()), 32u);
  EXPECT_EQ(Sha256Digest()->block_size, 64u);
  EXPECT_EQ(Sha256Digest()->state_size, 112u);
}

TEST(Sha256Test, StandardMessagesOnEveryPath) {
  struct Case {
    std::string message;
    const char* digest;
  };
  const Case cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& path : AvailablePaths()) {
    velcrypt::testing::ScopedCpuCapabilities force(path.caps);
    for (const Case& c : cases) {
      EXPECT_EQ(Digest(c.message), c.digest) << path.name << " " << c.message.size();
    }
    // The million a's fed in odd pieces.
    EXPECT_EQ(Digest(cases[3].message, 997), cases[3].digest) << path.name;
  }
}

TEST(Sha256Test, BlockBoundariesOneCallOrByteByByte) {
  // Padding needs one marker byte and an 8-byte length, so 55 bytes still fit in one 64-byte block
  // while 56 need a second. 119 is the same edge one block later.
  for (size_t n : {size_t{55}, size_t{56}, size_t{63}, size_t{64}, size_t{65}, size_t{119},
                   size_t{128}}) {
    std::string data;
    // A period of 43 does not divide 64, so neighbouring blocks differ and a block hashed twice or
    // out of order would show.
    for (size_t i = 0; i < n; ++i) data += static_cast<char>('0' + i % 43);
    std::vector<std::string> digests;
    for (const auto& path : AvailablePaths()) {
      velcrypt::testing::ScopedCpuCapabilities force(path.caps);
      digests.push_back(Digest(data));
      EXPECT_EQ(Digest(data, 1), digests.back()) << path.name << " " << n;
      EXPECT_EQ(Digest(data, 7), digests.back()) << path.name << " " << n;
    }
    for (const auto& d : digests) EXPECT_EQ(d, digests[0]) << n;
  }
}

TEST(Sha256Test, HardwareAndPortableCompressionAgree) {
  if (AvailablePaths().size() < 2) GTEST_SKIP() << "no SHA-256 instructions here";
  // Having some capability bits does not mean having the SHA-256 ones, and the hardware function
  // may run only with those.
  if ((CpuCapabilities() & kCpuSha256Instructions) == 0) GTEST_SKIP();
  std::vector<uint8_t> data(64 * 9);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 131 + 7);
  uint32_t a[8], b[8];
  // Both functions update the state in place, so they start from equal copies. Nine blocks also
  // test the chaining from one block to the next.
  for (int i = 0; i < 8; ++i) a[i] = b[i] = 0x01020304u * (i + 1);
  Sha256BlocksPortable(a, data.data(), 9);
  Sha256BlocksHw(b, data.data(), 9);
  EXPECT_EQ(ToHex(reinterpret_cast<uint8_t*>(a), 32), ToHex(reinterpret_cast<uint8_t*>(b), 32));
}

TEST(Sha256Test, ContextLifecycle) {
  DigestContext ctx;
  DigestContextInit(&ctx);
  // Never begun: nothing to feed.
  EXPECT_EQ(DigestUpdate(&ctx, "x", 1), 0);
  ASSERT_EQ(DigestBegin(&ctx, Sha256Digest()), 1);
  void* const state = ctx.state;
  DigestUpdate(&ctx, "junk", 4);
  // Binding the same spec again keeps the state and restarts it.
  ASSERT_EQ(DigestBegin(&ctx, Sha256Digest()), 1);
  EXPECT_EQ(ctx.state, state);
  DigestUpdate(&ctx, "abc", 3);
  uint8_t out[32];
  // The size pointer may be null. The digest is that of "abc" alone, so the restart discarded the
  // earlier "junk".
  ASSERT_EQ(DigestEnd(&ctx, out, nullptr), 1);
  EXPECT_EQ(ToHex(out, 32), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // The ended state is wiped.
  const auto* s = static_cast<const Sha256State*>(ctx.state);
  for (uint32_t h : s->h) EXPECT_EQ(h, 0u);
  DigestContextCleanup(&ctx);
  EXPECT_EQ(ctx.spec, nullptr);
  EXPECT_EQ(ctx.state, nullptr);
  // Cleanup left both pointers null, so repeating it has nothing to release.
  DigestContextCleanup(&ctx);
}

TEST(Sha256Test, TruncatedOutputLengths) {
  Sha256State state;
  Sha256Begin(&state);
  Sha256Update(&state, "abc", 3);
  // Set after Sha256Begin, as it is again below. It only shortens the output: these are the first
  // 28 bytes of the ordinary digest, and the rest of the buffer stays untouched.
  state.output_length = 28;
  uint8_t out[32] = {0};
  ASSERT_EQ(Sha256End(&state, out), 1);
  EXPECT_EQ(ToHex(out, 28), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61");
  EXPECT_EQ(ToHex(out + 28, 4), "00000000");
  Sha256Begin(&state);
  // One more than the 32 bytes a digest has, so the end call fails.
  state.output_length = 33;
  EXPECT_EQ(Sha256End(&state, out), 0);
}

}  // namespace
}  // namespace velcrypt

/*
 * Checks the rank codes against hand-worked numbers, first as plain codes and then as bits read
 * back through the stream. The last test builds an attachment section by hand from a flag, a set
 * of documents and their stored codes, then reads it through a decoder and skips it. Params sets
 * only the width and leaves the rank limits at their defaults.
 */
#include "offline/search/index/hit_rank_coder.h"

#include <cmath>
#include <string>

#include "gtest/gtest.h"
#include "offline/search/index/name_attachment.h"
#include "offline/search/proto/search_internal_protos.sx.h"

namespace carmo_vzd_offline {
namespace search {
namespace {

HitRankEncodingProto_MinFixed Params(int bits) {
  HitRankEncodingProto_MinFixed params;
  params.set_num_bits(bits);
  return params;  // min_rank 0.5104, max_rank 0.91 by default
}

MinFixedHitRankCoder Coder(int bits) { return MinFixedHitRankCoder::Create(Params(bits)).value(); }

TEST(HitRankCoderTest, CodesOfTheDefaultParametersAtThreeBits) {
  const MinFixedHitRankCoder coder = Coder(3);
  EXPECT_FLOAT_EQ(coder.step(), 0.04995f);
  EXPECT_EQ(coder.Code(0.4f), 0u);
  EXPECT_EQ(coder.Code(0.5104f), 0u);
  EXPECT_EQ(coder.Code(std::nanf("")), 0u);
  EXPECT_EQ(coder.Code(0.95f), 8u);
  EXPECT_EQ(coder.Code(0.7f), 4u);
  EXPECT_NEAR(coder.Decode(4), 0.7102f, 1e-6);
  EXPECT_EQ(coder.Decode(4), std::fma(4.0f, coder.step(), 0.5104f));
  EXPECT_EQ(coder.Decode(0), 0.5104f);

  // The single-value form: a flag, then the stored code.
  BitEncoder e;
  coder.EncodeHitRank(&e, 0.7f);
  coder.EncodeHitRank(&e, 0.2f);
  coder.EncodeHitRank(&e, 2.0f);
  // Codes 4 and 8 take a flag and 3 bits each; 0.2 lies below min_rank and takes the flag alone.
  EXPECT_EQ(e.size_in_bits(), 4u + 1 + 4);
  std::string bytes;
  e.AppendTo(&bytes);
  BitReader r(bytes.data(), bytes.data() + bytes.size());
  EXPECT_EQ(coder.DecodeHitRank(&r), coder.Decode(4));
  EXPECT_EQ(coder.DecodeHitRank(&r), 0.5104f);
  EXPECT_EQ(coder.DecodeHitRank(&r), 0.91f);
}

TEST(HitRankCoderTest, ZeroBitsGiveCodesZeroAndOne) {
  const MinFixedHitRankCoder coder = Coder(0);
  EXPECT_EQ(coder.Code(0.6f), 0u);   // (0.6 - 0.5104) / 0.3996 rounds to 0
  // 0.2396 / 0.3996 is about 0.6, which rounds to 1.
  EXPECT_EQ(coder.Code(0.75f), 1u);
  EXPECT_EQ(coder.Code(0.91f), 1u);
  BitEncoder e;
  coder.EncodeHitRank(&e, 0.75f);
  // The flag says it all: code 1 is stored as 0 in no bits.
  EXPECT_EQ(e.size_in_bits(), 1u);
}

TEST(HitRankCoderTest, WidthsOutsideZeroToThirtyAreRefused) {
  for (int bits : {-1, 31, 32, 1000}) {
    const auto coder = MinFixedHitRankCoder::Create(Params(bits));
    ASSERT_FALSE(coder.ok()) << bits;
    EXPECT_EQ(coder.status().code(), 2);
    EXPECT_FALSE(MakeMinFixedNameAttachment(Params(bits)).ok());
  }
  EXPECT_TRUE(MinFixedHitRankCoder::Create(Params(30)).ok());
}

// A list whose documents of ranks 2 and 5 (from 1) have codes 3 and 1.
TEST(NameAttachmentTest, DecodesAStoredSection) {
  BitEncoder e;
  e.Write(1, 1);
  ASSERT_TRUE(EncodeSet({2, 5}, &e));
  // Stored codes are one less than the codes, so 2 and 0 stand for 3 and 1.
  e.Write(2, 3);
  e.Write(0, 3);
  e.Write(0x55, 7);  // whatever follows the section
  std::string bytes;
  e.AppendTo(&bytes);
  const BitReader start(bytes.data(), bytes.data() + bytes.size());
  auto attachment = MakeMinFixedNameAttachment(Params(3)).value();
  const MinFixedHitRankCoder coder = Coder(3);

  // Indexed from 0, so documents 2 and 5 sit at places 1 and 4; the others have no code and read
  // min_rank.
  const float expected[] = {0.5104f, coder.Decode(3), 0.5104f, 0.5104f, coder.Decode(1), 0.5104f};
  auto decoder = attachment->NewDecoder(start, 6);
  DocumentProto_Token token;
  for (uint32_t rank = 0; rank < 6; ++rank) {
    // The token is reused, so a document without a code has to overwrite the rank left by the one
    // before.
    decoder->Decode(rank, &token);
    EXPECT_EQ(token.name_attachment().hit_rank(), expected[rank]) << rank;
  }
  for (uint32_t rank = 6; rank-- > 0;) {  // backwards restarts the ranks
    decoder->Decode(rank, &token);
    EXPECT_EQ(token.name_attachment().hit_rank(), expected[rank]) << rank;
  }
  BitReader after = attachment->SkipAttachments(start, 6);
  // Reading 0x55 shows that the skip stopped on the exact bit after the second code.
  EXPECT_EQ(after.ReadBits(7), 0x55u);
  EXPECT_TRUE(after.ok());

  // A section with flag 0: one bit, every rank reads min_rank.
  const std::string zero(1, '\0');
  const BitReader zero_start(zero.data(), zero.data() + 1);
  attachment->NewDecoder(zero_start, 3)->Decode(2, &token);
  EXPECT_EQ(token.name_attachment().hit_rank(), 0.5104f);
  EXPECT_EQ(attachment->SkipAttachments(zero_start, 3).bit_address() - zero_start.bit_address(), 1u);
}

}  // namespace
}  // namespace search
}  // namespace carmo_vzd_offline

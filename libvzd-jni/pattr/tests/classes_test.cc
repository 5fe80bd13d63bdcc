/*
 * Checks the Unicode, POSIX and Perl rune tables, then the ClassBuilder that turns them into
 * character classes, and finally the RuneClass a builder produces. The table tests pin the sizes,
 * the sort order and the cycles that case folding walks through. The later tests depend on those
 * facts, since AddFoldedRange and AddGroup are expected to yield whole folding orbits and
 * correctly negated groups. Each test fills a fresh builder, changes it step by step, and compares
 * its spans, rune count or membership after the change.
 */
#include <cstring>
#include <set>
#include <vector>

#include "gtest/gtest.h"
#include "pattr/rune_class.h"
#include "pattr/unicode_tables.h"

namespace pattr {
namespace {

std::vector<RuneSpan> Spans(const ClassBuilder& cb) {
  return std::vector<RuneSpan>(cb.begin(), cb.end());
}

// Order and number of spans count, not just the set of runes: a-c and d-f left as two spans would
// fail against a single a-f. Expectations built on this therefore also prove that the builder
// merged what it could.
bool SpansAre(const ClassBuilder& cb, std::vector<std::pair<Rune, Rune>> want) {
  std::vector<RuneSpan> got = Spans(cb);
  if (got.size() != want.size()) return false;
  for (size_t i = 0; i < got.size(); i++) {
    if (got[i].lo != want[i].first || got[i].hi != want[i].second) return false;
  }
  return true;
}

TEST(UnicodeTablesTest, CountsMatchUnicode8) {
  EXPECT_EQ(kFoldRangeCount, 314);
  EXPECT_EQ(kUnicodeGroupCount, 167);
  EXPECT_EQ(kUnicodeRange16Count, 3949);
  EXPECT_EQ(kUnicodeRange32Count, 1133);
  EXPECT_EQ(kPosixGroupCount, 28);
  EXPECT_EQ(kPerlGroupCount, 6);
  // The counts stored in the groups must add up to the table totals, so changing one group's
  // ranges means changing its count and the total together.
  int n16 = 0;
  int n32 = 0;
  for (int i = 0; i < kUnicodeGroupCount; i++) {
    n16 += kUnicodeGroups[i].n16;
    n32 += kUnicodeGroups[i].n32;
    EXPECT_EQ(kUnicodeGroups[i].sign, +1);
    if (i > 0) {
      // Strictly below zero, so names are in byte order and no name occurs twice.
      EXPECT_LT(std::strcmp(kUnicodeGroups[i - 1].name, kUnicodeGroups[i].name), 0);
    }
  }
  EXPECT_EQ(n16, 3949);
  EXPECT_EQ(n32, 1133);
}

TEST(UnicodeTablesTest, FoldTableIsSortedAndNamedEntriesHold) {
  for (int i = 1; i < kFoldRangeCount; i++) {
    // A strict comparison allows ranges to touch, as 0x6A and 0x6B do, but never to share a rune.
    EXPECT_LT(kFoldRanges[i - 1].hi, kFoldRanges[i].lo);
  }
  // The lower-case letters are split at k and s because these two leave ASCII: 0x6B + 0x20BF is
  // 0x212A and 0x73 + 0x10C is 0x17F. The other letters go straight back to upper case with -32.
  struct {
    Rune lo, hi, delta;
  } want[] = {{0x41, 0x5A, 32}, {0x61, 0x6A, -32}, {0x6B, 0x6B, 0x20BF},
              {0x6C, 0x72, -32}, {0x73, 0x73, 0x10C}, {0x74, 0x7A, -32}};
  for (int i = 0; i < 6; i++) {
    EXPECT_EQ(kFoldRanges[i].lo, want[i].lo);
    EXPECT_EQ(kFoldRanges[i].hi, want[i].hi);
    EXPECT_EQ(kFoldRanges[i].delta, want[i].delta);
  }
  const FoldRange& last = kFoldRanges[kFoldRangeCount - 1];
  const FoldRange& before = kFoldRanges[kFoldRangeCount - 2];
  EXPECT_EQ(before.lo, 0x118A0);
  EXPECT_EQ(before.hi, 0x118BF);
  EXPECT_EQ(before.delta, 32);
  EXPECT_EQ(last.lo, 0x118C0);
  EXPECT_EQ(last.hi, 0x118DF);
  EXPECT_EQ(last.delta, -32);
}

TEST(UnicodeTablesTest, OrbitsCloseOnThemselves) {
  // Every rune with case forms walks around its orbit back to itself.
  for (int i = 0; i < kFoldRangeCount; i++) {
    for (Rune r = kFoldRanges[i].lo; r <= kFoldRanges[i].hi; r++) {
      Rune x = NextInOrbit(r);
      int steps = 1;
      // The cap of ten steps makes a cycle that never returns to r fail the test instead of
      // hanging it.
      while (x != r && steps < 10) {
        x = NextInOrbit(x);
        steps++;
      }
      ASSERT_EQ(x, r) << std::hex << r;
      // A rune listed in the fold table must not map to itself. K takes three steps: k, 0x212A,
      // and K again.
      ASSERT_GE(steps, 2) << std::hex << r;
    }
  }
  // The Kelvin sign and the long s.
  EXPECT_EQ(NextInOrbit('K'), 'k');
  EXPECT_EQ(NextInOrbit('k'), 0x212A);
  EXPECT_EQ(NextInOrbit(0x212A), 'K');
  EXPECT_EQ(NextInOrbit('s'), 0x17F);
  EXPECT_EQ(NextInOrbit(0x17F), 'S');
  // Pairing entries and runes without case forms.
  EXPECT_EQ(NextInOrbit(0x100), 0x101);
  EXPECT_EQ(NextInOrbit(0x101), 0x100);
  EXPECT_EQ(NextInOrbit('1'), '1');
  EXPECT_EQ(NextInOrbit(0x10FFFF), 0x10FFFF);
  // A null result means that no entry lies at or above the rune. A rune in a gap gets the next
  // entry instead, so a caller has to compare lo before applying the delta.
  EXPECT_EQ(LookupFold(0x10FFFF), nullptr);
  EXPECT_EQ(LookupFold('!')->lo, 0x41);  // the first entry above
}

TEST(UnicodeTablesTest, GroupsAreFoundByExactName) {
  const RuneGroup* g = FindGroup(kUnicodeGroups, kUnicodeGroupCount, "Greek", 5);
  ASSERT_NE(g, nullptr);
  EXPECT_STREQ(g->name, "Greek");
  // Lookup is case-sensitive and compares whole names, so a prefix such as "Gree" finds nothing.
  EXPECT_EQ(FindGroup(kUnicodeGroups, kUnicodeGroupCount, "greek", 5), nullptr);
  EXPECT_EQ(FindGroup(kUnicodeGroups, kUnicodeGroupCount, "Gree", 4), nullptr);
  EXPECT_NE(FindGroup(kUnicodeGroups, kUnicodeGroupCount, "Zs", 2), nullptr);
  EXPECT_EQ(FindGroup(kUnicodeGroups, kUnicodeGroupCount, "Cn", 2), nullptr);
  // Each POSIX row is followed by its negation.
  for (int i = 0; i < kPosixGroupCount; i += 2) {
    EXPECT_EQ(kPosixGroups[i].sign, +1);
    EXPECT_EQ(kPosixGroups[i + 1].sign, -1);
    // Both rows point at the same ranges and differ in sign, so a negated class needs no table of
    // its own.
    EXPECT_EQ(kPosixGroups[i].r16, kPosixGroups[i + 1].r16);
  }
  // The two notions of space differ in the vertical tab, so neither group can stand in for the
  // other.
  const RuneGroup* space = FindGroup(kPosixGroups, kPosixGroupCount, "[:space:]", 9);
  const RuneGroup* perl_s = FindGroup(kPerlGroups, kPerlGroupCount, "\\s", 2);
  ClassBuilder a, b;
  AddGroup(&a, space, +1, kClassesMatchNewline);
  AddGroup(&b, perl_s, +1, kClassesMatchNewline);
  EXPECT_TRUE(a.Contains(0x0B));  // the vertical tab
  EXPECT_FALSE(b.Contains(0x0B));
  // One-letter categories hold no unassigned code points.
  const RuneGroup* c = FindGroup(kUnicodeGroups, kUnicodeGroupCount, "C", 1);
  ClassBuilder cb;
  AddGroup(&cb, c, +1, kClassesMatchNewline);
  EXPECT_TRUE(cb.Contains(0x00));
  EXPECT_TRUE(cb.Contains(0xE000));
  EXPECT_FALSE(cb.Contains(0x0378));  // unassigned in 8.0
  EXPECT_FALSE(cb.Contains('a'));
}

TEST(ClassBuilderTest, RangesMerge) {
  ClassBuilder cb;
  EXPECT_TRUE(cb.AddRange('a', 'c'));
  // d directly follows c, so the ranges merge although they don't overlap.
  EXPECT_TRUE(cb.AddRange('d', 'f'));
  EXPECT_TRUE(SpansAre(cb, {{'a', 'f'}}));
  EXPECT_EQ(cb.rune_count(), 6);

  ClassBuilder b2;
  b2.AddRange('a', 'c');
  EXPECT_TRUE(b2.AddRange('b', 'd'));
  EXPECT_TRUE(SpansAre(b2, {{'a', 'd'}}));
  // The result tells whether the class grew: b-c is already covered, and a reversed range adds
  // nothing.
  EXPECT_FALSE(b2.AddRange('b', 'c'));
  EXPECT_FALSE(b2.AddRange('z', 'a'));
  EXPECT_EQ(b2.rune_count(), 4);

  ClassBuilder b3;
  b3.AddRange(10, 20);
  b3.AddRange(30, 40);
  b3.AddRange(50, 60);
  // One range can bridge several: 15-55 touches all three spans and leaves 10-60, which is 51
  // runes. The count must not include the overlaps twice.
  EXPECT_TRUE(b3.AddRange(15, 55));
  EXPECT_TRUE(SpansAre(b3, {{10, 60}}));
  EXPECT_EQ(b3.rune_count(), 51);
}

TEST(ClassBuilderTest, Negate) {
  ClassBuilder cb;
  // The complement of the empty class is the full range of 0x110000 runes, and negating again must
  // leave no span behind.
  cb.Negate();
  EXPECT_TRUE(SpansAre(cb, {{0, 0x10FFFF}}));
  EXPECT_EQ(cb.rune_count(), 1114112);
  cb.Negate();
  EXPECT_TRUE(cb.empty());
  EXPECT_EQ(cb.range_count(), 0);

  ClassBuilder b2;
  b2.AddRange('b', 'y');
  b2.Negate();
  EXPECT_TRUE(SpansAre(b2, {{0, 'a'}, {'z', 0x10FFFF}}));
  // The complement keeps all of A-Z but only a and z of the lower-case letters, so the two cases
  // no longer agree.
  EXPECT_FALSE(b2.FoldsAscii());
}

TEST(ClassBuilderTest, RemoveAbove) {
  ClassBuilder cb;
  cb.AddRange(0x41, 0x5A);
  cb.AddRange(0xC0, 0xFF);
  cb.RemoveAbove(0x7F);
  EXPECT_TRUE(SpansAre(cb, {{0x41, 0x5A}}));
  EXPECT_EQ(cb.rune_count(), 26);

  ClassBuilder b2;
  b2.AddRange(0x70, 0x90);
  // A range that straddles the limit is cut, not dropped: 0x70-0x90 becomes 0x70-0x7F.
  b2.RemoveAbove(0x7F);
  EXPECT_TRUE(SpansAre(b2, {{0x70, 0x7F}}));

  ClassBuilder b3;
  b3.AddRange('A', 'Z');
  b3.AddRange('a', 'z');
  EXPECT_TRUE(b3.FoldsAscii());
  b3.RemoveAbove('b');  // clears the lower-case bits of c to z
  EXPECT_FALSE(b3.FoldsAscii());
  // Lower-case letters lie above B in code point order, so a and b go as well.
  b3.RemoveAbove('B');
  EXPECT_TRUE(SpansAre(b3, {{'A', 'B'}}));
  ClassBuilder b4;
  b4.AddRange('A', 'B');
  b4.AddRange('a', 'b');
  EXPECT_TRUE(b4.FoldsAscii());
  b4.RemoveAbove(0x10FFFF);  // nothing to drop
  EXPECT_EQ(b4.rune_count(), 4);
}

TEST(ClassBuilderTest, FoldedRanges) {
  ClassBuilder k;
  // Adding one rune adds its whole orbit, including members outside ASCII.
  k.AddFoldedRange('k', 'k', 0);
  EXPECT_TRUE(SpansAre(k, {{'K', 'K'}, {'k', 'k'}, {0x212A, 0x212A}}));
  ClassBuilder s;
  s.AddFoldedRange('s', 's', 0);
  EXPECT_TRUE(SpansAre(s, {{'S', 'S'}, {'s', 's'}, {0x17F, 0x17F}}));
  ClassBuilder upper;
  upper.AddFoldedRange(0x41, 0x5A, 0);
  EXPECT_TRUE(upper.Contains('a'));
  EXPECT_TRUE(upper.Contains('z'));
  EXPECT_TRUE(upper.Contains(0x212A));
  EXPECT_TRUE(upper.FoldsAscii());
  EXPECT_EQ(upper.rune_count(), 54);  // both alphabets, Kelvin sign, long s
  ClassBuilder pair;
  // 0x101 pairs with 0x100 and 0x102 with 0x103, and the two pairs merge into one span.
  pair.AddFoldedRange(0x101, 0x102, 0);  // pairing widens to whole pairs
  EXPECT_TRUE(SpansAre(pair, {{0x100, 0x103}}));
}

TEST(ClassBuilderTest, GroupsAndNewlines) {
  const RuneGroup* s = FindGroup(kPerlGroups, kPerlGroupCount, "\\S", 2);
  ClassBuilder cb;
  AddGroup(&cb, s, s->sign, kClassesMatchNewline | kNewlineNeverMatches);
  EXPECT_FALSE(cb.Contains('\n'));
  EXPECT_FALSE(cb.Contains(' '));
  EXPECT_TRUE(cb.Contains('x'));
  // Perl's \s leaves out the vertical tab, so its negation holds it.
  EXPECT_TRUE(cb.Contains(0x0B));

  const RuneGroup* d = FindGroup(kPerlGroups, kPerlGroupCount, "\\D", 2);
  ClassBuilder nd;
  AddGroup(&nd, d, d->sign, kIgnoreCase);  // newline cut: no kClassesMatchNewline
  EXPECT_FALSE(nd.Contains('\n'));
  EXPECT_FALSE(nd.Contains('7'));
  EXPECT_TRUE(nd.Contains('a'));

  const RuneGroup* lu = FindGroup(kUnicodeGroups, kUnicodeGroupCount, "Lu", 2);
  ClassBuilder not_upper;
  // Folding has to come before the negation. Negating first would keep a, which is not in Lu
  // itself.
  AddGroup(&not_upper, lu, -1, kIgnoreCase | kClassesMatchNewline);
  // Case variants of upper-case letters are excluded too.
  EXPECT_FALSE(not_upper.Contains('a'));
  EXPECT_FALSE(not_upper.Contains(0x212A));
  EXPECT_TRUE(not_upper.Contains('1'));
  EXPECT_TRUE(not_upper.Contains('\n'));

  ClassBuilder r;
  // Without flags the newline, rune 10, is cut out of the range, which splits it in two.
  r.AddRangeWithFlags(0, 20, kNoParseFlags);
  EXPECT_TRUE(SpansAre(r, {{0, 9}, {11, 20}}));
}

TEST(RuneClassTest, BuildCopiesRangesCountAndFold) {
  ClassBuilder cb;
  cb.AddRange('A', 'C');
  cb.AddRange('a', 'c');
  cb.AddRange(0x3B1, 0x3C9);
  RuneClass* rc = cb.BuildRuneClass();
  EXPECT_EQ(rc->range_count(), 3);
  // Six ASCII letters plus 0x3B1-0x3C9, which is 25 runes.
  EXPECT_EQ(rc->rune_count(), 6 + 25);
  EXPECT_TRUE(rc->folds_ascii());
  EXPECT_TRUE(rc->Contains('b'));
  EXPECT_TRUE(rc->Contains(0x3C0));
  EXPECT_FALSE(rc->Contains('d'));
  // Negated returns a separate object, so each of the two needs its own Delete.
  RuneClass* neg = rc->Negated();
  EXPECT_EQ(neg->rune_count(), 0x110000 - 31);
  EXPECT_FALSE(neg->Contains('b'));
  EXPECT_TRUE(neg->Contains(0x10FFFF));
  neg->Delete();
  rc->Delete();
}

}  // namespace
}  // namespace pattr

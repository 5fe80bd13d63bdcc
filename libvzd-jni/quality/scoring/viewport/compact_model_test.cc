/*
 * Checks the built-in model as data and the lookup as an algorithm. The fixture loads the built-in
 * model anew for each of its tests and compares rows, counts and ranges with fixed numbers, so a
 * change to the model data has to be matched here. The fallback order is tested apart on a small
 * hand-made model whose base scores all differ, so that the score returned tells which entry
 * answered. The last test checks that damaged bytes end the process with the text of the failed
 * check.
 */
#include "quality/scoring/viewport/compact_model.h"

#include <cmath>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace carmo {
namespace quality {
namespace scoring {
namespace viewport {
namespace {

// Two flags, four categories and 14 level forms (-1 for none, then 0 to 12) give 2 * 4 * 14 = 112
// different keys, such as "Ac", "0Lf" and "12Cc".
std::vector<std::string> AllKeys() {
  std::vector<std::string> keys;
  for (const char* flag : {"c", "f"}) {
    for (const char* category : {"A", "L", "R", "C"}) {
      for (int level = -1; level <= 12; ++level) {
        keys.push_back((level < 0 ? "" : std::to_string(level)) + category + flag);
      }
    }
  }
  return keys;
}

// Empty text and a negative level leave their fields unset; level 0 is set and puts a "0" in the
// key. The flag is set to false, so the keys of these buckets end in 'c'.
ViewportBoostBucket Bucket(const std::string& text, int level, int category) {
  ViewportBoostBucket b;
  if (!text.empty()) b.set_key_text(text);
  if (level >= 0) b.set_level(level);
  b.set_category(static_cast<ViewportBoostBucket_Category>(category));
  b.set_flag(false);
  return b;
}

class BuiltInModelTest : public testing::Test {
 protected:
  // at() throws on an unknown key, where operator[] would quietly insert an empty function and
  // change the model's size.
  const ViewportBoostFunction& At(const std::string& key) { return model_->at(key); }
  std::unique_ptr<CompactModel> model_ = LoadCompactModel();
};

TEST_F(BuiltInModelTest, HoldsOneFunctionForEveryKey) {
  // Together with the loop this rules out extra keys: 112 entries, and all 112 listed keys are
  // among them.
  EXPECT_EQ(model_->size(), 112u);
  for (const std::string& key : AllKeys()) {
    ASSERT_EQ(model_->count(key), 1u) << key;
    EXPECT_EQ(BucketKey(At(key).bucket()), key);
    EXPECT_FALSE(At(key).has_debug()) << key;
  }
}

TEST_F(BuiltInModelTest, TheNamedRows) {
  // In the three rows with a sigmoid the last number, the maximum output, equals the inside score,
  // so for these rows the sigmoid cannot give more outside than the feature would get inside.
  struct Row {
    const char* key;
    double base;
    double inside;  // NaN: none
    std::vector<float> sigmoid;  // fields 1 to 8; empty: none
  };
  const double none = std::nan("");
  const Row rows[] = {
      {"7Rc", -0.00113058, 0.116226,
       {-0.077953f, 0.217457f, 2.955973f, 0.054781f, 0, 51, -0.086252f, 0.116226f}},
      {"Rc", -0.00153259, 0.190046,
       {-0.191091f, 0.138112f, 88.165199f, 0.037327f, 0, 95, -0.178726f, 0.190046f}},
      {"12Lc", -0.00071639, 0.162616,
       {-0.062739f, 0.123271f, 45.839306f, 0.06605f, 0, 86, -0.108418f, 0.162616f}},
      {"0Ac", -0.00921837, 0.038156, {}},
      {"8Cc", -0.02251874, none, {}},
  };
  for (const Row& row : rows) {
    const ViewportBoostFunction& f = At(row.key);
    EXPECT_EQ(f.base_score(), row.base) << row.key;
    // NaN compares unequal even to itself, so absence is tested with isnan, and the value is
    // compared only when the field is present.
    EXPECT_EQ(f.has_inside_score(), !std::isnan(row.inside)) << row.key;
    if (f.has_inside_score()) {
      EXPECT_EQ(f.inside_score(), row.inside) << row.key;
    }
    ASSERT_EQ(f.has_outside_sigmoid(), !row.sigmoid.empty()) << row.key;
    if (row.sigmoid.empty()) continue;
    const ViewportBoostFunction_Sigmoid& s = f.outside_sigmoid();
    // The rows above have to list their numbers in this same order. Slope, the ninth field, is
    // left out of the list and checked on its own below.
    EXPECT_EQ(std::vector<float>({s.far_value(), s.near_value(), s.midpoint(), s.steepness(), s.min_input(),
                                  s.max_input(), s.min_output(), s.max_output()}),
              row.sigmoid)
        << row.key;
    EXPECT_EQ(s.slope(), 0) << row.key;
  }
}

TEST_F(BuiltInModelTest, CountsAndRanges) {
  int inside = 0, sigmoids = 0, late_starts = 0;
  for (const std::string& key : AllKeys()) {
    const ViewportBoostFunction& f = At(key);
    // With a base score under all 112 keys, a base lookup without text at levels 0 to 12 is
    // answered by the bucket itself and needs no fallback.
    ASSERT_TRUE(f.has_base_score()) << key;
    EXPECT_GE(f.base_score(), -0.091) << key;
    EXPECT_LE(f.base_score(), -0.0003) << key;
    if (f.has_inside_score()) {
      ++inside;
      EXPECT_GE(f.inside_score(), 0.006) << key;
      EXPECT_LE(f.inside_score(), 0.190046) << key;  // Rc's
    }
    if (!f.has_outside_sigmoid()) continue;
    ++sigmoids;
    const ViewportBoostFunction_Sigmoid& s = f.outside_sigmoid();
    EXPECT_EQ(s.slope(), 0) << key;
    // A start above 0 makes the curve flat at first: with a min_input of 8, inputs from 0 to 8 are
    // all raised to 8 and give the same output.
    if (s.min_input() != 0) {
      ++late_starts;
      EXPECT_EQ(key.back(), 'f') << key;
      EXPECT_TRUE(s.min_input() == 2 || s.min_input() == 8 || s.min_input() == 16 || s.min_input() == 38) << key;
    }
    EXPECT_GE(s.max_input(), 23) << key;
    EXPECT_LE(s.max_input(), 99) << key;
    EXPECT_GE(s.far_value(), -0.331f) << key;
    EXPECT_LE(s.far_value(), -0.0025f) << key;
    EXPECT_GE(s.near_value(), 0.0079f) << key;
    EXPECT_LE(s.near_value(), 0.30f) << key;
    // The midpoint may lie below 0, outside the inputs in use; such a curve is past its halfway
    // point from the start.
    EXPECT_GE(s.midpoint(), -17.4f) << key;
    EXPECT_LE(s.midpoint(), 98.4f) << key;
    EXPECT_GE(s.steepness(), 0.016f) << key;
    EXPECT_LE(s.steepness(), 0.186f) << key;
    EXPECT_GE(s.min_output(), -0.267f) << key;
    EXPECT_LE(s.min_output(), -0.0058f) << key;
    EXPECT_GE(s.max_output(), 0.0157f) << key;
    EXPECT_LE(s.max_output(), 0.191f) << key;
  }
  EXPECT_EQ(inside, 95);
  EXPECT_EQ(sigmoids, 72);
  EXPECT_EQ(late_starts, 7);
  // All five have to lack both fields. If level 10 had one, a lookup from level 8 would stop there
  // instead of reaching "Cc".
  for (const char* key : {"8Cc", "9Cc", "10Cc", "11Cc", "12Cc"}) {
    EXPECT_FALSE(At(key).has_inside_score()) << key;
    EXPECT_FALSE(At(key).has_outside_sigmoid()) << key;
  }
  EXPECT_TRUE(At("Cc").has_inside_score());
  EXPECT_TRUE(At("Cc").has_outside_sigmoid());
}

TEST_F(BuiltInModelTest, ALevelWithoutAFieldFallsBackToNoLevel) {
  const ViewportBoostBucket bucket = Bucket("", 8, ViewportBoostBucket::CATEGORY_CITY);
  // Addresses are compared rather than values, which shows the very entry that answered. "8Cc" has
  // a base score and answers itself; for the other two fields the lookup passes 9 to 12 and ends
  // at "Cc".
  EXPECT_EQ(&LookupFunction(model_.get(), bucket, ModelField::kBaseScore), &At("8Cc"));
  EXPECT_EQ(&LookupFunction(model_.get(), bucket, ModelField::kInsideScore), &At("Cc"));
  EXPECT_EQ(&LookupFunction(model_.get(), bucket, ModelField::kOutsideSigmoid), &At("Cc"));
  // The viewport's key text is dropped before anything else.
  EXPECT_EQ(&LookupFunction(model_.get(), Bucket("x", 7, 2), ModelField::kOutsideSigmoid), &At("7Rc"));
}

TEST_F(BuiltInModelTest, TheRegionSigmoidFallsWithTheLogDistance) {
  const ViewportBoostFunction_Sigmoid& s = At("Rc").outside_sigmoid();
  // The three values stay within the output bounds, so they show the curve itself. At 95, just
  // past the midpoint of 88.17, it is -0.1911 + 0.3292 / 2.2906 = -0.0474.
  EXPECT_NEAR(EvaluateSigmoid(s, 0), 0.1263, 5e-5);
  EXPECT_NEAR(EvaluateSigmoid(s, 50), 0.0743, 5e-5);
  EXPECT_NEAR(EvaluateSigmoid(s, 95), -0.0474, 5e-5);
  EXPECT_EQ(EvaluateSigmoid(s, 200), EvaluateSigmoid(s, 95));  // input bounded by 95
  EXPECT_EQ(EvaluateSigmoid(s, -5), EvaluateSigmoid(s, 0));
}

TEST(CompactModelTest, LookupFallbacks) {
  ViewportBoostFunctionSet set;
  // The inside score matters here by its presence; the cases below identify entries by their base
  // score, whichever field was asked for.
  auto add = [&set](const ViewportBoostBucket& bucket, double base, bool inside) {
    ViewportBoostFunction* f = set.add_functions();
    *f->mutable_bucket() = bucket;
    f->set_base_score(base);
    if (inside) f->set_inside_score(base * 10);
  };
  // The keys made here are "t5Lc", "5Lc", "9Lc", "Lc" and twice "3Rc", so six functions leave five
  // entries.
  add(Bucket("t", 5, 1), -1, false);
  add(Bucket("", 5, 1), -2, true);
  add(Bucket("", 9, 1), -3, true);
  add(Bucket("", -1, 1), -4, true);
  add(Bucket("", 3, 2), -5, false);
  add(Bucket("", 3, 2), -6, false);  // replaces the one before
  const std::unique_ptr<CompactModel> model = BuildCompactModel(set);
  EXPECT_EQ(model->size(), 5u);
  const struct {
    ViewportBoostBucket bucket;
    ModelField field;
    double base;
  } cases[] = {
      {Bucket("t", 5, 1), ModelField::kBaseScore, -1},    // itself
      {Bucket("t", 5, 1), ModelField::kInsideScore, -2},  // text dropped
      {Bucket("", 6, 1), ModelField::kInsideScore, -3},   // level raised to 9
      {Bucket("", 10, 1), ModelField::kBaseScore, -4},    // up to 12, then no level
      {Bucket("", 13, 1), ModelField::kBaseScore, -4},    // above 12: no level at once
      {Bucket("", 3, 2), ModelField::kBaseScore, -6},
      {Bucket("", 3, 2), ModelField::kInsideScore, 0},    // the empty function
      {Bucket("", 3, 3), ModelField::kOutsideSigmoid, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LookupFunction(model.get(), c.bucket, c.field).base_score(), c.base) << BucketKey(c.bucket);
  }
  // A null model gives the same empty function as a miss, so callers can read any field of the
  // result without a check.
  const ViewportBoostFunction& empty = LookupFunction(nullptr, Bucket("", 3, 2), ModelField::kBaseScore);
  EXPECT_FALSE(empty.has_bucket());
  EXPECT_EQ(EvaluateSigmoid(empty.outside_sigmoid(), 10), 0);
}

TEST(CompactModelDeathTest, DamagedDataDies) {
  // The second byte announces 127 bytes of content but a single one follows, so the parse fails.
  // The closing 0 stands for the terminator that the loader leaves out of the parsed length.
  static const char kDamaged[] = {0x0A, 0x7F, 0x01, 0};
  // The expected text is a regular expression, hence the escaped parentheses. It also fixes the
  // spelling of the checked expression in LoadCompactModelFrom: renaming its parameter or the
  // local message breaks this test.
  EXPECT_DEATH(LoadCompactModelFrom(kDamaged),
               "Check failed: proto_data.ParseFromArray\\(kModelData, arraysize\\(kModelData\\) - 1\\) ");
}

}  // namespace
}  // namespace viewport
}  // namespace scoring
}  // namespace quality
}  // namespace carmo

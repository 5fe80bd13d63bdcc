// The collaboration layer's conversions: refusals with their log lines in
// order, the text forms written, decoding of the host's texts, round trips.
#include "proto/plenk_conversion.h"

#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "orvane/log_capture.h"

namespace quillora {
namespace {

// The texts of the ERROR lines logged since the last call, without their
// "[file:line] " prefix.
std::vector<std::string> TakeErrors() {
  // Draining the records here means that each call sees only what was logged after the one before
  // it, so a test can compare the lines of one step at a time.
  std::vector<std::string> texts;
  for (const auto& record : orvane_platform::TakeLogRecords()) {
    if (record.tag != "Kavri") continue;
    // A record under this tag with another priority fails the test, so the comparisons also show
    // that nothing but errors is logged.
    EXPECT_EQ(record.priority, 6) << record.text;  // ERROR
    // The prefix ends at the first "] ", and the 2 skips those two characters. A text without a
    // prefix is kept whole.
    const size_t end = record.text.find("] ");
    texts.push_back(end == std::string::npos ? record.text : record.text.substr(end + 2));
  }
  return texts;
}

using Texts = std::vector<std::string>;

// Only the translation is set. The scales stay absent and add no bytes, so the result serializes
// to ten bytes: 0D and tx, then 15 and ty.
proto::AffineTransform Transform(float tx, float ty) {
  proto::AffineTransform t;
  t.set_tx(tx);
  t.set_ty(ty);
  return t;
}

// Holds all three parts that a conversion demands, built afresh on each call, so a case may clear
// one part without touching the next case.
proto::ElementBundle FullBundle() {
  proto::ElementBundle b;
  b.set_uuid("0a1b-2c3d");
  b.mutable_element()->set_opaque_value(5);
  b.mutable_element()->mutable_stroke()->set_shader_type(proto::SOLID_COLORED);
  b.mutable_element()->mutable_stroke()->add_x(-4);
  *b.mutable_transform() = Transform(1.0f, -2.0f);
  return b;
}

class PlenkConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    orvane_platform::SetLogEcho(false);
    // Records left over from earlier tests are thrown away, otherwise the first TakeErrors of this
    // test would report them.
    orvane_platform::TakeLogRecords();
  }
  void TearDown() override { orvane_platform::SetLogEcho(true); }
};

TEST_F(PlenkConversionTest, BundleRefusalsAreCheckedInOrder) {
  struct Case {
    bool uuid, element, transform;
    const char* error;
  };
  // Rows with several parts missing fix the order of the checks: with nothing set only the uuid is
  // reported, and with a uuid alone only the element.
  const Case cases[] = {
      {false, false, false, "missing uuid"},    {false, true, true, "missing uuid"},
      {true, false, false, "missing element"},  {true, false, true, "missing element"},
      {true, true, false, "missing transform"},
  };
  for (const Case& c : cases) {
    proto::ElementBundle bundle = FullBundle();
    if (!c.uuid) bundle.clear_uuid();
    if (!c.element) bundle.clear_element();
    if (!c.transform) bundle.clear_transform();
    proto::PlenkElementBundle out;
    // The output starts with old content, so the empty serialization below shows that a refusal
    // clears it and does not merely leave it alone.
    out.set_uuid("left over");
    out.set_encoded_element("x");
    EXPECT_FALSE(BundleToPlenk(bundle, &out)) << c.error;
    EXPECT_EQ(out.SerializeAsString(), "") << c.error;
    // Exactly one line is expected: the first failed check ends the conversion.
    EXPECT_EQ(TakeErrors(), Texts{c.error});
  }
}

TEST_F(PlenkConversionTest, BundleTextFormHoldsBase64OfEachPart) {
  proto::ElementBundle bundle;
  bundle.set_uuid("");  // present, though empty
  bundle.mutable_element()->set_opaque_value(5);
  *bundle.mutable_transform() = Transform(1.0f, -2.0f);
  // The texts expected below come from element and transform alone, so the uncompressed element
  // must neither change them nor cause an error line.
  bundle.mutable_uncompressed_element()->mutable_uncompressed_stroke()->set_rgba(7);
  proto::PlenkElementBundle out;
  ASSERT_TRUE(BundleToPlenk(bundle, &out));
  EXPECT_TRUE(out.has_uuid());
  EXPECT_EQ(out.uuid(), "");
  EXPECT_EQ(out.encoded_element(), "KAU=");               // 28 05
  EXPECT_EQ(out.encoded_transform(), "DQAAgD8VAAAAwA==");  // 0D 1.0f 15 -2.0f
  EXPECT_EQ(TakeErrors(), Texts{});

  // An element that serializes to nothing gives a present, empty text.
  bundle.mutable_element()->Clear();
  // The output still holds the first texts, so the empty strings below also show that a new
  // conversion replaces them.
  bundle.mutable_transform()->Clear();
  ASSERT_TRUE(BundleToPlenk(bundle, &out));
  EXPECT_TRUE(out.has_encoded_element());
  EXPECT_EQ(out.encoded_element(), "");
  EXPECT_TRUE(out.has_encoded_transform());
  EXPECT_EQ(out.encoded_transform(), "");
}

TEST_F(PlenkConversionTest, MutationTextForm) {
  proto::ElementMutation mutation;
  proto::PlenkElementMutation out;
  // No uuids and no transforms are equal in number, so an empty mutation converts, to zero bytes.
  ASSERT_TRUE(MutationToPlenk(mutation, &out));
  EXPECT_EQ(out.SerializeAsString(), "");

  // Uuids and transforms are parallel lists paired by index. Two uuids against one transform
  // cannot be paired, so the whole mutation is refused.
  mutation.add_uuid("a");
  mutation.add_uuid("b");
  *mutation.add_transform() = Transform(1.0f, -2.0f);
  out.add_uuids("left over");
  EXPECT_FALSE(MutationToPlenk(mutation, &out));
  EXPECT_EQ(out.SerializeAsString(), "");
  EXPECT_EQ(TakeErrors(), Texts{"mismatched sizes"});

  *mutation.add_transform() = Transform(1.0f, 0.0f);
  ASSERT_TRUE(MutationToPlenk(mutation, &out));
  ASSERT_EQ(out.uuids_size(), 2);
  ASSERT_EQ(out.encoded_transforms_size(), 2);
  EXPECT_EQ(out.uuids(0), "a");
  EXPECT_EQ(out.uuids(1), "b");
  EXPECT_EQ(out.encoded_transforms(0), "DQAAgD8VAAAAwA==");
  // A ty of 0.0 that was set is still written, as 15 and four zero bytes. Only tx and ty differ
  // between the two texts' sources, never their length.
  EXPECT_EQ(out.encoded_transforms(1), "DQAAgD8VAAAAAA==");
  EXPECT_EQ(TakeErrors(), Texts{});
}

TEST_F(PlenkConversionTest, BundleFromTextRefusalsClearTheBundle) {
  struct Case {
    const char* element;
    const char* transform;
    Texts errors;
  };
  // A refusal logs two lines, first what went wrong with the text and then which part it was. In
  // the last row 22 05 promises five bytes and none follow.
  const Case cases[] = {
      {"KA@=", "DQAAgD8=", {"could not Base64Decode encoded proto", "bad encoded element"}},
      // 0D with only two of its four bytes.
      {"DQAA", "DQAAgD8=", {"could not parse proto", "bad encoded element"}},
      {"KAU=", "DQAAgD8 ", {"could not Base64Decode encoded proto", "bad encoded transform"}},
      // Base64 of a length-delimited field 4 that runs past its bytes.
      {"KAU=", "IgU=", {"could not parse proto", "bad encoded transform"}},
  };
  for (const Case& c : cases) {
    // The bundle starts full, and in the last two rows the element text is good. It must end empty
    // all the same, so no half-decoded result can stay behind.
    proto::ElementBundle bundle = FullBundle();
    EXPECT_FALSE(PlenkToBundle("0a1b", c.element, c.transform, &bundle));
    EXPECT_FALSE(bundle.has_uuid());
    EXPECT_EQ(bundle.SerializeAsString(), "");
    EXPECT_EQ(TakeErrors(), c.errors) << c.element << " " << c.transform;
  }
}

TEST_F(PlenkConversionTest, TransformFromTextRefusalLeavesTheMutation) {
  proto::ElementMutation mutation;
  ASSERT_TRUE(AddPlenkTransform("a", "DQAAgD8=", &mutation));
  const std::string before = mutation.SerializeAsString();
  EXPECT_FALSE(AddPlenkTransform("b", "not base64!", &mutation));
  EXPECT_FALSE(AddPlenkTransform("c", "DQ", &mutation));  // 0D and no value
  // Neither list may grow on a refusal. A uuid added without its transform would leave the lists
  // uneven, which MutationToPlenk refuses.
  EXPECT_EQ(mutation.SerializeAsString(), before);
  EXPECT_EQ(TakeErrors(), (Texts{"could not Base64Decode encoded proto", "bad encoded transform",
                                 "could not parse proto", "bad encoded transform"}));
  // Empty text decodes to zero bytes, which parse as a transform with no field set. Its scale then
  // reads as the default 1.
  ASSERT_TRUE(AddPlenkTransform("d", "", &mutation));  // the identity
  // The refused "b" and "c" leave no gap, so "d" takes index 1 in both lists.
  ASSERT_EQ(mutation.uuid_size(), 2);
  ASSERT_EQ(mutation.transform_size(), 2);
  EXPECT_EQ(mutation.uuid(0), "a");
  EXPECT_EQ(mutation.transform(0).tx(), 1.0f);
  EXPECT_EQ(mutation.uuid(1), "d");
  EXPECT_EQ(mutation.transform(1).SerializeAsString(), "");
  EXPECT_EQ(mutation.transform(1).scale_x(), 1.0f);
}

TEST_F(PlenkConversionTest, HostTextsDecodeByTheEngineBase64Rules) {
  // Each text decodes to 0D 00 00 80 3F (tx 1.0), or fails.
  struct Case {
    const char* text;
    bool ok;
  };
  // Blanks, newlines and the characters '-' and '_' are refused within the text, yet have no
  // effect after the first '='.
  const Case cases[] = {
      {"DQAAgD8=", true},        {"DQAAgD8", true},     // padding is optional
      {"DQAAgD8=@@ \n-_", true},                         // the first '=' ends the text
      {"DQAAgD8A", false},                               // a sixth byte: 00 is key 0
      {"DQAAgD8A=", false},      {"DQAA gD8=", false},  {"DQAA\ngD8=", false},
      {"DQAA-D8=", false},       {"DQAA_D8=", false},
  };
  for (const Case& c : cases) {
    proto::ElementMutation mutation;
    EXPECT_EQ(AddPlenkTransform("u", c.text, &mutation), c.ok) << c.text;
    if (c.ok) {
      ASSERT_EQ(mutation.transform_size(), 1);
      // The length 5 is needed because the bytes contain zeros; without it the string would end
      // after 0D.
      EXPECT_EQ(mutation.transform(0).SerializeAsString(), std::string("\x0d\x00\x00\x80\x3f", 5));
    }
  }
  // A single leftover character adds no byte. Nine bytes: tx 1.0 and twice
  // the unknown varint field 6.
  const std::string nine = "DQAAgD8wATAB";
  // Twelve characters make nine bytes. A thirteenth carries only six bits, too few for another
  // byte, and padding after it changes nothing.
  for (const std::string& text : {nine, nine + "Q", nine + "Q=="}) {
    proto::ElementMutation mutation;
    ASSERT_TRUE(AddPlenkTransform("u", text, &mutation)) << text;
    EXPECT_EQ(mutation.transform(0).tx(), 1.0f);
    EXPECT_EQ(mutation.transform(0).unknown_fields(), "\x30\x01\x30\x01");
  }
  // The failing rows logged errors that this test does not compare, so they are dropped.
  TakeErrors();
}

TEST_F(PlenkConversionTest, RoundTripGivesBackTheBundle) {
  const proto::ElementBundle bundle = FullBundle();
  proto::PlenkElementBundle text;
  ASSERT_TRUE(BundleToPlenk(bundle, &text));
  proto::ElementBundle back;
  // The uuid travels as plain text; only the element and the transform go through Base64.
  ASSERT_TRUE(PlenkToBundle(text.uuid(), text.encoded_element(), text.encoded_transform(), &back));
  // Comparing the serialized bytes covers which fields are present as well as their values.
  EXPECT_EQ(back.SerializeAsString(), bundle.SerializeAsString());
  EXPECT_EQ(back.uuid(), "0a1b-2c3d");
  EXPECT_EQ(back.element().stroke().x(0), -4);

  proto::ElementMutation mutation;
  mutation.add_uuid("a");
  *mutation.add_transform() = Transform(3.5f, 0.25f);
  proto::PlenkElementMutation mutation_text;
  ASSERT_TRUE(MutationToPlenk(mutation, &mutation_text));
  proto::ElementMutation mutation_back;
  // The one index serves both lists because a successful MutationToPlenk gives them the same
  // length.
  for (int i = 0; i < mutation_text.uuids_size(); ++i) {
    ASSERT_TRUE(AddPlenkTransform(mutation_text.uuids(i), mutation_text.encoded_transforms(i),
                                  &mutation_back));
  }
  EXPECT_EQ(mutation_back.SerializeAsString(), mutation.SerializeAsString());
  EXPECT_EQ(TakeErrors(), Texts{});
}

}  // namespace
}  // namespace quillora

// The task-spec, sentence and network messages: defaults, closed
// enums, groups, extensions and large field numbers on the wire.
#include <string>

#include "gtest/gtest.h"
#include "nlp/tuxo/components/common/mobile/embedding_network.sx.h"
#include "nlp/tuxo/components/common/mobile/embedding_network_package.sx.h"
#include "nlp/tuxo/components/common/mobile/sentence.sx.h"
#include "nlp/tuxo/components/common/mobile/task_parameters.h"
#include "nlp/tuxo/components/common/mobile/task_definition.sx.h"
#include "serix/arena.h"

namespace nlp_tuxo {
namespace mobile {
namespace {

// Takes ints so that bytes above 0x7f can be listed without narrowing errors; the cast keeps the
// low eight bits.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Runs before any other test touches the extensions: the package extension is
// known from load time on.
TEST(NetworkMessagesTest, TaskSpecExtensionParsesWithoutEarlierUse) {
  // Field 129692954 (length-delimited) holding a TaskSpec with string_field_1 "t".
  const std::string wire = Bytes({0xd2, 0xd1, 0xde, 0xee, 0x03, 0x03, 0x0a, 0x01, 't'});
  // The first five bytes are the tag varint, 129692954 * 8 + 2 = 1037543634, where 2 is the
  // length-delimited wire type. A length of 3 follows, then the TaskSpec bytes 0x0a 0x01 't'.
  EmbeddingNetworkProto network;
  ASSERT_TRUE(network.ParseFromString(wire));
  // An unregistered extension would end up here and could still serialise to the same bytes, so
  // the round trip below would not prove registration by itself.
  EXPECT_TRUE(network.unknown_fields().empty());
  ASSERT_TRUE(network.HasExtension(task_spec_ext));
  EXPECT_EQ("t", network.GetExtension(task_spec_ext).string_field_1());
  EXPECT_EQ(wire, network.SerializeAsString());
}

TEST(SentenceMessagesTest, TokenDefaultsWhileUnset) {
  const Token& token = Token::default_instance();
  EXPECT_FALSE(token.has_int_field_4());
  EXPECT_EQ(-1, token.int_field_4());
  EXPECT_FALSE(token.has_break_before());
  EXPECT_EQ(BREAK_SPACE, token.break_before());
  // Compares addresses: reading an unset submessage yields the shared default instance and
  // allocates nothing.
  EXPECT_EQ(&TokenMorphology::default_instance(), &token.morphology());
  EXPECT_EQ("nlp_tuxo.mobile.Token", token.GetTypeName());
  Token cleared;
  cleared.set_int_field_4(5);
  cleared.set_break_before(BREAK_LINE);
  // Clear must bring back the declared default of -1, not zero.
  cleared.Clear();
  EXPECT_EQ(-1, cleared.int_field_4());
  EXPECT_EQ(BREAK_SPACE, cleared.break_before());
}

// The enum is closed, with 3 as its highest accepted value here, so 3 and 4 test both sides of the
// limit. Tag 0x40 is field 8 as a varint (8 * 8 + 0).
TEST(SentenceMessagesTest, BreakKindOutOfRangeGoesToUnknownFields) {
  struct Case {
    int value;
    bool accepted;
  } cases[] = {{0, true}, {3, true}, {4, false}, {7, false}};
  for (const Case& c : cases) {
    // word "a", start 0, end 0, break_before <value>.
    const std::string wire =
        Bytes({0x0a, 0x01, 'a', 0x10, 0x00, 0x18, 0x00, 0x40, c.value});
    Token token;
    ASSERT_TRUE(token.ParseFromString(wire)) << c.value;
    // The presence bit tells a rejected value from a stored one, since the getter returns the
    // default for a rejected value.
    EXPECT_EQ(c.accepted, token.has_break_before()) << c.value;
    if (c.accepted) {
      EXPECT_EQ(c.value, token.break_before());
      EXPECT_TRUE(token.unknown_fields().empty());
    } else {
      EXPECT_EQ(BREAK_SPACE, token.break_before());
      EXPECT_EQ(Bytes({0x40, c.value}), token.unknown_fields());
    }
    // Holds for rejected values too: unknown fields are written after the known ones, and field 8
    // is already last in the input.
    EXPECT_EQ(wire, token.SerializeAsString()) << c.value;
  }
}

TEST(SentenceMessagesTest, RequiredFieldsDecideInitialisation) {
  Sentence sentence;
  Token* token = sentence.add_token();
  token->set_word("a");
  // Zero counts as set, because presence and not the value decides whether a required field is
  // there.
  token->set_start(0);
  EXPECT_FALSE(token->IsInitialized());
  EXPECT_FALSE(sentence.IsInitialized());
  token->set_end(0);
  EXPECT_TRUE(sentence.IsInitialized());
  // The check descends from sentence to token, morphology and attribute, so one attribute with
  // only its first string makes the whole sentence uninitialised.
  token->mutable_morphology()->add_attribute()->set_string_field_1("k");
  EXPECT_FALSE(sentence.IsInitialized());
  token->mutable_morphology()->mutable_attribute(0)->set_string_field_2("v");
  EXPECT_TRUE(sentence.IsInitialized());
  // A missing required field fails the checking parse.
  Token partial;
  partial.set_word("a");
  partial.set_start(1);
  // Only the end offset is absent from the token, which is enough to make the parse return false.
  Token parsed;
  EXPECT_FALSE(parsed.ParseFromString(partial.SerializeAsString()));
}

TEST(SentenceMessagesTest, LargeFieldNumbersRoundTripAsUnknownFields) {
  // Field 536870911 (varint 9) and field 1000 (varint 1) on a sentence; no
  // extension is registered for either.
  const std::string wire = Bytes({0x12, 0x02, 'h', 'i', 0xc0, 0x3e, 0x01, 0xf8, 0xff, 0xff, 0xff,
                                  0x0f, 0x09});
  // 0xc0 0x3e decodes to 64 + 62 * 128 = 8000, which is 1000 * 8 with wire type 0. The last tag is
  // 536870911 * 8 = 4294967288; that field number is 2^29 - 1, the largest the format allows, so
  // its tag needs all 32 bits.
  Sentence sentence;
  ASSERT_TRUE(sentence.ParseFromString(wire));
  EXPECT_EQ("hi", sentence.text());
  EXPECT_EQ(wire, sentence.SerializeAsString());
}

TEST(SentenceMessagesTest, TokensLiveOnTheSentencesArena) {
  ::zentrik::serix::Arena arena;
  Sentence* sentence = Sentence::Create(&arena);
  Token* token = sentence->add_token();
  EXPECT_EQ(&arena, token->GetArena());
  token->set_word("x");
  Sentence heap;
  heap.add_token()->set_word("y");
  // The two lists have different owners, arena and heap, so they must not simply trade pointers:
  // an arena's elements die with it. The words change sides while each side's tokens stay in their
  // own memory, as the checks below confirm. Tokens are fetched again by index after the swap.
  heap.mutable_token()->Swap(sentence->mutable_token());
  EXPECT_EQ("y", sentence->token(0).word());
  EXPECT_EQ("x", heap.token(0).word());
  EXPECT_EQ(&arena, sentence->token(0).GetArena());
  EXPECT_EQ(nullptr, heap.token(0).GetArena());
}

// A group has no length; it is bracketed by wire types 3 and 4. Parameter is field 3, giving 0x1b
// (3 * 8 + 3) and 0x1c (3 * 8 + 4). The input is an ordinary length-delimited field 6 (0x32) of 8
// bytes, and inside it the part is a group that also has number 6, giving 0x33 and 0x34.
TEST(TaskSpecMessagesTest, GroupsUseStartAndEndTags) {
  TaskSpec spec;
  TaskSpec_Parameter* parameter = spec.add_parameter();
  parameter->set_name("n");
  parameter->set_value("v");
  TaskInput* input = spec.add_input();
  input->set_string_field_1("i");
  input->add_part()->set_string_field_8("p");
  const std::string wire = spec.SerializeAsString();
  EXPECT_EQ(Bytes({0x1b, 0x22, 0x01, 'n', 0x2a, 0x01, 'v', 0x1c,
                   0x32, 0x08, 0x0a, 0x01, 'i', 0x33, 0x42, 0x01, 'p', 0x34}),
            wire);
  TaskSpec parsed;
  ASSERT_TRUE(parsed.ParseFromString(wire));
  EXPECT_EQ("v", parsed.parameter(0).value());
  EXPECT_EQ("p", parsed.input(0).part(0).string_field_8());
  EXPECT_EQ(wire, parsed.SerializeAsString());
}

TEST(TaskSpecMessagesTest, InitialisedWhenParametersInputsAndOutputsAre) {
  TaskSpec spec;
  spec.add_parameter()->set_value("v");
  EXPECT_FALSE(spec.IsInitialized());
  spec.mutable_parameter(0)->set_name("n");
  // The parameter is complete by now, so the next failure comes from the output alone, which still
  // lacks string_field_1.
  spec.add_output()->set_int_field_4(3);
  EXPECT_FALSE(spec.IsInitialized());
  spec.mutable_output(0)->set_string_field_1("o");
  EXPECT_TRUE(spec.IsInitialized());
}

// The setters run in descending field order to show that output follows field numbers, not the
// order of the calls. The integer's tag is 0x20 (4 * 8 + 0).
TEST(TaskSpecMessagesTest, OutputFieldFourBetweenThreeAndFive) {
  TaskOutput output;
  output.set_string_field_5("e");
  output.set_int_field_4(2);
  output.set_string_field_3("c");
  output.set_string_field_1("a");
  EXPECT_EQ(Bytes({0x0a, 0x01, 'a', 0x1a, 0x01, 'c', 0x20, 0x02, 0x2a, 0x01, 'e'}),
            output.SerializeAsString());
}

TEST(TaskSpecMessagesTest, FirstParameterOfANameWins) {
  TaskSpec spec;
  struct {
    const char* name;
    const char* value;
  } parameters[] = {{"a", "1"}, {"b", "2"}, {"a", "3"}};
  for (const auto& p : parameters) {
    TaskSpec_Parameter* parameter = spec.add_parameter();
    parameter->set_name(p.name);
    parameter->set_value(p.value);
  }
  // "a" is present twice, and the later "3" must not replace "1". Matching is case-sensitive, and
  // a name that is not found gives an empty string.
  EXPECT_EQ("1", GetTaskParameter(spec, "a"));
  EXPECT_EQ("2", GetTaskParameter(spec, "b"));
  EXPECT_EQ("", GetTaskParameter(spec, "A"));
  EXPECT_EQ("", GetTaskParameter(spec, "c"));
}

TEST(NetworkMessagesTest, PackedAndUnpackedRepeatedFields) {
  MatrixParams matrix;
  matrix.add_float_list_3(1.0f);
  matrix.add_float_list_3(2.0f);
  matrix.add_float_list_3(-0.5f);
  // Packed form has one tag, 0x1a (3 * 8 + 2), and one byte length, 3 * 4 = 12. Floats are
  // little-endian: 1.0f is 0x3f800000, written 00 00 80 3f.
  EXPECT_EQ(Bytes({0x1a, 0x0c, 0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00,
                   0xbf}),
            matrix.SerializeAsString());

  // One unpacked float in field 3, a packed run in field 5 and in field 6.
  const std::string mixed = Bytes({0x1d, 0x00, 0x00, 0x80, 0x3f, 0x2a, 0x02, 0x07, 0x08, 0x32,
                                   0x04, 0x00, 0x00, 0x00, 0x40});
  // Each field arrives in the encoding it is not written in, so the parser must accept both. On
  // output, field 5 repeats tag 0x28 (5 * 8 + 0) for each element, and field 6 uses 0x35 (6 * 8 +
  // 5). The result therefore differs from the input bytes.
  MatrixParams parsed;
  ASSERT_TRUE(parsed.ParseFromString(mixed));
  ASSERT_EQ(1, parsed.float_list_3_size());
  EXPECT_EQ(1.0f, parsed.float_list_3(0));
  ASSERT_EQ(2, parsed.int_list_5_size());
  EXPECT_EQ(8, parsed.int_list_5(1));
  ASSERT_EQ(1, parsed.float_list_6_size());
  // Fields 5 and 6 are written unpacked, field 3 packed.
  EXPECT_EQ(Bytes({0x1a, 0x04, 0x00, 0x00, 0x80, 0x3f, 0x28, 0x07, 0x28, 0x08, 0x35, 0x00, 0x00,
                   0x00, 0x40}),
            parsed.SerializeAsString());
}

TEST(NetworkMessagesTest, ExtensionsWrittenAfterFieldTwelveBeforeUnknownFields) {
  // Field 12 true, an unregistered field 100, then field 10.
  const std::string wire = Bytes({0x60, 0x01, 0xa0, 0x06, 0x05, 0x50, 0x03});
  EmbeddingNetworkProto network;
  ASSERT_TRUE(network.ParseFromString(wire));
  // 0xa0 0x06 is 32 + 6 * 128 = 800, or field 100 as a varint. Its tag is kept along with its
  // value so that it can be written back unchanged.
  EXPECT_EQ(Bytes({0xa0, 0x06, 0x05}), network.unknown_fields());
  EXPECT_EQ(3, network.int_field_10());
  // Extensions are set after parsing, yet they must be written ahead of the unknown field 100,
  // although their numbers are far larger. Fields 10 and 12 come first, in number order even
  // though the input had them reversed.
  network.MutableExtension(sparse_output_ext)->set_int_field_1(4);
  network.MutableExtension(dense_feature_ext)->mutable_matrix_4()->set_int_field_1(1);
  // Two unrelated message types must return the same MatrixParams default, which building a matrix
  // in the extension above must not disturb.
  EXPECT_EQ(&MatrixParams::default_instance(), &DenseFeatureParams::default_instance().matrix_4());
  EXPECT_EQ(&MatrixParams::default_instance(), &EmbeddingNetworkProto::default_instance().matrix_4());
  EXPECT_EQ(Bytes({0x50, 0x03, 0x60, 0x01,
                   // 96109812, SparseOutputParams {1: 4}
                   0xa2, 0xcf, 0xd0, 0xee, 0x02, 0x02, 0x08, 0x04,
                   // 98408504, DenseFeatureParams {4: {1: 1}}
                   0xc2, 0x83, 0xb3, 0xf7, 0x02, 0x04, 0x22, 0x02, 0x08, 0x01,
                   0xa0, 0x06, 0x05}),
            network.SerializeAsString());
  EmbeddingNetworkProto parsed;
  ASSERT_TRUE(parsed.ParseFromString(network.SerializeAsString()));
  EXPECT_EQ(4, parsed.GetExtension(sparse_output_ext).int_field_1());
  EXPECT_EQ(1, parsed.GetExtension(dense_feature_ext).matrix_4().int_field_1());
  EXPECT_TRUE(parsed.IsInitialized());
}

TEST(NetworkMessagesTest, PackageCarriesTaskSpecification) {
  EmbeddingNetworkProto network;
  TaskSpec* spec = network.MutableExtension(task_spec_ext);
  TaskSpec_Parameter* parameter = spec->add_parameter();
  parameter->set_name("segmentation-model-provider-#%12");
  parameter->set_value("thai");
  EmbeddingNetworkProto parsed;
  ASSERT_TRUE(parsed.ParseFromString(network.SerializeAsString()));
  // The name is looked up in the parsed copy, so its punctuation has to survive the wire unchanged
  // for the exact match to succeed.
  EXPECT_EQ("thai", GetTaskParameter(parsed.GetExtension(task_spec_ext),
                                     "segmentation-model-provider-#%12"));
  // The extension's required parameter name decides the network's state.
  network.MutableExtension(task_spec_ext)->add_parameter();
  // The nameless parameter was added after serialising, so it affects only this object. The
  // initialisation check has to look inside extensions to notice it.
  EXPECT_FALSE(network.IsInitialized());
}

}  // namespace
}  // namespace mobile
}  // namespace nlp_tuxo

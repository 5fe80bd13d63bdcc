// The model messages' wire details beyond the field table: packed and
// unpacked floats, undefined enum values, extension numbers and placement,
// unpacked lists, negative varints, defaults.
#include <cstring>
#include <string>

#include "gtest/gtest.h"
#include "research/sorvik/learning/nelvo/nelvo.sx.h"
#include "research/sorvik/learning/nelvo/tests/test_extensions.sx.h"
#include "research/sorvik/learning/nelvo/testing/model_builder.h"
#include "wire_bytes.h"

namespace sorvik {
namespace nelvo {
namespace {

using orv_schema_testing::Key;
using orv_schema_testing::LengthDelimited;
using orv_schema_testing::LittleEndian;
using orv_schema_testing::SignedVarint;
using orv_schema_testing::Varint;
using orv_schema_testing::VarintField;

// Copies the bits instead of converting the value, which gives the four bytes a 32-bit float has
// on the wire. 1.0f has the bits 0x3f800000 and becomes 00 00 80 3f.
std::string Float(float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  return LittleEndian(bits, 4);
}

TEST(ModelMessagesTest, DefaultsHoldBeforeAnyFieldIsSetAndAfterClear) {
  TensorProto t;
  EXPECT_EQ(t.compression_scale(), 1.0f);
  // The value set must differ from the default, or the check after Clear could not tell a restored
  // default from a value left behind. A Clear that zeroed the field would fail too, since the
  // default is 1.
  t.set_compression_scale(0.25f);
  t.Clear();
  EXPECT_EQ(t.compression_scale(), 1.0f);
  EXPECT_FALSE(t.has_compression_scale());
  EXPECT_EQ(ComputeGraphProto().param_source(), ComputeGraphProto::OTHER);
  EXPECT_EQ(ImageModelProto().depth(), 3);
  EXPECT_EQ(ImageModelProto().std(), 1.0f);
  EXPECT_EQ(Local2DConnection().stride(), 1);
  EXPECT_EQ(Local2DConnection().padding(), Local2DConnection::VALID);
  EXPECT_EQ(DepthwiseMaxParam().pool_size(), 2);
  // Absent sub-messages read their type's default.
  EXPECT_EQ(&OperatorProto().sliced_ranges(), &TensorProto::default_instance());
  EXPECT_EQ(&ImageModelProto().graph(), &ComputeGraphProto::default_instance());
}

TEST(ModelMessagesTest, FloatDataIsWrittenPackedAndReadInBothForms) {
  const std::string floats = Float(1.0f) + Float(-2.5f) + Float(3.0f);
  TensorProto t = testing::PlainTensor("", {0, 0, 0, 0}, {1.0f, -2.5f, 3.0f});
  // The builder also fills in the name and the four dimensions. They are cleared so that the data
  // field is all that gets serialized and the bytes can be compared whole.
  t.clear_name();
  t.clear_batch();
  t.clear_height();
  t.clear_width();
  t.clear_depth();
  // Packed form is one key, the length in bytes and then the values: three floats of 4 bytes give
  // 12. The key is 5 * 8 + 2 = 42, field 5 with wire type 2.
  EXPECT_EQ(t.SerializeAsString(), Key(5, 2) + Varint(12) + floats);
  EXPECT_EQ(t.SerializeAsString().substr(0, 2), "\x2a\x0c");  // key 42, length 12

  // Wire type 5 is a fixed 32-bit value, so here each float has its own key, 5 * 8 + 5 = 45.
  const std::string unpacked = Key(5, 5) + Float(1.0f) + Key(5, 5) + Float(-2.5f) + Key(5, 5) +
                               Float(3.0f);
  // A packed run of one value between two unpacked ones: the parser must append from both forms to
  // the same list and keep the order of arrival.
  const std::string mixed = Key(5, 5) + Float(1.0f) + LengthDelimited(5, Float(-2.5f)) +
                            Key(5, 5) + Float(3.0f);
  for (const std::string& bytes : {unpacked, mixed}) {
    TensorProto read;
    ASSERT_TRUE(read.ParseFromString(bytes));
    ASSERT_EQ(read.data_size(), 3);
    EXPECT_EQ(read.data(0), 1.0f);
    EXPECT_EQ(read.data(1), -2.5f);
    EXPECT_EQ(read.data(2), 3.0f);
    // The form that was read is not remembered; writing gives the packed form again.
    EXPECT_EQ(read.SerializeAsString(), t.SerializeAsString());
  }
  EXPECT_EQ(unpacked.substr(0, 1), "\x2d");  // key 45
}

TEST(ModelMessagesTest, UndefinedEnumValuesAreKeptAndWrittenBack) {
  TensorProto t;
  // The undefined value comes first in the input, so the expected output also shows that unknown
  // fields are written after the known ones and not in the order read.
  ASSERT_TRUE(t.ParseFromString(VarintField(6, 5) + VarintField(1, 2)));
  EXPECT_FALSE(t.has_compress_mode());
  EXPECT_EQ(t.compress_mode(), TensorProto::UNCOMPRESSED);
  EXPECT_EQ(t.batch(), 2);
  EXPECT_EQ(t.SerializeAsString(), VarintField(1, 2) + std::string("\x30\x05"));  // key 48, 5

  for (int value : {0, 4}) {
    ComputeGraphProto g;
    ASSERT_TRUE(g.ParseFromString(VarintField(5, static_cast<uint64_t>(value))));
    // The field counts as unset and reads as its default, while the raw entry is kept in the
    // unknown fields and so is not lost when the message is written again.
    EXPECT_FALSE(g.has_param_source());
    EXPECT_EQ(g.param_source(), ComputeGraphProto::OTHER);
    EXPECT_EQ(g.unknown_fields(), VarintField(5, static_cast<uint64_t>(value)));
  }
}

TEST(ModelMessagesTest, ExtensionsAreWrittenAfterTheFieldsAndReadBackRegistered) {
  OperatorProto op;
  op.set_type("Conv");
  op.mutable_sliced_ranges()->set_batch(1);
  Local2DConnection* conn = op.MutableExtension(Local2DConnection::ext);
  conn->set_ksize(3);
  conn->set_pad(-1);
  // A negative 32-bit value is sign-extended to 64 bits before it is written as a varint. At 7
  // bits a byte that takes ten bytes, hence 2 for ksize, 1 for the key and 10 for the value.
  const std::string conn_bytes = VarintField(1, 3) + Key(4, 0) + SignedVarint(-1);
  EXPECT_EQ(conn->SerializeAsString(), conn_bytes);
  EXPECT_EQ(conn_bytes.size(), 2u + 1u + 10u);  // -1 takes ten bytes
  const std::string bytes = LengthDelimited(1, "Conv") + LengthDelimited(8, VarintField(1, 1)) +
                            LengthDelimited(66070909, conn_bytes);
  EXPECT_EQ(op.SerializeAsString(), bytes);

  OperatorProto read;
  ASSERT_TRUE(read.ParseFromString(bytes));
  ASSERT_TRUE(read.HasExtension(Local2DConnection::ext));
  EXPECT_EQ(read.GetExtension(Local2DConnection::ext).ksize(), 3);
  EXPECT_EQ(read.GetExtension(Local2DConnection::ext).pad(), -1);
  // Empty unknown fields prove that the entry was parsed as the registered extension and not
  // merely kept as raw bytes, which would serialize the same.
  EXPECT_EQ(read.unknown_fields(), "");
  // A copy carries the extension and the sub-message.
  OperatorProto copy(read);
  EXPECT_EQ(copy.SerializeAsString(), bytes);
  // Copying a message onto itself must change nothing; a copy that cleared its target first would
  // wipe the source as well.
  copy.CopyFrom(copy);
  EXPECT_EQ(copy.SerializeAsString(), bytes);
}

TEST(ModelMessagesTest, NumberThousandIsAnExtensionOnlyInOperators) {
  // The test file registers its extension when its messages are first used.
  testing::FirstNumberMarker::default_instance();
  const std::string entry = LengthDelimited(1000, VarintField(1, 7));
  OperatorProto op;
  ASSERT_TRUE(op.ParseFromString(entry));
  ASSERT_TRUE(op.HasExtension(testing::FirstNumberMarker::ext));
  EXPECT_EQ(op.GetExtension(testing::FirstNumberMarker::ext).value(), 7);
  EXPECT_EQ(op.unknown_fields(), "");

  // The same bytes sent to a message type without this extension stay raw. They come before field
  // 2 in the input and after it in the output.
  ImageModelProto model;
  ASSERT_TRUE(model.ParseFromString(entry + VarintField(2, 224)));
  EXPECT_EQ(model.unknown_fields(), entry);
  EXPECT_EQ(model.SerializeAsString(), VarintField(2, 224) + entry);
}

// Unlike the tensor data above, these lists are written unpacked. The keys are 4 * 8 + 5 = 37 for
// a float in field 4 and 10 * 8 + 0 = 80 for a varint in field 10.
TEST(ModelMessagesTest, RangeAndSizeListsAreWrittenOneKeyPerValue) {
  OperatorProto op;
  for (float v : {0.5f, 1.0f, -1.0f}) op.add_input_mins(v);
  EXPECT_EQ(op.SerializeAsString(), std::string("\x25") + Float(0.5f) + "\x25" + Float(1.0f) +
                                        "\x25" + Float(-1.0f));  // key 37
  ImageModelProto model;
  model.add_output_sizes(1001);
  model.add_output_sizes(-1);
  EXPECT_EQ(model.SerializeAsString(),
            std::string("\x50") + Varint(1001) + "\x50" + SignedVarint(-1));  // key 80
  ImageModelProto read;
  ASSERT_TRUE(read.ParseFromString(model.SerializeAsString()));
  // The ten-byte varint must be cut back to 32 bits with its sign intact.
  EXPECT_EQ(read.output_sizes(1), -1);
}

}  // namespace
}  // namespace nelvo
}  // namespace sorvik

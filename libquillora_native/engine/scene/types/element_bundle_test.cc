/*
 * Checks the bundle's defaults, what a read takes or leaves behind, and how a message is filled.
 * The messages come from one complete example that each test alters, and the captured log shows
 * the reason for a refusal. A fake uuid check stands in for the one the document validation
 * supplies.
 */
#include "engine/scene/types/element_bundle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/types/testing/fake_uuid_check.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "engine/util/globals/constants.h"

namespace quillora {
namespace {

using testing::FakeIsValidUuid;
using testing::ReportCapture;

// The values differ from the defaults so that a copy can be told from a reset: tx is 3 rather than
// 0, the text is not empty. The uncompressed element is there although reading ignores it.
proto::ElementBundle FullMessage(const std::string& uuid) {
  proto::ElementBundle message;
  message.set_uuid(uuid);
  message.mutable_element()->set_opaque_text("ink");
  message.mutable_transform()->set_tx(3.0f);
  message.mutable_uncompressed_element();
  return message;
}

TEST(ElementBundleTest, NewBundleIsEmptyWithTheIdentity) {
  const ElementBundle bundle;
  EXPECT_EQ(bundle.uuid(), kInvalidUuid);
  // An empty serialization means that no field of the element is set.
  EXPECT_EQ(bundle.element().SerializeAsString(), "");
  EXPECT_EQ(bundle.transform().scale_x(), 1.0f);
  EXPECT_EQ(bundle.transform().scale_y(), 1.0f);
  EXPECT_EQ(bundle.transform().tx(), 0.0f);
  EXPECT_EQ(bundle.transform().ty(), 0.0f);
  EXPECT_EQ(bundle.transform().rotation(), 0.0f);
}

TEST(ElementBundleTest, ReadsACompleteMessage) {
  ReportCapture capture;
  ElementBundle bundle;
  // 16 + 6 + 1 + 16 + 1 characters: the longest uuid allowed, using both letter cases and the
  // dash.
  const std::string uuid = "0123456789abcdefABCDEF-0123456789abcdef-";  // 40 characters
  ASSERT_TRUE(ElementBundle::ReadFromProto(FullMessage(uuid), &FakeIsValidUuid, &bundle));
  EXPECT_EQ(bundle.uuid(), uuid);
  EXPECT_EQ(bundle.element().opaque_text(), "ink");
  EXPECT_EQ(bundle.transform().tx(), 3.0f);
  EXPECT_TRUE(capture.TakeLines().empty());
}

// Each row breaks one requirement. A missing part is refused before anything is copied, so tx
// stays 0; a bad uuid is refused after the copies, so tx is 3. The uuid rows are one character
// over the limit, a letter outside the hex digits, and no uuid at all.
TEST(ElementBundleTest, RefusalsAndWhatTheyLeave) {
  ReportCapture capture;
  struct Row {
    const char* name;
    proto::ElementBundle message;
    std::string text;
    bool copied;  // element and transform taken
  };
  proto::ElementBundle no_transform = FullMessage("abc");
  no_transform.clear_transform();
  proto::ElementBundle no_element = FullMessage("abc");
  no_element.clear_element();
  proto::ElementBundle no_uuid = FullMessage("");
  no_uuid.clear_uuid();
  const Row rows[] = {
      {"no transform", no_transform, "tried to read proto that was missing fields", false},
      {"no element", no_element, "tried to read proto that was missing fields", false},
      {"41 characters", FullMessage(std::string(41, 'a')), "uuid cannot be read or is invalid.",
       true},
      {"a g", FullMessage("abcg"), "uuid cannot be read or is invalid.", true},
      {"no uuid", no_uuid, "uuid cannot be read or is invalid.", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Whatever the bundle held before is reset.
    ElementBundle bundle;
    // Stale values that must be gone after every refusal: the uuid becomes invalid again and ty
    // returns to 0, since no row's message sets ty.
    bundle.set_uuid("old");
    bundle.mutable_transform()->set_ty(9.0f);
    EXPECT_FALSE(ElementBundle::ReadFromProto(row.message, &FakeIsValidUuid, &bundle));
    // Comparing the whole list also proves that a refusal logs exactly one line.
    EXPECT_EQ(capture.TakeTexts(), std::vector<std::string>{row.text});
    EXPECT_EQ(bundle.uuid(), kInvalidUuid);
    EXPECT_EQ(bundle.transform().ty(), 0.0f);
    EXPECT_EQ(bundle.transform().tx(), row.copied ? 3.0f : 0.0f);
    EXPECT_EQ(bundle.element().opaque_text(), row.copied ? "ink" : "");
  }
}

// Fields set only in the old message must disappear. The old transform has tx and rotation, the
// new one only ty; a merge would keep all three, a whole copy leaves just ty.
TEST(ElementBundleTest, FillBundleProtoOverwritesWhatIsThere) {
  proto::ElementBundle out = FullMessage("old");
  out.mutable_element()->set_opaque_value(7);
  out.mutable_transform()->set_rotation(1.0f);
  proto::Element element;
  element.set_opaque_text("new");
  proto::AffineTransform transform;
  transform.set_ty(2.0f);
  FillBundleProto(&out, "new-uuid", element, transform);
  EXPECT_EQ(out.uuid(), "new-uuid");
  EXPECT_EQ(out.element().opaque_text(), "new");
  EXPECT_FALSE(out.element().has_opaque_value());
  EXPECT_EQ(out.transform().ty(), 2.0f);
  EXPECT_FALSE(out.transform().has_rotation());
  EXPECT_FALSE(out.transform().has_tx());

  // Default-valued parts must still be marked present, or ReadFromProto would refuse the message
  // as missing fields.
  proto::ElementBundle empty;
  FillBundleProto(&empty, "u", proto::Element(), proto::AffineTransform());
  EXPECT_TRUE(empty.has_uuid());
  EXPECT_TRUE(empty.has_element());
  EXPECT_TRUE(empty.has_transform());
}

}  // namespace
}  // namespace quillora

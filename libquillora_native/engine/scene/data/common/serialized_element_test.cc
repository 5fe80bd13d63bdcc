#include "engine/scene/data/common/serialized_element.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/scene/data/common/testing/processed_lines.h"

namespace quillora {
namespace {

using testing::LineOf;
using testing::QuadMesh;

// Holds copies of the uuid and flags, so they can be checked after the build returns. The count
// shows whether the writer ran at all.
struct WriterCall {
  std::string uuid;
  CallbackFlags flags;
  int calls = 0;
};

// The lambda keeps the pointer, so `call` must outlive the returned writer.
StrokeWriter RecordingWriter(WriterCall* call) {
  return [call](const std::string& uuid, const ProcessedLine&, const CallbackFlags& flags,
                proto::Element* element) {
    call->uuid = uuid;
    call->flags = flags;
    ++call->calls;
    // Leaves a mark in the element, which shows that the writer's output reaches the bundle.
    element->mutable_stroke()->set_shader_type(proto::SOLID_COLORED);
  };
}

// Gives the line one level, a three-point outline and attributes that differ from the message
// defaults.
std::unique_ptr<ProcessedLine> ColouredLine(glm::vec4 premultiplied) {
  auto line = LineOf(ElementId(5), QuadMesh(rect::FromCorners({0, 0}, {4, 2}), premultiplied));
  line->outline = {{0, 0}, {4, 0}, {4, 2}};
  line->attributes = ElementAttributes(false, true, true, false);
  return line;
}

TEST(BuildElementBundleTest, NoFlagsMeansNoBundle) {
  SerializedElement s("ab-12", ElementId(5), SourceDetails::FromHost(0), CallbackFlags());
  // Starts with a bundle in place, so the null check below proves that the build drops it.
  s.bundle = std::make_unique<proto::ElementBundle>();
  WriterCall call;
  BuildElementBundle(&s, *ColouredLine({1, 0, 0, 1}), RecordingWriter(&call));
  EXPECT_EQ(s.bundle, nullptr);
  EXPECT_EQ(call.calls, 0);
}

TEST(BuildElementBundleTest, WritesUuidStrokeAttributesAndTheFirstLevelsMatrix) {
  // The outline flag is the one left off. The line does have an outline, so its absence at the end
  // is due to the flag alone.
  SerializedElement s("ab-12", ElementId(5), SourceDetails(), CallbackFlags(true, false, true));
  WriterCall call;
  const auto line = ColouredLine({1, 0, 0, 1});
  BuildElementBundle(&s, *line, RecordingWriter(&call));
  ASSERT_NE(s.bundle, nullptr);
  EXPECT_EQ(call.calls, 1);
  EXPECT_EQ(call.uuid, "ab-12");
  EXPECT_TRUE(call.flags[CallbackFlags::kInputPoints]);
  EXPECT_EQ(s.bundle->uuid(), "ab-12");
  EXPECT_EQ(s.bundle->element().stroke().shader_type(), proto::SOLID_COLORED);
  const proto::ElementAttributes& a = s.bundle->element().attributes();
  EXPECT_FALSE(a.selectable());
  EXPECT_TRUE(a.erasable());
  EXPECT_TRUE(a.pushable_a());
  EXPECT_FALSE(a.pushable_b());
  // The packing matrix scales 4 units onto 4095.
  EXPECT_NEAR(s.bundle->transform().scale_x(), 4.0f / 4095.0f, 1e-7f);
  EXPECT_FALSE(s.bundle->has_uncompressed_element());
}

TEST(BuildElementBundleTest, TheOutlineCarriesItsPointsAndTheUnpremultipliedColour) {
  SerializedElement s("ab-12", ElementId(5), SourceDetails(), CallbackFlags(false, true, false));
  WriterCall call;
  // The colour is premultiplied: dividing 0.5 and 0.25 by the alpha of 0.5 gives back 1 and 0.5.
  BuildElementBundle(&s, *ColouredLine({0.5f, 0.25f, 0.0f, 0.5f}), RecordingWriter(&call));
  ASSERT_NE(s.bundle, nullptr);
  const proto::UncompressedStroke& stroke = s.bundle->uncompressed_element().uncompressed_stroke();
  ASSERT_EQ(stroke.point_size(), 3);
  EXPECT_EQ(stroke.point(1).x(), 4.0f);
  EXPECT_EQ(stroke.point(2).y(), 2.0f);
  // (1, 0.5, 0, 0.5): red in the top byte, 0.5 truncated to 127.
  EXPECT_EQ(stroke.rgba(), 0xFF7F007Fu);
}

TEST(BuildElementBundleTest, AnEmptyOutlineOrATransparentColourStaysSafe) {
  SerializedElement s("ab-12", ElementId(5), SourceDetails(), CallbackFlags(false, true, false));
  WriterCall call;
  auto line = ColouredLine({0, 0, 0, 0});
  BuildElementBundle(&s, *line, RecordingWriter(&call));
  EXPECT_EQ(s.bundle->uncompressed_element().uncompressed_stroke().rgba(), 0u);
  line->outline.clear();
  // The second build starts from a new bundle, so the outline written by the first one does not
  // linger.
  BuildElementBundle(&s, *line, RecordingWriter(&call));
  EXPECT_FALSE(s.bundle->has_uncompressed_element());
}

TEST(ElementAttributesTest, AbsentFieldsReadAsTheMessageDefaults) {
  const ElementAttributes read = ReadAttributes(proto::ElementAttributes());
  EXPECT_EQ(read, ElementAttributes(true, true, false, false));
  proto::ElementAttributes message;
  // These values are the opposite of all four defaults, so a field lost on the way would read back
  // as its default and fail the comparison.
  WriteAttributes(ElementAttributes(false, false, true, true), &message);
  EXPECT_EQ(ReadAttributes(message), ElementAttributes(false, false, true, true));
}

}  // namespace
}  // namespace quillora

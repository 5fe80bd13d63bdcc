/*
 * Builds stroke bundles in memory, breaks or edits one part at a time, and checks what
 * BundleProtoConverter makes of them. StrokeBundle gives each test a valid starting bundle, and
 * Convert runs a converter on it with a fixed id. The tests cover the attributes, the fall-back
 * from a stroke that does not decode to the path, and the last log line of each failure.
 * ReportCapture collects the logged lines for comparison.
 */
#include "engine/processing/element_converters/bundle_proto_converter.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/processing/element_converters/mesh_converter.h"
#include "engine/scene/data/common/stroke.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "engine/util/proto/serialize.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using testing::ReportCapture;

// The stroke comes from a real conversion: the rectangle is packed by MeshConverter, made into a
// Stroke and copied into the element. The bundle's transform is the stroke's own matrix, so a test
// has to damage something for conversion to fail.
proto::ElementBundle StrokeBundle() {
  Mesh mesh;
  mesh.GenRect(rect::FromPoints(0, 0, 40, 30), glm::vec4(0, 1, 0, 1));
  const auto line = MeshConverter(SingleColorShader, mesh, ElementAttributes())
                        .CreateProcessedElement(ElementId(5));
  const Stroke stroke =
      Stroke::CreateFromProcessedLine("abc-123", *line, CallbackFlags(true, false, false));
  proto::ElementBundle bundle;
  bundle.set_uuid("abc-123");
  stroke.CopyToElement(bundle.mutable_element());
  util::WriteToProto(bundle.mutable_transform(), stroke.matrix());
  return bundle;
}

// Id 9 differs from the 5 used inside StrokeBundle, so a result with id 9 took it from this call
// and not from the stored stroke.
std::unique_ptr<ProcessedLine> Convert(const proto::ElementBundle& bundle) {
  return BundleProtoConverter(bundle).CreateProcessedElement(ElementId(9));
}

TEST(BundleProtoConverterTest, StrokeBundleTakesItsAttributes) {
  proto::ElementBundle bundle = StrokeBundle();
  bundle.mutable_element()->mutable_attributes()->set_selectable(false);
  bundle.mutable_element()->mutable_attributes()->set_pushable_b(true);
  const auto line = Convert(bundle);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->id, ElementId(9));
  EXPECT_EQ(line->attributes, ElementAttributes(false, true, false, true));
  // Without attributes the message defaults apply.
  const auto plain = Convert(StrokeBundle());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->attributes, ElementAttributes(true, true, false, false));
}

TEST(BundleProtoConverterTest, AStrokeThatDoesNotDecodeFallsBackToThePath) {
  proto::ElementBundle bundle = StrokeBundle();
  // The stroke stays present but can no longer be decoded, which is what sends the converter on to
  // the path.
  bundle.mutable_element()->mutable_stroke()->clear_shader_type();
  proto::Path* path = bundle.mutable_element()->mutable_path();
  // The six numbers are x, y pairs: (0, 0), (10, 0) and (10, 10). They span a single triangle,
  // hence the three indices expected below, whereas the stroke's rectangle would need more.
  for (double a : {0.0, 0.0, 10.0, 0.0, 10.0, 10.0}) path->add_segment_arg(a);
  path->set_fill_rgba(0xffffffffu);
  ReportCapture capture;
  const auto line = Convert(bundle);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->meshes[0]->ToMesh().idx.size(), 3u);
}

TEST(BundleProtoConverterTest, FailuresNameTheirStep) {
  proto::ElementBundle no_transform = StrokeBundle();
  no_transform.clear_transform();
  proto::ElementBundle bad_blob = StrokeBundle();
  bad_blob.mutable_element()->mutable_stroke()->mutable_lod(0)->set_ctm_blob("x");
  proto::ElementBundle bad_path = StrokeBundle();
  bad_path.mutable_element()->clear_stroke();
  // A lone coordinate does not make a point, so the path step fails.
  bad_path.mutable_element()->mutable_path()->add_segment_arg(1);
  proto::ElementBundle nothing = StrokeBundle();
  // The transform is kept, but with neither stroke nor path there is nothing to convert.
  nothing.mutable_element()->clear_stroke();
  struct Case {
    const char* name;
    proto::ElementBundle bundle;
    std::string last_line;
  };
  const Case cases[] = {
      {"no transform", no_transform, "Failed to deserialize bundle"},
      {"bad blob", bad_blob, "Failed to create processed line from stroke"},
      {"bad path", bad_path, "Failed to create processed line from path"},
      {"nothing", nothing, "Failed to deserialize bundle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportCapture capture;
    EXPECT_EQ(Convert(c.bundle), nullptr);
    const std::vector<std::string> texts = capture.TakeTexts();
    ASSERT_FALSE(texts.empty());
    // Only the last line is compared, because an inner step may log its own cause first.
    EXPECT_EQ(texts.back(), c.last_line);
  }
}

}  // namespace
}  // namespace quillora

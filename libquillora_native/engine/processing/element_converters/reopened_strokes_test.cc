// Strokes drawn in one engine, copied, moved and scaled by the host and
// opened again in a new document and a new engine: the scene holds each
// element at the matrix of its stored transform, so the export's
// fingerprint is the document's, and moves saved and reopened do not drift.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/public/testing/engine_fixture.h"
#include "engine/scene/graph/scene_graph.h"
#include "engine/util/proto/serialize.h"
#include "public/fingerprint/fingerprint.h"

namespace quillora {
namespace {

constexpr uint32_t kTouch = 2;
constexpr uint32_t kInContact = 1;
constexpr uint32_t kDown = 8;
constexpr uint32_t kUp = 16;

// Also keeps the fingerprint that each export reports.
class FingerprintHost : public testing::RecordingHost {
 public:
  void ImageExportComplete(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba,
                           uint64_t fingerprint) override {
    RecordingHost::ImageExportComplete(width, height, rgba, fingerprint);
    fingerprints.push_back(fingerprint);
  }
  std::vector<uint64_t> fingerprints;
};

bool SameBits(const glm::mat4& a, const glm::mat4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Uniform in [0, 1) from 24 bits of the generator: the same values everywhere.
float Unit(std::mt19937* random) { return static_cast<float>((*random)() >> 8) * 0x1p-24f; }

std::string UuidOf(uint32_t i) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-0000-4000-8000-%012x", i, i * 2654435761u);
  return text;
}

class ReopenedStrokesTest : public testing::EngineTest {
 protected:
  void SetUp() override {
    host_ = fingerprint_host_;
    width_ = height_ = 500;
    EngineTest::SetUp();
  }

  // A round-brush stroke drawn with touch input across the screen of a new
  // engine, as its document stores it.
  proto::ElementBundle DrawnStroke() {
    auto document = std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>());
    MakeEngine(RenderingStrategy::Direct, document);
    proto::Command command;
    proto::ToolParams* tool = command.mutable_tool_params();
    tool->set_tool(proto::Line);
    tool->set_rgba(0xFF0000FFu);
    tool->set_brush_type(proto::ROUND_BRUSH);
    tool->mutable_line_size()->set_size(3);
    tool->mutable_line_size()->set_units(proto::WORLD_UNITS);
    engine_->handleCommand(command);
    constexpr int kSteps = 60;
    for (int i = 0; i <= kSteps; ++i) {
      const float f = static_cast<float>(i) / kSteps;
      const uint32_t flags = i == 0 ? kDown | kInContact : i == kSteps ? kUp : kInContact;
      engine_->dispatchInput(kTouch, 1, flags, i / 60.0, 60 + 380 * f, 250 + 150 * std::sin(7 * f), 0, 1, 0, 0);
      Draw();
    }
    EXPECT_TRUE(DrawUntilSequencePoint(1));
    const proto::Snapshot snapshot = document->GetSnapshot(true);
    EXPECT_EQ(snapshot.element_size(), 1);
    return snapshot.element_size() == 1 ? snapshot.element(0) : proto::ElementBundle();
  }

  // A new engine over a new document read from `bytes`; the document.
  std::shared_ptr<SingleUserDocument> Reopen(const std::string& bytes) {
    proto::Snapshot snapshot;
    EXPECT_TRUE(snapshot.ParseFromString(bytes));
    auto document =
        SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(), snapshot);
    engine_.reset();
    MakeEngine(RenderingStrategy::Direct, document);
    EXPECT_TRUE(DrawUntilSequencePoint(++sequence_point_));
    return document;
  }

  SceneGraph& Graph() { return *engine_->root_controller().services().Get<SceneGraph>(); }

  // The fingerprint reported with a small export of the page.
  uint64_t ExportFingerprint() {
    proto::Command command;
    command.mutable_image_export()->set_max_dimension_px(32);
    const size_t before = fingerprint_host_->fingerprints.size();
    engine_->handleCommand(command);
    EXPECT_EQ(fingerprint_host_->fingerprints.size(), before + 1);
    return fingerprint_host_->fingerprints.empty() ? 0 : fingerprint_host_->fingerprints.back();
  }

  std::shared_ptr<FingerprintHost> fingerprint_host_ = std::make_shared<FingerprintHost>();
  int32_t sequence_point_ = 1;
};

TEST_F(ReopenedStrokesTest, MovedAndScaledCopiesReopenWithTheDocumentsFingerprint) {
  const proto::ElementBundle drawn = DrawnStroke();
  ASSERT_TRUE(drawn.has_transform());
  const float sx = drawn.transform().scale_x();
  const float sy = drawn.transform().scale_y();
  ASSERT_GT(sx, 0.0f);
  ASSERT_GT(sy, 0.0f);

  // Copies anywhere in the view at 1 to 21 times the stroke's own scale;
  // every fourth one also turned. The first has the scale 0.065502, whose
  // thousandths lie just above a half.
  constexpr uint32_t kCopies = 1000;
  std::mt19937 random(20240611u);
  auto document = std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>());
  for (uint32_t i = 0; i < kCopies; ++i) {
    proto::ElementBundle copy = drawn;
    copy.set_uuid(UuidOf(i));
    proto::AffineTransform* t = copy.mutable_transform();
    const float k = 1.0f + 20.0f * Unit(&random);
    t->set_scale_x(i == 0 ? 0.065502f : k * sx);
    t->set_scale_y(i == 0 ? 0.065502f * sy / sx : k * sy);
    t->set_tx(100.0f * Unit(&random) - 20.0f);
    t->set_ty(100.0f * Unit(&random) - 20.0f);
    t->set_rotation(i % 4 == 3 ? 6.2831855f * Unit(&random) - 3.1415927f : 0.0f);
    ASSERT_TRUE(document->Add(copy, ""));
  }
  const proto::Snapshot snapshot = document->GetSnapshot(true);
  const uint64_t expected = CalculateFingerprint(snapshot);
  ASSERT_EQ(static_cast<uint64_t>(snapshot.fingerprint()), expected);

  const auto reopened = Reopen(snapshot.SerializeAsString());
  SceneGraph& graph = Graph();
  int mismatched = 0;
  for (const proto::ElementBundle& bundle : snapshot.element()) {
    const ElementId id = graph.ElementIdFromUUID(bundle.uuid());
    ASSERT_NE(id, ElementId()) << bundle.uuid();
    glm::mat4 stored;
    ASSERT_TRUE(util::ReadFromProto(bundle.transform(), &stored));
    if (!SameBits(graph.ElementTransform(id), stored)) ++mismatched;
  }
  EXPECT_EQ(mismatched, 0) << "of " << kCopies << " elements";
  EXPECT_EQ(ExportFingerprint(), expected);
  EXPECT_EQ(reopened->GetFingerprint(), expected);
}

// Each round opens the saved bytes in a new document and engine, moves the
// stroke by the engine's own path (as a tool does: a translation of the
// element's matrix, reported to the document) and saves. Moves of +64 and
// -64 in turn come back to the start exactly, so after 20 rounds the stored
// transform is the first one, bit for bit. A rotated transform may be
// written once as other values that read to the same matrix (the
// decomposition's nearest); from then on it stays as it is.
TEST_F(ReopenedStrokesTest, AStrokeMovedSavedAndReopenedTwentyTimesKeepsItsTransform) {
  const proto::ElementBundle drawn = DrawnStroke();
  ASSERT_TRUE(drawn.has_transform());
  for (const float rotation : {0.0f, 0.7f, -2.5f, 3.1f, 1.0e-3f}) {
    SCOPED_TRACE(rotation);
    proto::ElementBundle bundle = drawn;
    bundle.set_uuid(UuidOf(7));
    proto::AffineTransform* t = bundle.mutable_transform();
    t->set_scale_y(t->scale_y() * 0.065502f / t->scale_x());
    t->set_scale_x(0.065502f);
    t->set_tx(600.123f);
    t->set_ty(-700.456f);
    t->set_rotation(rotation);
    const std::string first = t->SerializeAsString();
    glm::mat4 first_matrix;
    ASSERT_TRUE(util::ReadFromProto(*t, &first_matrix));

    auto document = std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>());
    ASSERT_TRUE(document->Add(bundle, ""));
    std::string saved = document->GetSnapshotBytes(true);
    std::string after_two_rounds;
    for (int round = 0; round < 20; ++round) {
      SCOPED_TRACE(round);
      const auto reopened = Reopen(saved);
      SceneGraph& graph = Graph();
      const ElementId id = graph.ElementIdFromUUID(bundle.uuid());
      ASSERT_NE(id, ElementId());
      const proto::Snapshot before = reopened->GetSnapshot(true);
      ASSERT_EQ(before.element_size(), 1);
      glm::mat4 stored;
      ASSERT_TRUE(util::ReadFromProto(before.element(0).transform(), &stored));
      EXPECT_TRUE(SameBits(graph.ElementTransform(id), stored));
      EXPECT_EQ(ExportFingerprint(), reopened->GetFingerprint());
      if (round == 2) after_two_rounds = before.element(0).transform().SerializeAsString();

      const float dx = round % 2 == 0 ? 64.0f : -64.0f;
      graph.TransformElement(
          id, glm::translate(glm::mat4(1.0f), glm::vec3(dx, 0, 0)) * graph.ElementTransform(id),
          SourceDetails::FromEngine());
      Draw();
      saved = reopened->GetSnapshotBytes(true);
    }
    proto::Snapshot last;
    ASSERT_TRUE(last.ParseFromString(saved));
    ASSERT_EQ(last.element_size(), 1);
    const proto::AffineTransform& kept = last.element(0).transform();
    glm::mat4 last_matrix;
    ASSERT_TRUE(util::ReadFromProto(kept, &last_matrix));
    EXPECT_TRUE(SameBits(last_matrix, first_matrix));
    EXPECT_EQ(kept.SerializeAsString(), after_two_rounds);
    if (rotation == 0.0f) {
      EXPECT_EQ(kept.SerializeAsString(), first)
          << "scale_x " << kept.scale_x() << ", tx " << kept.tx();
    }
  }
}

}  // namespace
}  // namespace quillora

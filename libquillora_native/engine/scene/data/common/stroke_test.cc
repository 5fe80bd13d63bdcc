/*
 * Checks strokes by writing them from small meshes, storing them in a bundle, sometimes damaging
 * that bundle, and reading it back. LineOf, CreateFromProcessedLine and BundleOf give a valid
 * bundle in that order, and BundleWithBlob swaps in another blob, often one from RawBlob with
 * values chosen by hand. Refusals are compared by log text as well as by result, through
 * ReportCapture, so rewording a log line in the stroke code breaks tests here. Geometry is
 * compared by sorted triangle corners where a blob may have renumbered the vertices.
 */
#include "engine/scene/data/common/stroke.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/util/dbg/testing/report_capture.h"
#include "engine/util/proto/serialize.h"
#include "meshblob/ctm.h"
#include "meshblob/testing/blob_pieces.h"

namespace quillora {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using testing::ReportCapture;

const char kUuid[] = "0123abcd-0000-1111-2222-333344445555";

// A quad in screen pixels, in the colour and texture the kinds use.
Mesh Quad(const std::string& uri = "images/ink.png") {
  Mesh m;
  // Local corners: under the object matrix set below, (10, 20) lands at (110, 220) in the world.
  const glm::vec2 p[4] = {{10, 20}, {110, 20}, {110, 70}, {10, 70}};
  for (int i = 0; i < 4; ++i) {
    vertex v(p[i]);
    // 0.5 and 0.25 are not whole 8-bit steps (127.5 and 63.75); the ABGR test expects them cut to
    // 0x7f and 0x3f, so changing them changes its expected value.
    v.color = glm::vec4(1.0f, 0.5f, 0.0f, 0.25f);
    // Gives (0, 0), (1, 0), (1, 1) and (0, 1) for i = 0 to 3, the full texture walked in the same
    // direction as the corners.
    v.texture_coords = glm::vec2(i == 1 || i == 2 ? 1.0f : 0.0f, i >= 2 ? 1.0f : 0.0f);
    m.verts.push_back(v);
  }
  m.idx = {0, 1, 2, 0, 2, 3};
  m.texture = std::make_unique<TextureInfo>(uri, 7);
  m.object_matrix = glm::translate(glm::mat4(1.0f), glm::vec3(100, 200, 0));
  return m;
}

std::unique_ptr<ProcessedLine> LineOf(ShaderType type, const Mesh& mesh, int lods = 1) {
  auto line = std::make_unique<ProcessedLine>(ElementId(5));
  // Coverage falls by 0.05 a level, so ten levels run from 1.0 to 0.55, all within the accepted
  // (0, 1]. More than about twenty levels would leave that range.
  for (int i = 0; i < lods; ++i) line->AddLOD(mesh, type, 1.0f - 0.05f * i);
  line->input_points.AddRawPoint({1, 2}, 3.0);
  line->input_points.AddRawPoint({4, 6}, 3.5);
  line->attributes = ElementAttributes(false, true, true, false);
  return line;
}

// CopyToElement writes only the message, so the uuid and transform are put beside it here.
// Attributes are not stored: a test that compares them calls SetAttributes on the stroke it read
// back.
proto::ElementBundle BundleOf(const Stroke& stroke) {
  proto::ElementBundle bundle;
  bundle.set_uuid(kUuid);
  stroke.CopyToElement(bundle.mutable_element());
  util::WriteToProto(bundle.mutable_transform(), stroke.matrix());
  return bundle;
}

// The first argument turns on the shader type and mesh blobs, the third the input points;
// CallbackFlagsChooseWhatIsWritten turns each of these off alone.
const CallbackFlags kAll(true, false, true);

// (world x, world y, alpha, u) of every triangle corner, sorted.
std::vector<std::array<float, 4>> Corners(const Mesh& m) {
  std::vector<std::array<float, 4>> out;
  for (uint16_t i : m.idx) {
    const vertex& v = m.verts[i];
    const glm::vec4 w = m.object_matrix * glm::vec4(v.position, 0, 1);
    // Rounding positions to quarter units hides small decoding differences, so that matching
    // corners sort to the same place: 110.1 becomes 110. Without it, noise in x could reorder
    // corners that share an edge.
    out.push_back({std::round(w.x * 4) / 4, std::round(w.y * 4) / 4, v.color.a, v.texture_coords.x});
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Takes one quad of every kind through writing, storing and reading, then compares what the
// element keeps. The expected mesh is unpacked from the line's own packed mesh, so the loss from
// packing is on both sides and only the blob's loss is measured.
TEST(StrokeTest, EveryKindRoundTripsThroughABundle) {
  for (ShaderType type : {ColoredVertShader, SingleColorShader, EraseShader, TexturedVertShader}) {
    SCOPED_TRACE(type);
    const Mesh quad = Quad();
    const auto line = LineOf(type, quad);
    const Stroke stroke = Stroke::CreateFromProcessedLine(kUuid, *line, kAll);
    ASSERT_TRUE(stroke.ok());
    EXPECT_EQ(stroke.NumLODs(), 1u);
    EXPECT_EQ(stroke.message().shader_type(), static_cast<int>(type));
    EXPECT_EQ(stroke.attributes(), line->attributes);

    Stroke read;
    ASSERT_TRUE(Stroke::ReadFromProtoBundle(BundleOf(stroke), &read));
    EXPECT_EQ(read.uuid(), kUuid);
    EXPECT_EQ(read.shader_type(), type);
    read.SetAttributes(line->attributes);
    const auto element = read.CreateProcessedElement(ElementId(9));
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->id, ElementId(9));
    EXPECT_EQ(element->attributes, line->attributes);
    ASSERT_EQ(element->meshes.size(), 1u);
    EXPECT_EQ(element->coverages, std::vector<float>{1.0f});
    EXPECT_EQ(element->meshes[0]->shader_type, type);
    const Mesh got = element->meshes[0]->ToMesh();
    const Mesh want = line->meshes[0]->ToMesh();
    // The blob renumbers vertices: compare the triangles' corners.
    const auto gc = Corners(got), wc = Corners(want);
    ASSERT_EQ(gc.size(), wc.size());
    for (size_t i = 0; i < gc.size(); ++i) {
      // Columns 0 and 1 are world positions already in quarter units, so 0.1 in effect asks for
      // the same quarter. Alpha and u are not rounded and may differ by 1/64.
      for (int j = 0; j < 4; ++j) EXPECT_NEAR(gc[i][j], wc[i][j], j < 2 ? 0.1f : 1.0f / 64);
    }
    if (type == TexturedVertShader) {
      ASSERT_NE(got.texture, nullptr);
      EXPECT_EQ(got.texture->uri, "images/ink.png");
      // The id 7 given in Quad is not written; the URI is what the blob carries.
      EXPECT_EQ(got.texture->id, kInvalidTextureId);
    }
    ASSERT_EQ(element->input_points.size(), 2u);
    EXPECT_EQ(element->input_points.position(1), glm::vec2(4, 6));
  }
}

// A mesh of `count` random vertices in screen pixels (every triangle three
// of them) under a matrix that scales, turns and moves, in the colours and
// texture coordinates the kinds keep.
Mesh Scatter(uint32_t seed, int count) {
  // The generator is seeded from the argument alone, so a failing seed can be run again with the
  // same mesh.
  std::mt19937 random(seed);
  // Keeps the top 24 of 32 bits, which a float holds exactly, and scales by 2^-24: results run
  // from 0 up to but not including 1.
  auto unit = [&random] { return static_cast<float>(random() >> 8) * 0x1p-24f; };
  Mesh m;
  for (int i = 0; i < count; ++i) {
    // x runs from 13.25 to 930.25 and y from -40.5 to 570.5, so the mesh must be shifted as well
    // as scaled to fit packed coordinates, which start at 0.
    vertex v(glm::vec2(13.25f + 917.0f * unit(), -40.5f + 611.0f * unit()));
    v.color = glm::vec4(unit(), unit(), unit(), 1.0f);
    v.texture_coords = glm::vec2(unit(), unit());
    m.verts.push_back(v);
    // Each vertex is used once, so `count` has to be a multiple of 3 and small enough for a 16-bit
    // index. The 3000 used below gives 1000 triangles.
    m.idx.push_back(static_cast<uint16_t>(i));
  }
  m.texture = std::make_unique<TextureInfo>("images/ink.png", 7);
  m.object_matrix = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(-310.5f, 77.0f, 0)),
                                0.3f, glm::vec3(0, 0, 1)) *
                    glm::scale(glm::mat4(1.0f), glm::vec3(2.7f, 0.61f, 1));
  return m;
}

// Every triangle corner's packed vertex as raw bits (position and colour
// words, or the whole stored vertex), sorted: the blob renumbers vertices.
std::vector<std::vector<uint32_t>> PackedCorners(const OptimizedMesh& m) {
  std::vector<std::vector<uint32_t>> out;
  const PackedVertList& list = m.verts;
  for (uint16_t i : m.idx) {
    // Each format sets both the start and the length: one word, two words, or every float of the
    // stored vertex.
    const float* at = nullptr;
    size_t floats = 0;
    switch (list.GetFormat()) {
      case VertFormat::x12y12:
        at = &list.floats()[i], floats = 1;
        break;
      case VertFormat::x32y32:
      case VertFormat::x11a7r6y11g7b6:
        at = &list.float_pairs()[i].x, floats = 2;
        break;
      case VertFormat::uncompressed:
        at = &list.vertices()[i].position.x, floats = sizeof(vertex) / sizeof(float);
        break;
    }
    std::vector<uint32_t> bits(floats);
    // Compared as integers, because a packed word read as a float can be a NaN, which does not
    // equal itself and would upset the sort.
    std::memcpy(bits.data(), at, floats * sizeof(float));
    out.push_back(std::move(bits));
  }
  std::sort(out.begin(), out.end());
  return out;
}

// Stricter than ==, which takes 0 and -0 as equal; here every bit has to agree.
bool SameBits(const glm::mat4& a, const glm::mat4& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A level read back from its blob is drawn from the packed coordinates that
// the blob stores, by the matrix that the bundle's transform gives: the
// element's matrix is that matrix bit for bit, and the packed vertices are
// those of the level as it was written (the integer formats recover every
// word), not packed again into the bounds of the decoded floats.
TEST(StrokeTest, ALevelReadBackKeepsItsPackedVerticesAndTheBundleMatrix) {
  for (ShaderType type : {ColoredVertShader, SingleColorShader, EraseShader, TexturedVertShader}) {
    for (uint32_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(::testing::Message() << "type " << type << " seed " << seed);
      const Mesh scatter = Scatter(seed, 3000);
      const auto line = LineOf(type, scatter);
      const Stroke stroke = Stroke::CreateFromProcessedLine(kUuid, *line, kAll);
      ASSERT_TRUE(stroke.ok());
      const proto::ElementBundle bundle = BundleOf(stroke);
      // The expected matrix is read back from the stored transform and not taken from the stroke,
      // since a trip through the transform's fields may change low bits.
      glm::mat4 stored;
      ASSERT_TRUE(util::ReadFromProto(bundle.transform(), &stored));

      Stroke read;
      ASSERT_TRUE(Stroke::ReadFromProtoBundle(bundle, &read));
      const auto element = read.CreateProcessedElement(ElementId(9));
      ASSERT_NE(element, nullptr);
      ASSERT_EQ(element->meshes.size(), 1u);
      const OptimizedMesh& got = *element->meshes[0];
      EXPECT_TRUE(SameBits(element->matrix, stored));
      EXPECT_TRUE(SameBits(got.object_matrix, stored));
      if (type == TexturedVertShader) {
        // Positions are floats: kept as decoded, within the format's rect.
        Mesh decoded;
        ASSERT_TRUE(read.GetMesh(0, &decoded));
        for (vertex& v : decoded.verts) {
          // Decoding accepts anything below 4096 but the packed form ends at 4095, so a decoded
          // 4095.5 would have to be expected as 4095.
          v.position = glm::clamp(v.position, glm::vec2(0.0f), glm::vec2(4095.0f));
        }
        const Mesh unpacked = got.ToMesh();
        ASSERT_EQ(unpacked.verts.size(), decoded.verts.size());
        for (size_t i = 0; i < decoded.verts.size(); ++i) {
          ASSERT_EQ(unpacked.verts[i].position, decoded.verts[i].position) << i;
        }
      } else {
        // These kinds pack positions into integers, and the blob's grid is fine enough to give
        // each one back, so raw bits are compared with no tolerance.
        EXPECT_EQ(PackedCorners(got), PackedCorners(*line->meshes[0]));
      }
    }
  }
}

// Field numbers at the top level of the serialised message.
std::set<int> TopLevelFields(const std::string& bytes) {
  std::set<int> fields;
  size_t at = 0;
  // Reads one base-128 number: seven bits a byte, lowest group first, ending at a byte without the
  // high bit. The bytes 0x96 0x01 give 22 + 128 = 150.
  auto varint = [&]() {
    uint64_t v = 0;
    for (int shift = 0; at < bytes.size(); shift += 7) {
      const uint8_t b = static_cast<uint8_t>(bytes[at++]);
      v |= uint64_t{b & 0x7fu} << shift;
      if ((b & 0x80) == 0) break;
    }
    return v;
  };
  while (at < bytes.size()) {
    // The low three bits of a tag are the wire type and the rest is the field number: 0x08 is
    // field 1 holding a varint.
    const uint64_t tag = varint();
    fields.insert(static_cast<int>(tag >> 3));
    // The value has to be stepped over by wire type to find the next tag: a varint is read and
    // dropped, type 2 states its length first, type 5 is four bytes, and the rest are taken as
    // eight.
    if ((tag & 7) == 0) {
      varint();
    } else if ((tag & 7) == 2) {
      at += varint();
    } else if ((tag & 7) == 5) {
      at += 4;
    } else {
      at += 8;
    }
  }
  return fields;
}

TEST(StrokeTest, MessageUsesItsFieldsAndPacksTheSolidColourABGR) {
  const auto line = LineOf(SingleColorShader, Quad());
  const Stroke stroke = Stroke::CreateFromProcessedLine(kUuid, *line, kAll);
  // A set, so repeated fields count once. A solid stroke with points uses exactly these numbers,
  // and a renumbered field would show up here.
  EXPECT_EQ(TopLevelFields(stroke.message().SerializeAsString()), (std::set<int>{1, 3, 4, 5, 6, 7, 9}));
  // r 1 -> 0xff, g 0.5 -> 0x7f, b 0, a 0.25 -> 0x3f.
  EXPECT_EQ(stroke.message().abgr(), 0x3F007FFFu);
  proto::Element element;
  // Leftover content that CopyToElement has to clear.
  element.set_opaque_text("old");
  stroke.CopyToElement(&element);
  EXPECT_FALSE(element.has_opaque_text());
  EXPECT_EQ(element.opaque_value(), 1u);
  EXPECT_EQ(element.stroke().SerializeAsString(), stroke.message().SerializeAsString());
}

// Walks the encoded blob field by field for each kind. This pins the stored layout itself, which a
// round trip would not notice changing as long as writer and reader changed together.
TEST(StrokeTest, LevelBlobsAreLaidOutByKind) {
  for (ShaderType type : {ColoredVertShader, SingleColorShader, EraseShader, TexturedVertShader}) {
    SCOPED_TRACE(type);
    const bool colored = type == ColoredVertShader || type == TexturedVertShader;
    const bool textured = type == TexturedVertShader;
    const auto line = LineOf(type, Quad());
    const Stroke stroke = Stroke::CreateFromProcessedLine(kUuid, *line, kAll);
    const std::string& text = stroke.message().lod(0).ctm_blob();
    const std::vector<uint8_t> blob(text.begin(), text.end());
    // The walker moves on with every read, so the checks below follow the order of the blob and
    // cannot be rearranged. Reads without a check step over values this test does not pin.
    testing::BlobWalker w(blob);
    EXPECT_EQ(w.Tag(), "OCTM");
    EXPECT_EQ(w.U32(), 5u);
    // The tag's fourth byte is zero, so the length is given: a plain literal would end after three
    // characters.
    EXPECT_EQ(w.Tag(), std::string("MG2\0", 4));
    EXPECT_EQ(w.U32(), 4u);
    EXPECT_EQ(w.U32(), 2u);
    EXPECT_EQ(w.U32(), textured ? 1u : 0u);
    EXPECT_EQ(w.U32(), colored ? 1u : 0u);
    EXPECT_EQ(w.U32(), 0u);   // no flags
    EXPECT_EQ(w.Str(), "");  // no comment
    EXPECT_EQ(w.Tag(), "MG2H");
    // The vertex precision as float bits: 0x3A000000 is 2^-11, for the 11-bit format, and
    // 0x39800000 is 2^-12, for the other kinds.
    EXPECT_EQ(w.U32(), type == ColoredVertShader ? 0x3A000000u : 0x39800000u);
    EXPECT_EQ(w.U32(), 0x3B800000u);
    for (int i = 0; i < 6; ++i) w.F32();
    w.U32(), w.U32();
    EXPECT_EQ(w.U32(), 1u) << "a flat mesh has one z division";
    EXPECT_EQ(w.Tag(), "VERT");
    // A zlib stream (header 0x78) whose level field says 2 to 5.
    const size_t stream = w.position() + 4 + 5;
    // Looked up in `blob` directly, nine bytes past the tag, so the walker has not moved and
    // PackedPlanes still reads the block from its start.
    EXPECT_EQ(blob[stream], 0x78);
    EXPECT_EQ(blob[stream + 1] >> 6, 1);
    // The arguments are entries and values per entry: 4 vertices of 3 coordinates here, and 2
    // triangles of 3 indices under INDX.
    w.PackedPlanes(4, 3);
    EXPECT_EQ(w.Tag(), "GIDX");
    w.PackedPlanes(4, 1);
    EXPECT_EQ(w.Tag(), "INDX");
    w.PackedPlanes(2, 3);
    if (textured) {
      EXPECT_EQ(w.Tag(), "TEXC");
      EXPECT_EQ(w.Str(), "UV");
      EXPECT_EQ(w.Str(), "images/ink.png");
      // EncodeLOD sets only the vertex precision, so this is the codec's own value for UV maps,
      // 2^-12; the one under ATTR is 2^-8.
      EXPECT_EQ(w.U32(), 0x39800000u);
      w.PackedPlanes(4, 2);
    }
    if (colored) {
      EXPECT_EQ(w.Tag(), "ATTR");
      EXPECT_EQ(w.Str(), "Color");
      EXPECT_EQ(w.U32(), 0x3B800000u);
      w.PackedPlanes(4, 4);
    }
    EXPECT_TRUE(w.AtEnd());
    // Each stroke has one colour source: a Color map or abgr, not both. DecodeMesh refuses a solid
    // stroke without abgr.
    EXPECT_EQ(stroke.message().has_abgr(), !colored);
  }
}

TEST(StrokeTest, CallbackFlagsChooseWhatIsWritten) {
  const auto line = LineOf(ColoredVertShader, Quad());
  const Stroke no_blobs = Stroke::CreateFromProcessedLine(kUuid, *line, CallbackFlags(false, false, true));
  EXPECT_EQ(no_blobs.message().lod_size(), 0);
  EXPECT_FALSE(no_blobs.message().has_shader_type());
  EXPECT_EQ(no_blobs.message().x_size(), 2);
  ReportCapture capture;
  Stroke read;
  // Refused for want of a shader type, which is written together with the blobs.
  EXPECT_FALSE(Stroke::ReadFromProtoBundle(BundleOf(no_blobs), &read));
  Mesh mesh;
  // Asked of the written stroke, not of `read`: it counts one level but holds no blob, so the
  // index is within NumLODs() and still has to be refused.
  EXPECT_FALSE(no_blobs.GetMesh(0, &mesh));
  // Contains is used because the capture also holds the lines of the refused read above.
  EXPECT_THAT(capture.TakeTexts(), Contains("bad index to GetMesh"));
  const Stroke no_points = Stroke::CreateFromProcessedLine(kUuid, *line, CallbackFlags(true, false, false));
  EXPECT_EQ(no_points.message().x_size(), 0);
  EXPECT_EQ(no_points.message().lod_size(), 1);
}

TEST(StrokeTest, BundleRefusals) {
  // Ten levels is the largest count accepted, so adding a single one below gives 11, the first
  // count refused.
  const auto line = LineOf(ColoredVertShader, Quad(), 10);
  const proto::ElementBundle good = BundleOf(Stroke::CreateFromProcessedLine(kUuid, *line, kAll));
  proto::ElementBundle no_stroke = good;
  no_stroke.mutable_element()->clear_stroke();
  proto::ElementBundle no_type = good;
  no_type.mutable_element()->mutable_stroke()->clear_shader_type();
  proto::ElementBundle type_zero = good;
  type_zero.mutable_element()->mutable_stroke()->set_shader_type(proto::NO_SHADER);
  // An enum value beyond the schema is kept as an unknown field.
  proto::ElementBundle type_seven = no_type;
  // 0x08 is the tag of field 1 and 0x07 its value. Starting from `no_type` leaves no earlier value
  // set, so the reader sees no shader type and logs the same lines as when the field is absent.
  type_seven.mutable_element()->mutable_stroke()->ParseFromString(
      no_type.element().stroke().SerializeAsString() + std::string("\x08\x07", 2));
  proto::ElementBundle zero_lods = good;
  zero_lods.mutable_element()->mutable_stroke()->clear_lod();
  proto::ElementBundle eleven_lods = good;
  *eleven_lods.mutable_element()->mutable_stroke()->add_lod() = good.element().stroke().lod(0);
  proto::ElementBundle bad_transform = good;
  // A zero scale flattens x, so the matrix has no inverse.
  bad_transform.mutable_transform()->set_scale_x(0);
  proto::ElementBundle no_blob = good;
  // One blob among ten is enough to refuse, wherever it is.
  no_blob.mutable_element()->mutable_stroke()->mutable_lod(3)->clear_ctm_blob();
  proto::ElementBundle bad_uuid = good;
  bad_uuid.set_uuid("not a uuid");
  struct Case {
    const char* name;
    proto::ElementBundle bundle;
    std::vector<std::string> lines;
  };
  const std::string could_not = "could not deserialize shader type from stroke";
  const Case cases[] = {
      {"no stroke", no_stroke, {"bundle element does not have a stroke"}},
      {"no shader type", no_type, {"Expected a shader_type in proto -- not set. ", could_not}},
      {"shader type 0", type_zero, {"Unknown shader type: 0", could_not}},
      {"shader type 7", type_seven, {"Expected a shader_type in proto -- not set. ", could_not}},
      {"0 LODs", zero_lods, {"0 not in (0, 10]", "stroke has unexpected number of LODs (0)"}},
      {"11 LODs", eleven_lods, {"11 not in (0, 10]", "stroke has unexpected number of LODs (11)"}},
      {"transform", bad_transform,
       {"Rejecting non-invertible transform matrix.",
        "Transform from bundle cannot be read or is invalid."}},
      {"no blob", no_blob, {"stroke missing ctm_blob"}},
      {"uuid", bad_uuid, {"uuid cannot be read or is invalid."}},
  };
  // Each bundle has one thing wrong and the whole list of lines is compared, so an extra line
  // fails as surely as an absent one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportCapture capture;
    Stroke read;
    EXPECT_FALSE(Stroke::ReadFromProtoBundle(c.bundle, &read));
    EXPECT_EQ(capture.TakeTexts(), c.lines);
  }
  Stroke read;
  ASSERT_TRUE(Stroke::ReadFromProtoBundle(good, &read));
  EXPECT_EQ(read.NumLODs(), 10u);
  EXPECT_NE(read.CreateProcessedElement(ElementId(5)), nullptr);
}

// A blob made directly with the coder (RAW, so the values stay exact).
std::string RawBlob(const std::vector<float>& positions, const std::vector<float>& colors,
                    const std::vector<float>& uvs, const std::string& uri = "") {
  // Three vertices and one triangle: `positions` needs 9 floats, `colors` 12 and `uvs` 6, and the
  // sizes are not tested here. An empty vector leaves its map out of the blob.
  CtmContext ctx(CTM_EXPORT);
  ctx.SetMethod(CTM_METHOD_RAW);
  static const uint32_t indices[3] = {0, 1, 2};
  ctx.DefineMesh(positions.data(), 3, indices, 1, nullptr);
  if (!colors.empty()) ctx.AddAttribMap(colors.data(), "Color");
  if (!uvs.empty()) ctx.AddUVMap(uvs.data(), "UV", uri);
  std::vector<uint8_t> bytes;
  ctx.Save(&CtmAppendToBuffer, &bytes);
  EXPECT_EQ(ctx.TakeError(), uint32_t{CTM_NONE});
  return std::string(bytes.begin(), bytes.end());
}

// The blob coordinate whose product with `max` is exactly `target`.
float BlobCoordinate(float target, float max) {
  // The quotient is rounded, so its product with `max` can miss `target`. x then moves one float
  // at a time, up while too low and down while too high; if no float fits, the expectation below
  // fails.
  float x = target / max;
  while (max * x < target) x = std::nextafter(x, 2.0f);
  while (max * x > target) x = std::nextafter(x, 0.0f);
  EXPECT_EQ(max * x, target);
  return x;
}

proto::ElementBundle BundleWithBlob(ShaderType type, const std::string& blob, float coverage = 1) {
  const auto line = LineOf(type, Quad());
  // Starts from a valid bundle and changes only level 0's blob and coverage, so the abgr and
  // shader type are those a real stroke of this kind has.
  proto::ElementBundle bundle = BundleOf(Stroke::CreateFromProcessedLine(kUuid, *line, kAll));
  proto::LOD* lod = bundle.mutable_element()->mutable_stroke()->mutable_lod(0);
  lod->set_ctm_blob(blob);
  lod->set_coverage(coverage);
  return bundle;
}

TEST(StrokeTest, DecodedValuesAreRangeChecked) {
  const float max = 4095;  // kinds 2 and 3
  // About 1.000244, so a blob value above 1 is not itself the reason for refusal: what counts is
  // the product reaching 4096.
  const float edge = BlobCoordinate(4096.0f, max);
  const float inside = BlobCoordinate(4095.99f, max);
  const std::vector<float> colors_ok(12, 1.0f);
  std::vector<float> colors_over = colors_ok;
  // Entry 6 is the third channel of the second vertex (1 * 4 + 2), so the range test has to go
  // beyond the first vertex.
  colors_over[6] = 1.0001f;
  const std::vector<float> at_edge = {edge, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0};
  const std::vector<float> below = {inside, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0};
  // Kind 4 stores uncompressed vertices (max 4095 as well).
  struct Case {
    const char* name;
    ShaderType type;
    std::string blob;
    float coverage;
    bool ok;
  };
  const Case cases[] = {
      {"vertex at 4096", SingleColorShader, RawBlob(at_edge, {}, {}), 1, false},
      {"vertex at 4095.99", SingleColorShader, RawBlob(below, {}, {}), 1, true},
      {"colour 1.0", TexturedVertShader, RawBlob(below, colors_ok, std::vector<float>(6, 1.0f)), 1,
       true},
      {"colour 1.0001", TexturedVertShader, RawBlob(below, colors_over, std::vector<float>(6, 1.0f)),
       1, false},
      {"texture coordinate -0.5", TexturedVertShader,
       RawBlob(below, colors_ok, {0, 0, -0.5f, 0, 0, 0}), 1, false},
      {"coverage 0", SingleColorShader, RawBlob(below, {}, {}), 0, false},
      {"coverage 1", SingleColorShader, RawBlob(below, {}, {}), 1, true},
      {"missing colour map", ColoredVertShader, RawBlob(below, {}, {}), 1, false},
      {"missing UV map", TexturedVertShader, RawBlob(below, colors_ok, {}), 1, false},
      {"not a blob", SingleColorShader, "garbage", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportCapture capture;
    Stroke read;
    // Reading succeeds even for "garbage", because it tests only that a blob is present; the
    // refusal comes from CreateProcessedElement.
    ASSERT_TRUE(Stroke::ReadFromProtoBundle(BundleWithBlob(c.type, c.blob, c.coverage), &read));
    const auto element = read.CreateProcessedElement(ElementId(5));
    EXPECT_EQ(element != nullptr, c.ok);
    const std::vector<std::string> texts = capture.TakeTexts();
    if (!c.ok) {
      // At least the cause and then the line that names the level.
      ASSERT_GE(texts.size(), 2u);
      EXPECT_EQ(texts.back(), "couldn't deserialize mesh 0");
    } else {
      EXPECT_TRUE(texts.empty());
    }
  }
}

// The check a host's add runs must refuse exactly what reading the bundle and
// building its whole line refuses, with the same lines, at every step.
TEST(StrokeTest, CheckDecidesAsTheFullBuild) {
  const auto ten = LineOf(ColoredVertShader, Quad(), 10);
  const proto::ElementBundle ten_levels =
      BundleOf(Stroke::CreateFromProcessedLine(kUuid, *ten, kAll));
  proto::ElementBundle second_bad = ten_levels;
  // Level 0 stays valid, so decoding has to get past it, and the log must name mesh 1.
  second_bad.mutable_element()->mutable_stroke()->mutable_lod(1)->set_ctm_blob("garbage");
  proto::ElementBundle last_coverage_bad = ten_levels;
  // The other nine levels and this level's own mesh pass, so the refusal is found only by going
  // through all ten with their coverage.
  last_coverage_bad.mutable_element()->mutable_stroke()->mutable_lod(9)->set_coverage(1.5f);
  const std::vector<float> below = {0.5f, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0};
  const std::vector<float> colors(12, 1.0f);
  const std::vector<float> uvs(6, 1.0f);
  proto::ElementBundle no_abgr = BundleWithBlob(SingleColorShader, RawBlob(below, {}, {}));
  no_abgr.mutable_element()->mutable_stroke()->clear_abgr();
  proto::ElementBundle no_type = BundleWithBlob(SingleColorShader, RawBlob(below, {}, {}));
  no_type.mutable_element()->mutable_stroke()->clear_shader_type();
  proto::ElementBundle bad_points = BundleWithBlob(SingleColorShader, RawBlob(below, {}, {}));
  // Adds an x with no other part of a point: three x values for two points.
  bad_points.mutable_element()->mutable_stroke()->add_x(3);
  testing::BlobBuilder no_vertices;
  // Announces three vertices and one triangle but goes straight to the indices, with no vertex
  // block.
  no_vertices.Header("RAW", 3, 1, 0, 0).Tag("INDX").U32(0).U32(1).U32(2);
  testing::BlobBuilder over_limit;
  // A header and nothing after it: the vertex count alone must bring the limit error, before the
  // absent data can bring a different one.
  over_limit.Header("MG2", kMaxStrokeVertices + 1, 1, 0, 0);
  const std::string over(over_limit.bytes().begin(), over_limit.bytes().end());
  const std::string cut(no_vertices.bytes().begin(), no_vertices.bytes().end());
  using C = Stroke::Check;
  struct Case {
    const char* name;
    proto::ElementBundle bundle;
    C check;
    std::vector<std::string> lines;
    // Lines after those that only the full build writes: it decodes the
    // input points, whose failure is logged and not obeyed.
    size_t points_lines = 0;
  };
  const std::string mesh0 = "couldn't deserialize mesh 0";
  const Case cases[] = {
      {"solid", BundleWithBlob(SingleColorShader, RawBlob(below, {}, {})), C::kDecodes, {}},
      {"ten coloured levels", ten_levels, C::kDecodes, {}},
      {"textured", BundleWithBlob(TexturedVertShader, RawBlob(below, colors, uvs, "a.png")),
       C::kDecodes, {}},
      {"bad blob", BundleWithBlob(SingleColorShader, "garbage"), C::kRefused,
       {"CTM_BAD_FORMAT", mesh0}},
      {"no vertices", BundleWithBlob(SingleColorShader, cut), C::kRefused,
       {"CTM_BAD_FORMAT", mesh0}},
      {"vertex coloured without colour map",
       BundleWithBlob(ColoredVertShader, RawBlob(below, {}, {})), C::kRefused,
       {"Vertex colored but missing Color attribute map", mesh0}},
      {"solid without abgr", no_abgr, C::kRefused,
       {"Solid color mesh missing abgr in proto", mesh0}},
      {"textured without UV map", BundleWithBlob(TexturedVertShader, RawBlob(below, colors, {})),
       C::kRefused, {"Textured but missing UV map", mesh0}},
      {"vertex out of range",
       BundleWithBlob(SingleColorShader, RawBlob({1.5f, 0, 0, 0, 0.5f, 0, 0.5f, 0.5f, 0}, {}, {})),
       C::kRefused, {"6142.50 not in [0, 4096.00)", mesh0}},
      {"coverage 0", BundleWithBlob(SingleColorShader, RawBlob(below, {}, {}), 0), C::kRefused,
       {"0.00 not in (0, 1]", mesh0}},
      {"second level bad", second_bad, C::kRefused,
       {"CTM_BAD_FORMAT", "couldn't deserialize mesh 1"}},
      {"last coverage over 1", last_coverage_bad, C::kRefused,
       {"1.50 not in (0, 1]", "couldn't deserialize mesh 9"}},
      {"too many vertices", BundleWithBlob(SingleColorShader, over), C::kRefused,
       {"CTM_LIMIT_VIOLATION", mesh0}},
      {"no shader type", no_type, C::kUnreadable,
       {"Expected a shader_type in proto -- not set. ",
        "could not deserialize shader type from stroke"}},
      // Points that do not decode never refuse: the check does not read them.
      {"bad input points", bad_points, C::kDecodes, {}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReportCapture capture;
    Stroke read;
    // Stands when reading fails; otherwise the built line, or the lack of one, decides between the
    // other two.
    C full = C::kUnreadable;
    if (Stroke::ReadFromProtoBundle(c.bundle, &read)) {
      full = read.CreateProcessedElement(ElementId(5)) != nullptr ? C::kDecodes : C::kRefused;
    }
    std::vector<std::string> full_lines = capture.TakeTexts();
    // The last `points_lines` lines come from decoding the points, which CheckProtoBundle does not
    // do. They are cut off so that both paths can be held to the same list.
    if (c.points_lines > 0) {
      ASSERT_GE(full_lines.size(), c.points_lines);
      EXPECT_EQ(full_lines.back(), "couldn't deserialize input points");
      full_lines.resize(full_lines.size() - c.points_lines);
    }
    EXPECT_EQ(full, c.check);
    EXPECT_EQ(full_lines, c.lines);
    EXPECT_EQ(Stroke::CheckProtoBundle(c.bundle), c.check);
    // The full build's lines were taken before the check ran, so these are the check's own.
    EXPECT_EQ(capture.TakeTexts(), c.lines);
  }
}

TEST(StrokeTest, BlobErrorsAreLoggedByName) {
  ReportCapture capture;
  Stroke read;
  ASSERT_TRUE(Stroke::ReadFromProtoBundle(BundleWithBlob(SingleColorShader, "OCTM"), &read));
  Mesh mesh;
  EXPECT_FALSE(read.GetMesh(0, &mesh));
  // One line only: GetMesh does not go through DecodeLevel, which adds the line naming the level.
  EXPECT_THAT(capture.TakeTexts(), ElementsAre("CTM_BAD_FORMAT"));
  EXPECT_TRUE(mesh.verts.empty());
}

TEST(StrokeTest, BadInputPointsLeaveTheElementWithoutThem) {
  const auto line = LineOf(SingleColorShader, Quad());
  proto::ElementBundle bundle = BundleOf(Stroke::CreateFromProcessedLine(kUuid, *line, kAll));
  // The mesh is left valid, so what follows shows the points alone: they are dropped whole,
  // including the two good ones, and the element is still built.
  bundle.mutable_element()->mutable_stroke()->add_x(3);
  ReportCapture capture;
  Stroke read;
  ASSERT_TRUE(Stroke::ReadFromProtoBundle(bundle, &read));
  const auto element = read.CreateProcessedElement(ElementId(5));
  ASSERT_NE(element, nullptr);
  EXPECT_TRUE(element->input_points.empty());
  EXPECT_EQ(capture.TakeTexts().back(), "couldn't deserialize input points");
}

TEST(StrokeTest, TextUrisExportATextBox) {
  struct Case {
    std::string uri;
    bool exported;
  };
  // The prefix must be complete and open the URI. "text:" with nothing after it counts, while
  // "xtext:hello" holds the prefix one character too late.
  const Case cases[] = {{"text:hello", true}, {"text:", true}, {"xtext:hello", false},
                        {"text", false}, {"", false}};
  const glm::mat4 m = glm::scale(glm::mat4(1.0f), glm::vec3(2, 2, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    const auto line = LineOf(TexturedVertShader, Quad(c.uri));
    const proto::ElementBundle bundle = BundleOf(Stroke::CreateFromProcessedLine(kUuid, *line, kAll));
    proto::TextBox box;
    EXPECT_EQ(ExportTextBox(bundle, m, &box), c.exported);
    if (c.exported) {
      EXPECT_EQ(box.text(), c.uri);
      // The packed quad spans the whole coordinate square, doubled by m.
      EXPECT_FLOAT_EQ(box.bounds().xlow(), 0);
      EXPECT_FLOAT_EQ(box.bounds().xhigh(), 2 * 4095);
      EXPECT_FLOAT_EQ(box.bounds().yhigh(), 2 * 4095);
    }
  }
  // A solid kind writes no UV map and therefore no URI, so the texture given to the mesh does not
  // reach the export.
  const auto solid = LineOf(SingleColorShader, Quad("text:x"));
  proto::TextBox box;
  EXPECT_FALSE(ExportTextBox(BundleOf(Stroke::CreateFromProcessedLine(kUuid, *solid, kAll)), m, &box));
}

TEST(StrokeTest, OutlineExportMapsTheUncompressedPoints) {
  proto::ElementBundle bundle;
  proto::StrokeOutline outline;
  // A bundle without uncompressed points returns false before `outline` is touched, so the same
  // object can be used again below.
  EXPECT_FALSE(ExportStrokeOutline(bundle, glm::mat4(1.0f), &outline));
  auto* stroke = bundle.mutable_uncompressed_element()->mutable_uncompressed_stroke();
  stroke->set_rgba(0x11223344u);
  proto::Point* p = stroke->add_point();
  p->set_x(1);
  p->set_y(2);
  // The point (1, 2) moved by (10, 20) gives 11 and 22.
  ASSERT_TRUE(ExportStrokeOutline(bundle, glm::translate(glm::mat4(1.0f), glm::vec3(10, 20, 0)),
                                  &outline));
  EXPECT_THAT(std::vector<float>(outline.x().begin(), outline.x().end()), ElementsAre(11));
  EXPECT_THAT(std::vector<float>(outline.y().begin(), outline.y().end()), ElementsAre(22));
  EXPECT_EQ(outline.rgba(), 0x11223344u);
}

TEST(StrokeTest, ElementMatrixFollowsTheLargestCoverage) {
  ProcessedLine line{ElementId(5)};
  Mesh a = Quad();
  Mesh b = Quad();
  b.object_matrix = glm::mat4(1.0f);
  line.AddLOD(a, SingleColorShader, 0.5f);
  const glm::mat4 first = line.matrix;
  line.AddLOD(b, SingleColorShader, 0.5f);  // not larger: stays
  EXPECT_EQ(line.matrix, first);
  line.AddLOD(b, SingleColorShader, 0.75f);
  // Index 2 is the level with coverage 0.75, larger than both before it. The expected matrix is
  // the one its stored mesh has, not the identity given in `b`.
  EXPECT_EQ(line.matrix, line.meshes[2]->object_matrix);
  EXPECT_NE(line.matrix, first);
}

}  // namespace
}  // namespace quillora

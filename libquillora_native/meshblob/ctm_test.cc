/*
 * Tests CtmContext by saving small generated meshes, reading the blobs field by field and loading
 * them back. Save turns a MeshData and SaveOptions into a blob; Load reads a blob through the
 * callbacks and again in place, and expects both results to agree. Malformed input comes from
 * patching a good blob or from composing one with BlobBuilder. Load shares one static context
 * between calls, so it has to stay on a single thread; the threaded test calls just Save.
 */
#include "meshblob/ctm.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "meshblob/testing/blob_pieces.h"
#include "meshblob/testing/same_load.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using testing::BlobBuilder;
using testing::BlobWalker;

// The values are positional and so depend on the field order of CtmLimits. Under them the tests
// expect 28000 vertices, one UV map, one attribute map and a 1024-byte UV file name to pass, and
// normals or a file comment to be refused.
constexpr CtmLimits kStrokeLimits{10000000, 28000, 28000, 1, 1, 1024, false, false, true, true};

// Flat arrays with 3 floats per vertex for positions and normals, 2 for uv, 4 for colors, and 3
// indices per triangle. Save passes on uv, colors and normals when the matching SaveOptions flag
// is set, so a flagged array must be filled to the vertex count.
struct MeshData {
  std::vector<float> vertices;
  std::vector<uint32_t> indices;
  std::vector<float> normals;
  std::vector<float> uv;
  std::vector<float> colors;
  std::string uv_file = "texture.png";
  std::string comment;
};

MeshData Triangle() {
  MeshData m;
  m.vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  m.indices = {0, 1, 2};
  return m;
}

// A strip of `n` vertices in the unit square with colours and texture
// coordinates.
MeshData Strip(uint32_t n) {
  MeshData m;
  for (uint32_t i = 0; i < n; ++i) {
    // The integer division puts vertices in pairs that share x and differ in y. Strip(4) has x =
    // 0, 0, 0.25, 0.25 and y = 0, 1, 0, 1, so no two vertices coincide.
    const float x = static_cast<float>(i / 2) / static_cast<float>(n);
    const float y = static_cast<float>(i % 2);
    m.vertices.insert(m.vertices.end(), {x, y, 0});
    m.uv.insert(m.uv.end(), {x, 1 - y});
    m.colors.insert(m.colors.end(), {x, 0.5f, y, 1});
  }
  // Gives n - 2 triangles over a sliding window: Strip(4) has (0,1,2) and (1,2,3). Writing i + 2 <
  // n rather than i < n - 2 keeps the unsigned bound from wrapping for n below 2.
  for (uint32_t i = 0; i + 2 < n; ++i) m.indices.insert(m.indices.end(), {i, i + 1, i + 2});
  return m;
}

struct SaveOptions {
  uint32_t method = CTM_METHOD_MG2;
  uint32_t packing = CTM_PACKING_ZLIB;
  uint32_t level = 4;
  float precision = 1.0f / 4096;
  bool uv = false;
  bool colors = false;
  bool normals = false;
};

// The blob, or empty with the save's error in *error.
std::vector<uint8_t> Save(const MeshData& m, const SaveOptions& o, uint32_t* error = nullptr) {
  CtmContext ctx(CTM_EXPORT);
  ctx.SetMethod(o.method);
  ctx.SetPacking(o.packing);
  ctx.SetCompressionLevel(o.level);
  ctx.SetVertexPrecision(o.precision);
  ctx.SetFileComment(m.comment);
  ctx.DefineMesh(m.vertices.data(), static_cast<uint32_t>(m.vertices.size() / 3), m.indices.data(),
                 static_cast<uint32_t>(m.indices.size() / 3), o.normals ? m.normals.data() : nullptr);
  if (o.uv) ctx.AddUVMap(m.uv.data(), "UV", m.uv_file);
  if (o.colors) ctx.AddAttribMap(m.colors.data(), "Color");
  std::vector<uint8_t> blob;
  ctx.Save(&CtmAppendToBuffer, &blob);
  const uint32_t e = ctx.TakeError();
  if (error != nullptr) *error = e;
  // An empty blob is the callers' sign of failure, so whatever the callback had appended before
  // the error is dropped.
  if (e != CTM_NONE) blob.clear();
  return blob;
}

// Loads through the callbacks into `ctx` and, to hold the two readers to the
// same results, in place into one context kept across loads.
uint32_t Load(const std::vector<uint8_t>& blob, const CtmLimits& limits, CtmContext* ctx) {
  ctx->SetLimits(limits);
  CtmBufferSource source{blob.data(), blob.size()};
  ctx->Load(&CtmReadFromBuffer, &source, &CtmBufferRemaining);
  // Created at the first load and used by every later one. Reset comes before each load, so
  // anything left over from an earlier blob would show as a difference from the caller's context.
  static CtmContext* in_place = new CtmContext(CTM_IMPORT);
  in_place->Reset();
  in_place->SetLimits(limits);
  in_place->Load(blob.data(), blob.size());
  uint32_t error = CTM_NONE;
  EXPECT_TRUE(testing::SameLoads(ctx, in_place, &error));
  return error;
}

uint32_t LoadError(const std::vector<uint8_t>& blob, const CtmLimits& limits = kStrokeLimits) {
  CtmContext ctx(CTM_IMPORT);
  return Load(blob, limits, &ctx);
}

TEST(CtmMeshBlob, TriangleAtPrecision4096IsLaidOutAsSpecified) {
  SaveOptions o;
  const std::vector<uint8_t> blob = Save(Triangle(), o);
  ASSERT_FALSE(blob.empty());
  BlobWalker w(blob);
  EXPECT_EQ(w.Tag(), "OCTM");
  EXPECT_EQ(w.U32(), 5u);
  // The length is given because the tag's fourth byte is zero; a plain literal would end before it
  // and compare as three characters.
  EXPECT_EQ(w.Tag(), std::string("MG2\0", 4));
  EXPECT_EQ(w.U32(), 3u);  // vertices
  EXPECT_EQ(w.U32(), 1u);  // triangles
  EXPECT_EQ(w.U32(), 0u);  // UV maps
  EXPECT_EQ(w.U32(), 0u);  // attribute maps
  EXPECT_EQ(w.U32(), 0u);  // flags
  EXPECT_EQ(w.Str(), "");
  EXPECT_EQ(w.Tag(), "MG2H");
  // The bits of 1/4096, the vertex precision: exponent field 115 less the bias of 127 is -12. The
  // next word is 1/256 in the same way, with exponent field 119.
  EXPECT_EQ(w.U32(), 0x39800000u);
  EXPECT_EQ(w.U32(), 0x3B800000u);
  // The lower corner of the mesh's bounds, then the upper one.
  for (float expected : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f}) EXPECT_EQ(w.F32(), expected);
  // Grid divisions for x, y and z. The triangle is flat in z, so that axis gets a single division.
  EXPECT_EQ(w.U32(), 4u);
  EXPECT_EQ(w.U32(), 4u);
  EXPECT_EQ(w.U32(), 1u);
  EXPECT_EQ(w.Tag(), "VERT");
  // All x values, then all y, then all z, as steps of 1/4096 from the corner of the vertex's grid
  // cell. With 4 divisions, x = 1 falls in the last cell, which starts at 0.75, and 0.25 * 4096 =
  // 1024.
  EXPECT_THAT(w.PackedByComponent(3, 3), ElementsAre(0, 1024, 0, 0, 0, 1024, 0, 0, 0));
  EXPECT_EQ(w.Tag(), "GIDX");
  // Grid cells as differences. The vertices lie in cell 0, cell 3 and, at the fourth row of y,
  // cell 3 * 4 = 12, which is coded as 12 - 3 = 9.
  EXPECT_THAT(w.PackedByComponent(3, 1), ElementsAre(0, 3, 9));
  EXPECT_EQ(w.Tag(), "INDX");
  EXPECT_THAT(w.PackedByComponent(1, 3), ElementsAre(0, 1, 2));
  EXPECT_TRUE(w.AtEnd());

  CtmContext ctx(CTM_IMPORT);
  ASSERT_EQ(Load(blob, kStrokeLimits, &ctx), CTM_NONE);
  const float* v = ctx.GetFloatArray(CTM_VERTICES);
  // Exact comparison works here because 0.75 + 1024/4096 is 1 with no rounding, and the cells 0,
  // 3, 12 already ascend, so the vertices keep their order.
  EXPECT_EQ(std::vector<float>(v, v + 9), Triangle().vertices);
  const uint32_t* idx = ctx.GetIntegerArray(CTM_INDICES);
  EXPECT_THAT(std::vector<uint32_t>(idx, idx + 3), ElementsAre(0, 1, 2));
}

TEST(CtmMeshBlob, MapsCarryTheirNamesAndPrecisions) {
  SaveOptions o;
  o.uv = o.colors = true;
  o.precision = 1.0f / 2048;
  const std::vector<uint8_t> blob = Save(Strip(4), o);
  BlobWalker w(blob);
  // Steps over the magic, version, method tag, vertex count and triangle count, which leaves the
  // two map counts next.
  w.Tag(), w.U32(), w.Tag(), w.U32(), w.U32();
  EXPECT_EQ(w.U32(), 1u);
  EXPECT_EQ(w.U32(), 1u);
  w.U32(), w.Str(), w.Tag();
  // The bits of 1/2048, the precision set above.
  EXPECT_EQ(w.U32(), 0x3A000000u);
  w.U32();
  // Six bounds and three divisions. All are four bytes wide, so U32 can step over the floats too.
  for (int i = 0; i < 9; ++i) w.U32();
  // The sizes passed must match the arrays for the walker to stay in step: 4 vertices by 3, 4
  // cells by 1, and 2 triangles by 3.
  w.Tag(), w.PackedPlanes(4, 3), w.Tag(), w.PackedPlanes(4, 1), w.Tag(), w.PackedPlanes(2, 3);
  EXPECT_EQ(w.Tag(), "TEXC");
  EXPECT_EQ(w.Str(), "UV");
  EXPECT_EQ(w.Str(), "texture.png");
  // The UV map has its own precision, 1/4096, which did not follow the vertex precision to 1/2048.
  // The attribute map's below is 1/256.
  EXPECT_EQ(w.U32(), 0x39800000u);
  w.PackedPlanes(4, 2);
  EXPECT_EQ(w.Tag(), "ATTR");
  EXPECT_EQ(w.Str(), "Color");
  EXPECT_EQ(w.U32(), 0x3B800000u);
  w.PackedPlanes(4, 4);
  EXPECT_TRUE(w.AtEnd());
}

// Checks that the next packed array of n x c values holds what compress2
// makes of its planes.
void ExpectCompress2OfPlanes(const std::vector<uint8_t>& blob, BlobWalker* w, uint32_t n,
                             uint32_t c, int level) {
  // PackedPlanes moves the walker past the array, so the start is noted first and the end is read
  // from the walker afterwards.
  const size_t at = w->position();
  const std::vector<uint8_t> planes = w->PackedPlanes(n, c);
  // Nine bytes come before the compressed data: the four-byte packed size and five property bytes.
  const std::vector<uint8_t> packed(blob.begin() + at + 9, blob.begin() + w->position());
  // compress2 takes the buffer's capacity in size and replaces it with the length written, hence
  // the resize before the comparison. compressBound gives a capacity that is enough for any input
  // of this length.
  uLongf size = compressBound(static_cast<uLong>(planes.size()));
  std::vector<uint8_t> want(size);
  ASSERT_EQ(compress2(want.data(), &size, planes.data(), static_cast<uLong>(planes.size()), level),
            Z_OK);
  want.resize(size);
  EXPECT_EQ(packed, want);
}

// Saves of large and small meshes one after the other on a thread, whose
// packing keeps its stream and buffers: every array is compress2's bytes.
TEST(CtmMeshBlob, ZlibPackedArraysAreCompress2OfTheirPlanes) {
  // Level 4 comes back after 9, and sizes jump up and down, so a stream or buffer that carried a
  // level, a length or old bytes over from the previous save would change the output. Level 0
  // stores without compressing.
  for (uint32_t level : {4u, 9u, 4u, 0u}) {
    for (uint32_t n : {3000u, 4u, 300u, 3u, 20000u, 40u}) {
      SCOPED_TRACE(::testing::PrintToString(std::vector<uint32_t>{level, n}));
      SaveOptions o;
      o.level = level;
      o.uv = o.colors = true;
      const std::vector<uint8_t> blob = Save(Strip(n), o);
      ASSERT_FALSE(blob.empty());
      BlobWalker w(blob);
      // The eight fixed header words, from the magic to the flags. The comment, the body tag, two
      // precisions and the nine grid words follow.
      for (int i = 0; i < 8; ++i) w.U32();
      w.Str(), w.Tag(), w.U32(), w.U32();
      for (int i = 0; i < 9; ++i) w.U32();
      const int l = static_cast<int>(level);
      EXPECT_EQ(w.Tag(), "VERT");
      ExpectCompress2OfPlanes(blob, &w, n, 3, l);
      EXPECT_EQ(w.Tag(), "GIDX");
      ExpectCompress2OfPlanes(blob, &w, n, 1, l);
      EXPECT_EQ(w.Tag(), "INDX");
      // Strip(n) has n - 2 triangles, so this array is shorter than the others.
      ExpectCompress2OfPlanes(blob, &w, n - 2, 3, l);
      EXPECT_EQ(w.Tag(), "TEXC");
      w.Str(), w.Str(), w.U32();
      ExpectCompress2OfPlanes(blob, &w, n, 2, l);
      EXPECT_EQ(w.Tag(), "ATTR");
      w.Str(), w.U32();
      ExpectCompress2OfPlanes(blob, &w, n, 4, l);
      EXPECT_TRUE(w.AtEnd());
    }
  }
}

// Saves on several threads at once, of meshes large and small in orders of
// their own, each give the blob a save on this thread gives.
TEST(CtmMeshBlob, SavesOnThreadsAtOnceGiveTheSameBlobs) {
  const std::vector<uint32_t> sizes = {5, 3000, 40, 20000, 3, 300};
  SaveOptions o;
  o.uv = o.colors = true;
  std::vector<std::vector<uint8_t>> want;
  for (uint32_t n : sizes) {
    want.push_back(Save(Strip(n), o));
    ASSERT_FALSE(want.back().empty());
  }
  // The threads count mismatches here, and the one check is made on the test's own thread after
  // the joins.
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (size_t t = 0; t < 3; ++t) {
    // t is captured by value because the loop changes it while threads run. The rest is captured
    // by reference, which holds because the threads are joined before those objects go out of
    // scope.
    threads.emplace_back([&, t] {
      for (size_t i = 0; i < 2 * sizes.size(); ++i) {
        // Threads start at positions 0, 2 and 4 of the list and go round it twice, so they tend to
        // be at work on different sizes at the same moment.
        const size_t j = (i + 2 * t) % sizes.size();
        if (Save(Strip(sizes[j]), o) != want[j]) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Meshes saved from inside a write callback on the same thread, one at each
// call, while the outer save's packed bytes wait to be written.
MeshData NestedMesh(int call) { return Strip(7 + call % 5 * 300); }

// The user data of WriteAndNest. nested_wants needs its five entries before the outer save starts,
// since the callback indexes it from the first call on. NestedMesh gives 7, 307, 607, 907 and 1207
// vertices for them.
struct NestingWriter {
  std::vector<std::vector<uint8_t>> nested_wants;  // by call % 5
  std::vector<uint8_t> blob;
  int calls = 0;
  int nested_wrong = 0;
};

// Runs a complete save before it touches data. If the inner save reused the memory that the outer
// save's pending bytes lie in, the bytes appended afterwards would be wrong and the outer blob
// would differ.
size_t WriteAndNest(const void* data, size_t count, void* user) {
  auto* writer = static_cast<NestingWriter*>(user);
  SaveOptions o;
  o.colors = true;
  if (Save(NestedMesh(writer->calls), o) != writer->nested_wants[writer->calls % 5]) {
    ++writer->nested_wrong;
  }
  ++writer->calls;
  return CtmAppendToBuffer(data, count, &writer->blob);
}

TEST(CtmMeshBlob, SaveFromInsideAWriteCallbackOnTheSameThread) {
  for (uint32_t packing : {CTM_PACKING_ZLIB, CTM_PACKING_LZMA}) {
    SCOPED_TRACE(packing);
    const MeshData m = Strip(500);
    SaveOptions o;
    o.packing = packing;
    o.uv = o.colors = true;
    const std::vector<uint8_t> want = Save(m, o);
    ASSERT_FALSE(want.empty());
    NestingWriter writer;
    for (int i = 0; i < 5; ++i) {
      // These options must match the ones in WriteAndNest, or every nested comparison fails. They
      // keep the default zlib packing, so in the LZMA round the inner and outer saves pack
      // differently.
      SaveOptions nested;
      nested.colors = true;
      writer.nested_wants.push_back(Save(NestedMesh(i), nested));
    }
    // Repeats the calls of Save by hand because Save is tied to CtmAppendToBuffer. The settings
    // must stay equal to those in o for the final comparison with want to hold.
    CtmContext ctx(CTM_EXPORT);
    ctx.SetMethod(o.method);
    ctx.SetPacking(o.packing);
    ctx.SetCompressionLevel(o.level);
    ctx.SetVertexPrecision(o.precision);
    // Strip(500) has 500 vertices and 498 triangles.
    ctx.DefineMesh(m.vertices.data(), 500, m.indices.data(), 498, nullptr);
    ctx.AddUVMap(m.uv.data(), "UV", m.uv_file);
    ctx.AddAttribMap(m.colors.data(), "Color");
    ctx.Save(&WriteAndNest, &writer);
    ASSERT_EQ(ctx.TakeError(), uint32_t{CTM_NONE});
    // Makes sure that the callback ran often enough to matter: with more than 20 calls, each of
    // the five nested meshes was saved at least four times.
    EXPECT_GT(writer.calls, 20);
    EXPECT_EQ(writer.nested_wrong, 0);
    EXPECT_EQ(writer.blob, want);
  }
}

// Loaded triangles as vertex coordinates, so that reordered vertices compare.
std::vector<std::vector<float>> Corners(const float* v, const uint32_t* idx, size_t tris,
                                        const float* map, int c) {
  std::vector<std::vector<float>> out;
  for (size_t i = 0; i < tris * 3; ++i) {
    // A corner is its vertex's x, y, z followed by that vertex's c map values. With uv, index 2
    // takes floats 6 to 8 of v and 4 to 5 of map.
    std::vector<float> corner(v + idx[i] * 3, v + idx[i] * 3 + 3);
    if (map != nullptr) corner.insert(corner.end(), map + idx[i] * c, map + idx[i] * c + c);
    out.push_back(corner);
  }
  return out;
}

TEST(CtmMeshBlob, EveryMethodAndPackingRoundTrips) {
  const MeshData m = Strip(40);
  // WriteRawBody uses neither packing nor level, so those two loops vary the packed bodies of MG1
  // and MG2.
  for (uint32_t method : {CTM_METHOD_RAW, CTM_METHOD_MG1, CTM_METHOD_MG2}) {
    for (uint32_t packing : {CTM_PACKING_ZLIB, CTM_PACKING_LZMA}) {
      for (uint32_t level : {0u, 4u, 9u}) {
        SCOPED_TRACE(::testing::PrintToString(std::vector<uint32_t>{method, packing, level}));
        SaveOptions o;
        o.method = method;
        o.packing = packing;
        o.level = level;
        o.uv = o.colors = true;
        const std::vector<uint8_t> blob = Save(m, o);
        ASSERT_FALSE(blob.empty());
        CtmContext ctx(CTM_IMPORT);
        ASSERT_EQ(Load(blob, kStrokeLimits, &ctx), CTM_NONE);
        // The counts are asserted, not just expected, because Corners below reads 38 triangles
        // from the loaded arrays whatever their real size.
        ASSERT_EQ(ctx.GetInteger(CTM_VERTEX_COUNT), 40u);
        ASSERT_EQ(ctx.GetInteger(CTM_TRIANGLE_COUNT), 38u);
        EXPECT_EQ(ctx.GetInteger(CTM_COMPRESSION_METHOD), method);
        const uint32_t uv = ctx.GetNamedUVMap("UV");
        const uint32_t color = ctx.GetNamedAttribMap("Color");
        ASSERT_EQ(uv, uint32_t{CTM_UV_MAP_1});
        ASSERT_EQ(color, uint32_t{CTM_ATTRIB_MAP_1});
        EXPECT_EQ(*ctx.GetUVMapString(uv, CTM_FILE_NAME), "texture.png");
        const auto got_uv = Corners(ctx.GetFloatArray(CTM_VERTICES), ctx.GetIntegerArray(CTM_INDICES),
                                    38, ctx.GetFloatArray(uv), 2);
        const auto want_uv = Corners(m.vertices.data(), m.indices.data(), 38, m.uv.data(), 2);
        const auto got_color = Corners(ctx.GetFloatArray(CTM_VERTICES),
                                       ctx.GetIntegerArray(CTM_INDICES), 38,
                                       ctx.GetFloatArray(color), 4);
        const auto want_color = Corners(m.vertices.data(), m.indices.data(), 38, m.colors.data(), 4);
        // MG2 renumbers and reorders triangles: compare the sets of corners,
        // within the precisions for MG2 and exactly otherwise.
        auto sorted = [](std::vector<std::vector<float>> c) {
          std::sort(c.begin(), c.end());
          return c;
        };
        // 1/512 is half of the 1/256 step used for attribute values, the coarsest precision in
        // these blobs. Zero asks for exact equality, which RAW and MG1 can meet because they store
        // the float bits unrounded.
        const float tolerance = method == CTM_METHOD_MG2 ? 1.0f / 512 : 0.0f;
        // Each list is sorted on its own, position first and map values after, so that entry i is
        // expected to be the same corner in both.
        const auto a = sorted(got_uv), b = sorted(want_uv);
        const auto ac = sorted(got_color), bc = sorted(want_color);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i) {
          for (size_t j = 0; j < a[i].size(); ++j) EXPECT_NEAR(a[i][j], b[i][j], tolerance);
          for (size_t j = 0; j < ac[i].size(); ++j) EXPECT_NEAR(ac[i][j], bc[i][j], tolerance);
        }
      }
    }
  }
}

TEST(CtmMeshBlob, CoincidentVerticesGetFourDivisionsAndLoadBack) {
  MeshData m;
  m.vertices = {0.25f, 0.5f, 0, 0.25f, 0.5f, 0, 0.25f, 0.5f, 0};
  m.indices = {0, 1, 2};
  const std::vector<uint8_t> blob = Save(m, SaveOptions());
  BlobWalker w(blob);
  for (int i = 0; i < 8; ++i) w.U32();
  w.Str(), w.Tag(), w.U32(), w.U32();
  for (int i = 0; i < 6; ++i) w.F32();
  // With no extent on any axis, all three get 4 divisions, whereas the flat z of an otherwise
  // extended triangle gets 1.
  EXPECT_EQ(w.U32(), 4u);
  EXPECT_EQ(w.U32(), 4u);
  EXPECT_EQ(w.U32(), 4u);
  CtmContext ctx(CTM_IMPORT);
  ASSERT_EQ(Load(blob, kStrokeLimits, &ctx), CTM_NONE);
  const float* v = ctx.GetFloatArray(CTM_VERTICES);
  // Every vertex equals the lower bound, so the stored offsets are zero and the values come back
  // without rounding.
  EXPECT_EQ(std::vector<float>(v, v + 9), m.vertices);
}

// A triangle blob with the given vertex count (all vertices distinct).
std::vector<uint8_t> BlobWithVertices(uint32_t n) {
  MeshData m;
  for (uint32_t i = 0; i < n; ++i) {
    // Lays the vertices on a lattice 200 wide with steps of 1/200, well above the 1/4096
    // precision. Vertex 28000 lands at x = 0, y = 140/200 = 0.7.
    m.vertices.insert(m.vertices.end(), {static_cast<float>(i % 200) / 200,
                                         static_cast<float>(i / 200) / 200, 0});
  }
  // A single triangle however many vertices there are, so the vertex count is what changes between
  // the blobs.
  m.indices = {0, 1, 2};
  return Save(m, SaveOptions());
}

std::vector<uint8_t> RawWith(bool normals, const std::string& comment, const std::string& uv_file) {
  MeshData m = Strip(4);
  // Three zeros for each of the 4 vertices. They reach the blob when normals is true, as Save
  // passes a null pointer otherwise.
  m.normals.assign(12, 0.0f);
  m.comment = comment;
  m.uv_file = uv_file;
  SaveOptions o;
  o.method = CTM_METHOD_RAW;
  o.normals = normals;
  // An empty name leaves the UV map out altogether, so those cases test the normals and the
  // comment without a map.
  o.uv = !uv_file.empty();
  return Save(m, o);
}

TEST(CtmMeshBlob, StrokeLimitsBoundWhatALoadAccepts) {
  struct Case {
    const char* name;
    std::vector<uint8_t> blob;
    uint32_t error;
  };
  // Vertex counts and file name lengths come in pairs, the last accepted value and the first
  // refused one, which pins both limits as inclusive.
  const Case cases[] = {
      {"28000 vertices", BlobWithVertices(28000), CTM_NONE},
      {"28001 vertices", BlobWithVertices(28001), CTM_LIMIT_VIOLATION},
      {"normals", RawWith(true, "", ""), CTM_LIMIT_VIOLATION},
      {"empty comment", RawWith(false, "", ""), CTM_NONE},
      {"one-byte comment", RawWith(false, "c", ""), CTM_LIMIT_VIOLATION},
      {"1024-byte UV file name", RawWith(false, "", std::string(1024, 'f')), CTM_NONE},
      {"1025-byte UV file name", RawWith(false, "", std::string(1025, 'f')), CTM_LIMIT_VIOLATION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.blob.empty());
    EXPECT_EQ(LoadError(c.blob), c.error);
  }
  // Without limits the same blobs load.
  EXPECT_EQ(LoadError(RawWith(true, "c", std::string(1025, 'f')), CtmLimits()), CTM_NONE);
}

// Works on its own copy, so one good blob can serve many cases. The length is passed separately to
// let zero bytes be written, and at + n must lie within the blob.
std::vector<uint8_t> Patched(std::vector<uint8_t> blob, size_t at, const char* bytes, size_t n) {
  std::memcpy(&blob[at], bytes, n);
  return blob;
}

TEST(CtmMeshBlob, MalformedBlobsFailWithTheirCode) {
  const std::vector<uint8_t> good = Save(Triangle(), SaveOptions());
  std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
  // The first packed array claims more bytes than the blob has left.
  // Header 36 bytes, "MG2H" 4, precisions 8, grid 36, "VERT" 4.
  const size_t vert_p = 36 + 4 + 8 + 36 + 4;
  std::vector<uint8_t> oversized = good;
  // Little-endian 0x7fffffff, about 2 GiB, written over the packed size of the vertex array.
  const char huge[4] = {'\xff', '\xff', '\xff', '\x7f'};
  std::memcpy(&oversized[vert_p], huge, 4);
  // An index equal to the vertex count, in plain values.
  const std::vector<uint8_t> bad_index =
      BlobBuilder().Header("RAW", 3, 1, 0, 0).Tag("INDX").U32(0).U32(1).U32(3).Tag("VERT")
          .F32(0).F32(0).F32(0).F32(1).F32(0).F32(0).F32(0).F32(1).F32(0).bytes();
  // The coded triangle 0,1,3 decodes to (0,1,3): its third value is added to the first index, 0,
  // and so reaches the vertex count of 3.
  const std::vector<uint8_t> bad_mg2_index =
      BlobBuilder().Header("MG2", 3, 1, 0, 0).Tag("MG2H").F32(1.0f / 4096).F32(1.0f / 256)
          .F32(0).F32(0).F32(0).F32(1).F32(1).F32(0).U32(4).U32(4).U32(1)
          .Tag("VERT").Packed({0, 0, 0, 1024, 0, 0, 0, 1024, 0}, 3)
          .Tag("GIDX").Packed({0, 3, 9}, 1)
          .Tag("INDX").Packed({0, 1, 3}, 3).bytes();
  // Grid cells packed for 4 and for 2 vertices of 3.
  const auto with_cells = [](const std::vector<uint32_t>& cells) {
    return BlobBuilder().Header("MG2", 3, 1, 0, 0).Tag("MG2H").F32(1.0f / 4096).F32(1.0f / 256)
        .F32(0).F32(0).F32(0).F32(1).F32(1).F32(0).U32(4).U32(4).U32(1)
        .Tag("VERT").Packed({0, 0, 0, 1024, 0, 0, 0, 1024, 0}, 3)
        .Tag("GIDX").Packed(cells, 1)
        .Tag("INDX").Packed({0, 1, 1}, 3).bytes();
  };
  // The right number of cells has to load. That ties the failures of the longer and shorter lists
  // below to their length alone.
  ASSERT_EQ(LoadError(with_cells({0, 3, 9})), CTM_NONE);
  const std::vector<uint8_t> zero_precision =
      BlobBuilder().Header("MG2", 3, 1, 0, 0).Tag("MG2H").F32(0).F32(1.0f / 256).bytes();
  // The divisions are 4, 0 and 1, so one zero among valid values has to be enough for a refusal.
  const std::vector<uint8_t> zero_division =
      BlobBuilder().Header("MG2", 3, 1, 0, 0).Tag("MG2H").F32(1.0f / 4096).F32(1.0f / 256)
          .F32(0).F32(0).F32(0).F32(1).F32(1).F32(0).U32(4).U32(0).U32(1).bytes();
  // Claims 4 packed bytes and supplies 12 zero bytes, enough for the 5 property bytes and the 4 of
  // data. The size therefore fits the blob, and it is the unpacking that has to fail.
  const std::vector<uint8_t> not_packed =
      BlobBuilder().Header("MG1", 3, 1, 0, 0).Tag("INDX").U32(4).U32(0).U32(0).U32(0)
          .bytes();
  struct Case {
    const char* name;
    std::vector<uint8_t> blob;
    uint32_t error;
  };
  // The offsets follow the header's four-byte words: magic 0, version 4, method 8, vertices 12,
  // triangles 16, UV maps 20, attribute maps 24, and the body tag at 36. Numbers are little-endian
  // and small here, so patching the lowest byte sets the whole value.
  const Case cases[] = {
      {"magic", Patched(good, 0, "ACTM", 4), CTM_BAD_FORMAT},
      {"version 4", Patched(good, 4, "\x04", 1), CTM_UNSUPPORTED_FORMAT_VERSION},
      {"method tag", Patched(good, 8, "MG3", 4), CTM_BAD_FORMAT},
      {"no vertices", Patched(good, 12, "\0", 1), CTM_BAD_FORMAT},
      {"no triangles", Patched(good, 16, "\0", 1), CTM_BAD_FORMAT},
      {"two UV maps", Patched(good, 20, "\x02", 1), CTM_LIMIT_VIOLATION},
      {"two attribute maps", Patched(good, 24, "\x02", 1), CTM_LIMIT_VIOLATION},
      {"body tag", Patched(good, 36, "MG1H", 4), CTM_BAD_FORMAT},
      {"truncated", truncated, CTM_BAD_FORMAT},
      {"empty", {}, CTM_BAD_FORMAT},
      {"packed size beyond the blob", oversized, CTM_BAD_FORMAT},
      {"index equal to the vertex count", bad_index, CTM_INVALID_MESH},
      {"MG2 index equal to the vertex count", bad_mg2_index, CTM_INVALID_MESH},
      {"zero precision", zero_precision, CTM_BAD_FORMAT},
      {"zero division", zero_division, CTM_BAD_FORMAT},
      {"unpackable array", not_packed, CTM_LZMA_ERROR},
      {"array longer than its count", with_cells({0, 3, 9, 0}), CTM_LZMA_ERROR},
      {"array shorter than its count", with_cells({0, 3}), CTM_LZMA_ERROR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CtmContext ctx(CTM_IMPORT);
    EXPECT_EQ(Load(c.blob, kStrokeLimits, &ctx), c.error);
    // A failed load must expose nothing of the mesh, even when the error came after the vertices
    // had been read.
    EXPECT_EQ(ctx.GetFloatArray(CTM_VERTICES), nullptr);
    EXPECT_EQ(ctx.GetInteger(CTM_VERTEX_COUNT), 0u);
  }
}

// In place, a packed array is not copied, but its size is held to the
// allocation limit as if it were.
TEST(CtmMeshBlob, PackedArrayOverTheAllocationLimitIsOutOfMemory) {
  SaveOptions o;
  o.method = CTM_METHOD_MG2;
  o.packing = CTM_PACKING_ZLIB;
  // Level 0 stores the data, so the packed array is larger than the 36 bytes of its planes and
  // becomes the largest one in the blob.
  o.level = 0;
  const std::vector<uint8_t> stored = Save(Triangle(), o);
  testing::BlobWalker w(stored);
  for (int i = 0; i < 8; ++i) w.U32();
  w.Str(), w.Tag();
  // Two precisions, six bounds and three divisions.
  for (int i = 0; i < 11; ++i) w.U32();
  ASSERT_EQ(w.Tag(), "VERT");
  const uint32_t packed = w.U32();
  // Stored, the vertices' packed bytes outgrow every other array (their
  // planes are 36 bytes).
  ASSERT_GT(packed, 36u);
  CtmLimits limits = kStrokeLimits;
  // The limit is inclusive: a size equal to it loads, and one byte less is refused.
  limits.bytes_per_allocation = packed;
  EXPECT_EQ(LoadError(stored, limits), CTM_NONE);
  limits.bytes_per_allocation = packed - 1;
  EXPECT_EQ(LoadError(stored, limits), CTM_OUT_OF_MEMORY);
}

TEST(CtmMeshBlob, ResetContextIsLikeANewOne) {
  SaveOptions o;
  o.uv = o.colors = true;
  o.method = CTM_METHOD_MG2;
  const std::vector<uint8_t> blob = Save(Strip(40), o);
  CtmContext kept(CTM_IMPORT);
  kept.SetLimits(kStrokeLimits);
  kept.Load(blob.data(), blob.size());
  ASSERT_EQ(kept.GetInteger(CTM_COMPRESSION_METHOD), uint32_t{CTM_METHOD_MG2});
  // The result is not used. Any error the call records has to be gone after Reset, as the
  // comparison below expects CTM_NONE.
  kept.GetInteger(0);
  kept.Reset();
  CtmContext fresh(CTM_IMPORT);
  // Starts at a value other than the expected one, so the check after SameLoads shows that it was
  // written.
  uint32_t error = CTM_INTERNAL_ERROR;
  EXPECT_TRUE(testing::SameLoads(&kept, &fresh, &error));
  EXPECT_EQ(error, CTM_NONE);
  EXPECT_EQ(kept.GetInteger(CTM_COMPRESSION_METHOD), fresh.GetInteger(CTM_COMPRESSION_METHOD));
  EXPECT_EQ(kept.GetFloatArray(CTM_VERTICES), nullptr);
  EXPECT_EQ(kept.GetNamedAttribMap("Color"), 0u);
  // And loads again what it loaded before.
  kept.Load(blob.data(), blob.size());
  fresh.SetLimits(kStrokeLimits);
  fresh.Load(blob.data(), blob.size());
  EXPECT_TRUE(testing::SameLoads(&kept, &fresh, &error));
  EXPECT_EQ(error, CTM_NONE);
}

TEST(CtmMeshBlob, SaveRefusesAnInvalidMesh) {
  MeshData index_out = Triangle();
  index_out.indices = {0, 1, 3};
  MeshData nan = Triangle();
  // Element 4 is the y of the second vertex. In the colours below, element 5 is the second
  // component of the second vertex.
  nan.vertices[4] = std::nanf("");
  MeshData inf_color = Strip(4);
  inf_color.colors[5] = std::numeric_limits<float>::infinity();
  SaveOptions with_colors;
  with_colors.colors = true;
  // The infinite colour needs with_colors, because without the flag Save does not hand the colours
  // over and the mesh would be valid.
  for (const auto& [mesh, options] : {std::pair{index_out, SaveOptions()},
                                      std::pair{nan, SaveOptions()},
                                      std::pair{inf_color, with_colors}}) {
    uint32_t error = CTM_NONE;
    EXPECT_TRUE(Save(mesh, options, &error).empty());
    EXPECT_EQ(error, uint32_t{CTM_INVALID_MESH});
  }
}

TEST(CtmMeshBlob, LzmaBlobAskingForAHugeDictionaryStillLoads) {
  SaveOptions o;
  o.packing = CTM_PACKING_LZMA;
  std::vector<uint8_t> blob = Save(Triangle(), o);
  // The property bytes of the first packed array: a 4 GiB - 1 dictionary.
  const size_t props = 36 + 4 + 8 + 36 + 4 + 4;
  ASSERT_EQ(blob[props + 5], 0x00) << "raw LZMA data starts with a zero byte";
  // (2 * 5 + 0) * 9 + 3 = 93. Checking this byte and the zero after the properties confirms the
  // offset before the bytes between them are overwritten.
  EXPECT_EQ(blob[props], (2 * 5 + 0) * 9 + 3);  // lc 3, lp 0, pb 2
  // Bytes 1 to 4 hold the dictionary size, so 0xff in each makes it 4294967295. The tiny triangle
  // must still load under kStrokeLimits.
  for (int i = 1; i <= 4; ++i) blob[props + i] = 0xff;
  EXPECT_EQ(LoadError(blob), CTM_NONE);
}

TEST(CtmMeshBlob, SettersCheckModeAndValues) {
  CtmContext import(CTM_IMPORT);
  import.SetMethod(CTM_METHOD_RAW);
  EXPECT_EQ(import.TakeError(), uint32_t{CTM_INVALID_OPERATION});
  // Taking an error also clears it, which is why each check below sees the outcome of its own
  // call.
  EXPECT_EQ(import.TakeError(), uint32_t{CTM_NONE});
  CtmContext ctx(CTM_EXPORT);
  // One above 9, the highest level the round trip test saves with.
  ctx.SetCompressionLevel(10);
  EXPECT_EQ(ctx.TakeError(), uint32_t{CTM_INVALID_ARGUMENT});
  ctx.SetPacking(0x9003);
  EXPECT_EQ(ctx.TakeError(), uint32_t{CTM_INVALID_ARGUMENT});
  ctx.SetVertexPrecision(0);
  EXPECT_EQ(ctx.TakeError(), uint32_t{CTM_INVALID_ARGUMENT});
  const float v[9] = {};
  // A null index pointer with a triangle count of 1.
  ctx.DefineMesh(v, 3, nullptr, 1, nullptr);
  EXPECT_EQ(ctx.TakeError(), uint32_t{CTM_INVALID_ARGUMENT});
  // An unknown name returns 0, which could also be a real value, so the error is what tells the
  // two apart.
  EXPECT_EQ(ctx.GetInteger(0x399), 0u);
  EXPECT_EQ(ctx.TakeError(), uint32_t{CTM_INVALID_ARGUMENT});
}

TEST(CtmMeshBlob, ErrorNames) {
  // Codes 0 and 12 have no name, 12 being the first past CTM_LIMIT_VIOLATION, and both get the
  // fallback text rather than a null pointer.
  EXPECT_STREQ(CtmErrorName(0), "Unknown error code");
  EXPECT_STREQ(CtmErrorName(7), "CTM_BAD_FORMAT");
  EXPECT_STREQ(CtmErrorName(11), "CTM_LIMIT_VIOLATION");
  EXPECT_STREQ(CtmErrorName(12), "Unknown error code");
}

}  // namespace
}  // namespace quillora

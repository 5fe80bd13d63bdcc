/*
 * Checks when mesh buffers are created, appended to, regrown, rewritten and deleted. Most checks
 * compare the bookkeeping of a VBO with the uploads a BufferRecorder saw, or with what GL reports
 * for the buffer. Take() empties the record, so a test calls it after its setup to leave just the
 * uploads of the step under test. Uploads come in pairs, index buffer before vertex buffer, and
 * the tests index the recorded calls by that order.
 */
#include "engine/geometry/mesh/gl/vbo.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "engine/geometry/mesh/gl/buffer_recorder.h"
#include "engine/geometry/mesh/mesh.h"
#include "engine/util/dbg/testing/report_capture.h"
#include "gl/egl_test_context.h"

namespace quillora {
namespace {

using testing::BufferCall;
using testing::BufferRecorder;

class VBOTest : public orv_testing::GlTest {};

// A row of n unit squares along x, each with 4 vertices and 6 indices; Append shifts the indices
// of each square past the vertices before it. Quads(3) thus has 12 vertices and 18 indices, which
// is 36 index bytes.
Mesh Quads(int n) {
  Mesh m;
  for (int i = 0; i < n; ++i) {
    Mesh q;
    q.GenRect(rect::FromCorners({float(i), 0}, {float(i) + 1, 1}));
    m.Append(q);
  }
  return m;
}

// Asks GL itself, so a wrong capacity in the VBO cannot hide. The -1 survives if the query fails,
// and the target is left bound to 0.
GLint BufferSize(GLenum target, GLuint handle) {
  glBindBuffer(target, handle);
  GLint size = -1;
  glGetBufferParameteriv(target, GL_BUFFER_SIZE, &size);
  glBindBuffer(target, 0);
  return size;
}

TEST_F(VBOTest, UpdateCreatesExactlyThenWritesOnlyTheTail) {
  BufferRecorder recorder;
  Mesh m = Quads(1);
  m.UpdateVBO(GL_DYNAMIC_DRAW);
  IndexedVBO* vbo = MeshVBOProvider::GetVBO(m);
  ASSERT_NE(vbo, nullptr);
  EXPECT_EQ(vbo->vertex_vbo().capacity_in_bytes(), 4 * sizeof(vertex));
  EXPECT_EQ(vbo->index_vbo().capacity_in_bytes(), 12u);
  EXPECT_EQ(BufferSize(GL_ARRAY_BUFFER, vbo->vertex_vbo().handle()), GLint(4 * sizeof(vertex)));
  auto calls = recorder.Take();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FALSE(calls[0].sub_data);
  EXPECT_EQ(calls[0].target, GLenum(GL_ELEMENT_ARRAY_BUFFER));
  EXPECT_EQ(calls[1].target, GLenum(GL_ARRAY_BUFFER));
  EXPECT_EQ(0, std::memcmp(calls[1].bytes.data(), m.verts.data(), 4 * sizeof(vertex)));

  // Three more vertices and indices: written at the old end offsets. The
  // storage is full, so first it grows.
  vertex extra(glm::vec2(9, 9));
  m.verts.insert(m.verts.end(), 3, extra);
  // Goes from 6 to 9 indices, 12 to 18 bytes.
  m.idx.insert(m.idx.end(), {4, 5, 6});
  // Give both buffers room first so that this write is a pure append.
  vbo->index_vbo().GrowCapacity(64);
  vbo->vertex_vbo().GrowCapacity(16 * sizeof(vertex));
  // GrowCapacity set both sizes to 0, so the old elements are written again without the three new
  // ones. That puts the sizes back to 12 bytes and 4 vertices, the state before the append.
  vbo->index_vbo().SetData(std::vector<uint16_t>(m.idx.begin(), m.idx.end() - 3));
  vbo->vertex_vbo().SetData(std::vector<vertex>(m.verts.begin(), m.verts.end() - 3));
  // Drops the two allocations and two writes of the setup.
  recorder.Take();
  m.UpdateVBO(GL_DYNAMIC_DRAW);
  calls = recorder.Take();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[0].sub_data && calls[1].sub_data);
  EXPECT_EQ(calls[0].offset, 12u);
  EXPECT_EQ(calls[0].size, 6u);
  EXPECT_EQ(0, std::memcmp(calls[0].bytes.data(), &m.idx[6], 6));
  EXPECT_EQ(calls[1].offset, 4 * sizeof(vertex));
  EXPECT_EQ(calls[1].size, 3 * sizeof(vertex));
  EXPECT_EQ(0, std::memcmp(calls[1].bytes.data(), &m.verts[4], 3 * sizeof(vertex)));
  EXPECT_EQ(vbo->IndexCount(), 9);
}

TEST_F(VBOTest, OverflowDoublesAndRewritesFromZero) {
  BufferRecorder recorder;
  Mesh m = Quads(1);
  m.GenVBO(GL_DYNAMIC_DRAW);
  recorder.Take();
  m = Quads(3);  // the assignment drops the VBO
  EXPECT_FALSE(MeshVBOProvider::HasVBO(m));
  m.GenVBO(GL_DYNAMIC_DRAW);
  IndexedVBO* vbo = MeshVBOProvider::GetVBO(m);
  const Mesh five = Quads(5);
  // Assigning the vectors one by one goes round Mesh::operator=, which would drop the VBO; `vbo`
  // stays valid and still counts 3 quads as written.
  m.verts = five.verts;
  m.idx = five.idx;
  recorder.Take();
  m.UpdateVBO(GL_DYNAMIC_DRAW);
  // 3 quads of vertices (12) grow to 24 vertices' room: 12 -> 24 >= 20.
  EXPECT_EQ(vbo->vertex_vbo().capacity_in_bytes(), 24 * sizeof(vertex));
  EXPECT_EQ(vbo->index_vbo().capacity_in_bytes(), 72u);  // 36 -> 72 >= 60
  const auto calls = recorder.Take();
  // Index allocation, index write, vertex allocation, vertex write. The allocations pass a null
  // pointer, hence no bytes; the writes carry the whole data and not just the two added quads.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_FALSE(calls[0].sub_data);
  EXPECT_TRUE(calls[0].bytes.empty());
  EXPECT_EQ(calls[0].size, 72u);
  EXPECT_EQ(calls[1].offset, 0u);
  EXPECT_EQ(calls[1].size, 60u);
  EXPECT_EQ(calls[3].offset, 0u);
  EXPECT_EQ(calls[3].size, 20 * sizeof(vertex));
  EXPECT_EQ(0, std::memcmp(calls[3].bytes.data(), m.verts.data(), calls[3].size));
  EXPECT_EQ(BufferSize(GL_ARRAY_BUFFER, vbo->vertex_vbo().handle()), GLint(24 * sizeof(vertex)));
}

TEST_F(VBOTest, RefreshAfterShrinkingRewritesFromZeroInTheOldStorage) {
  Mesh m = Quads(4);
  m.GenVBO(GL_DYNAMIC_DRAW);
  IndexedVBO* vbo = MeshVBOProvider::GetVBO(m);
  const GLuint handle = vbo->vertex_vbo().handle();
  const Mesh one = Quads(1);
  m.verts = one.verts;
  m.idx = one.idx;
  // Created after GenVBO, so the two initial fills are not in the record.
  BufferRecorder recorder;
  m.RefreshVBO(GL_DYNAMIC_DRAW);
  const auto calls = recorder.Take();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_TRUE(calls[0].sub_data);
  EXPECT_EQ(calls[0].offset, 0u);
  EXPECT_EQ(calls[1].offset, 0u);
  EXPECT_EQ(calls[1].size, 4 * sizeof(vertex));
  EXPECT_EQ(vbo->vertex_vbo().handle(), handle);
  // Still room for the 16 vertices of four quads: ResetSize changes the count of written bytes,
  // not the storage.
  EXPECT_EQ(vbo->vertex_vbo().capacity_in_bytes(), 16 * sizeof(vertex));
  // Taken from the 12 bytes just written, so a draw leaves out the stale indices behind them.
  EXPECT_EQ(vbo->IndexCount(), 6);
}

TEST_F(VBOTest, NoVerticesNoVBOAndClearDeletesTheBuffers) {
  Mesh empty;
  empty.GenVBO(GL_STATIC_DRAW);
  EXPECT_FALSE(MeshVBOProvider::HasVBO(empty));
  Mesh m = Quads(1);
  m.GenVBO(GL_STATIC_DRAW);
  const GLuint index = MeshVBOProvider::GetVBO(m)->index_vbo().handle();
  const GLuint vertex_handle = MeshVBOProvider::GetVBO(m)->vertex_vbo().handle();
  // A name from glGenBuffers becomes a buffer object when first bound, which FitBytes has done by
  // now.
  EXPECT_TRUE(glIsBuffer(index));
  // The copy constructor leaves the VBO out: two meshes owning the same handles would delete them
  // twice.
  Mesh copy(m);
  EXPECT_FALSE(MeshVBOProvider::HasVBO(copy));
  m.Clear();
  EXPECT_FALSE(MeshVBOProvider::HasVBO(m));
  EXPECT_FALSE(glIsBuffer(index));
  EXPECT_FALSE(glIsBuffer(vertex_handle));
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(VBOTest, EmptyIndexBufferStartsGrowingFromItsTarget) {
  testing::ReportCapture capture;
  Mesh m;
  m.verts.resize(3);
  // The mesh has vertices but no indices, so GenVBO goes on and FitExactly reports once, for the
  // index buffer. The report does not stop the fill: a buffer of 0 bytes is made.
  m.GenVBO(GL_DYNAMIC_DRAW);
  EXPECT_EQ(capture.TakeReports(), 1);
  const auto texts = capture.TakeTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].rfind("expected !elements.empty() in", 0), 0u) << texts[0];
  IndexedVBO* vbo = MeshVBOProvider::GetVBO(m);
  EXPECT_EQ(vbo->index_vbo().capacity_in_bytes(), 0u);
  m.verts.resize(4);
  m.idx = {0, 1, 2};
  m.UpdateVBO(GL_DYNAMIC_DRAW);
  EXPECT_EQ(capture.TakeReports(), 0);
  // Three indices need 6 bytes. Doubling 0 would never get there, so the capacity starts at 6.
  EXPECT_EQ(vbo->index_vbo().capacity_in_bytes(), 6u);
  EXPECT_EQ(vbo->IndexCount(), 3);
  // Nothing new: reported, nothing written.
  m.UpdateVBO(GL_DYNAMIC_DRAW);
  // One report from SetData for each buffer, as the start is no longer below the element count.
  // The count is then 0 and AppendBytes returns before any GL call.
  EXPECT_EQ(capture.TakeReports(), 2);
  EXPECT_EQ(vbo->IndexCount(), 3);
}

// A target too large to double up to is reported and taken as it is: the
// doubling stops before the capacity wraps (it used to spin for ever).
TEST_F(VBOTest, GrowingToATargetBeyondDoublingEnds) {
  testing::ReportCapture capture;
  Mesh m = Quads(1);
  m.UpdateVBO(GL_DYNAMIC_DRAW);
  VBO& indices = MeshVBOProvider::GetVBO(m)->index_vbo();
  ASSERT_EQ(indices.capacity_in_bytes(), 12u);
  // Above half the range of size_t, so the precondition reports, and not a power-of-two multiple
  // of 12, so doubling cannot land on it. Cast to the signed GLsizeiptr it is -6, which GL rejects
  // with an error that is read away below.
  const size_t target = std::numeric_limits<size_t>::max() - 5;
  indices.GrowCapacity(target);
  EXPECT_EQ(capture.TakeReports(), 1);
  EXPECT_EQ(indices.capacity_in_bytes(), target);
  EXPECT_EQ(indices.size_in_bytes(), 0u);
  glGetError();  // the driver's refusal of that size
}

TEST_F(VBOTest, PackedMeshBuffersHoldTheFormatsElements) {
  Mesh m = Quads(1);
  // The element sizes follow from VertFormatForShaderType: one float, a pair of floats, or the
  // whole vertex struct of 88 bytes. Four vertices make 16, 32 and 352 bytes.
  const struct {
    ShaderType type;
    size_t element;
  } cases[] = {{SingleColorShader, 4}, {ColoredVertShader, 8}, {TexturedVertShader, 88}};
  for (const auto& c : cases) {
    OptimizedMesh packed(c.type, m);
    packed.GenVBO(GL_STATIC_DRAW);
    ASSERT_TRUE(MeshVBOProvider::HasVBO(packed));
    EXPECT_EQ(MeshVBOProvider::GetVBO(packed)->vertex_vbo().size_in_bytes(), 4 * c.element);
    EXPECT_EQ(MeshVBOProvider::GetVBO(packed)->vertex_vbo().usage(), GLenum(GL_STATIC_DRAW));
    OptimizedMesh copy(packed);
    EXPECT_FALSE(MeshVBOProvider::HasVBO(copy));
    packed.ReleaseCpuGeometry();
    // The count comes from the bytes in the index buffer, so it outlives the CPU-side indices.
    EXPECT_EQ(MeshVBOProvider::GetVBO(packed)->IndexCount(), 6);
  }
  // No shader type maps to x32y32, so the list is packed directly. It shares the float pair
  // storage: 4 vertices of 8 bytes.
  PackedVertList x32 = PackedVertList::PackVerts(m.verts, glm::mat4(1.0f), VertFormat::x32y32);
  std::unique_ptr<IndexedVBO> vbo(MeshVBOProvider::GenVBO(&x32, m.idx, GL_STATIC_DRAW));
  EXPECT_EQ(vbo->vertex_vbo().size_in_bytes(), 32u);
  // The value 5 matches no case of the switch in GenVBO and reaches UnknownVertFormat. EXPECT_EXIT
  // runs the block in a child process, so the exit does not end the test run.
  EXPECT_EXIT(
      {
        SetExitHook([] {});
        PackedVertList bad(static_cast<VertFormat>(5));
        MeshVBOProvider::GenVBO(&bad, m.idx, GL_STATIC_DRAW);
      },
      ::testing::ExitedWithCode(1), "Unknown format 5");
}

}  // namespace
}  // namespace quillora

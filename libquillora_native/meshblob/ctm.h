// Mesh blobs: a compact triangle-mesh file format, version 5, with three body
// methods (RAW plain values; MG1 packed values; MG2 vertices quantised on a
// grid and delta-coded). Packed arrays are split into byte planes and
// compressed with zlib or raw LZMA; the reader tells them apart itself.
//
// A context holds one mesh at a time; no shared state. A load reads outside
// data: it stays inside what the read callback or the buffer delivers,
// allocates only what the context's limits allow and stops at the first
// problem with an error code.
#ifndef MESHBLOB_CTM_H_
#define MESHBLOB_CTM_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillora {
namespace ctm_internal {
class Reader;
}  // namespace ctm_internal

enum CtmError : uint32_t {
  CTM_NONE = 0,
  CTM_INVALID_CONTEXT = 1,
  CTM_INVALID_ARGUMENT = 2,
  CTM_INVALID_OPERATION = 3,
  CTM_INVALID_MESH = 4,
  CTM_OUT_OF_MEMORY = 5,
  CTM_FILE_ERROR = 6,
  CTM_BAD_FORMAT = 7,
  CTM_LZMA_ERROR = 8,
  CTM_INTERNAL_ERROR = 9,
  CTM_UNSUPPORTED_FORMAT_VERSION = 10,
  CTM_LIMIT_VIOLATION = 11,
};

enum CtmMode : uint32_t { CTM_IMPORT = 0x101, CTM_EXPORT = 0x102 };
enum CtmMethod : uint32_t { CTM_METHOD_RAW = 0x201, CTM_METHOD_MG1 = 0x202, CTM_METHOD_MG2 = 0x203 };
enum CtmPacking : uint32_t { CTM_PACKING_LZMA = 0x9001, CTM_PACKING_ZLIB = 0x9002 };

enum CtmProperty : uint32_t {
  CTM_VERTEX_COUNT = 0x301,
  CTM_TRIANGLE_COUNT = 0x302,
  CTM_HAS_NORMALS = 0x303,
  CTM_UV_MAP_COUNT = 0x304,
  CTM_ATTRIB_MAP_COUNT = 0x305,
  CTM_COMPRESSION_METHOD = 0x308,
  CTM_NAME = 0x501,
  CTM_FILE_NAME = 0x502,
  CTM_INDICES = 0x601,
  CTM_VERTICES = 0x602,
  CTM_NORMALS = 0x603,
  CTM_UV_MAP_1 = 0x700,
  CTM_ATTRIB_MAP_1 = 0x800,
};

// What one load may make the context hold; a numeric field of 0 is no limit.
struct CtmLimits {
  uint64_t bytes_per_allocation = 0;
  uint64_t vertices = 0;
  uint64_t triangles = 0;
  uint64_t uv_maps = 0;
  uint64_t attrib_maps = 0;
  uint64_t string_bytes = 0;
  bool refuse_uv_maps = false;
  bool refuse_attrib_maps = false;
  bool refuse_normals = false;
  bool refuse_comment = false;
};

// Delivers up to `count` bytes into `buffer` and returns how many it gave.
using CtmReadFn = size_t (*)(void* buffer, size_t count, void* user);
// Bytes the source still holds; lets a load refuse a length beyond them
// before it allocates.
using CtmRemainingFn = uint64_t (*)(void* user);
// Takes `count` bytes and returns how many it took.
using CtmWriteFn = size_t (*)(const void* data, size_t count, void* user);

const char* CtmErrorName(uint32_t code);

class CtmContext {
 public:
  explicit CtmContext(CtmMode mode);
  CtmContext(const CtmContext&) = delete;
  CtmContext& operator=(const CtmContext&) = delete;
  ~CtmContext();

  void SetLimits(const CtmLimits& limits) { limits_ = limits; }
  // The last error, then CTM_NONE.
  uint32_t TakeError();

  // Export settings; an import context refuses them (CTM_INVALID_OPERATION),
  // a bad value is CTM_INVALID_ARGUMENT.
  void SetMethod(uint32_t method);
  void SetCompressionLevel(uint32_t level);
  void SetPacking(uint32_t packing);
  void SetVertexPrecision(float precision);
  void SetFileComment(const std::string& comment);
  // The caller's arrays are used in place and must outlive the save.
  void DefineMesh(const float* vertices, uint32_t vertex_count, const uint32_t* indices,
                  uint32_t triangle_count, const float* normals);
  // 2 floats a vertex; CTM_UV_MAP_1 + index, or 0.
  uint32_t AddUVMap(const float* values, const std::string& name, const std::string& file_name);
  // 4 floats a vertex; CTM_ATTRIB_MAP_1 + index, or 0.
  uint32_t AddAttribMap(const float* values, const std::string& name);

  void Save(CtmWriteFn write, void* user);
  // Clears what the context held, then reads a whole blob.
  void Load(CtmReadFn read, void* user, CtmRemainingFn remaining = nullptr);
  // The same as loading [data, data + size) through CtmReadFromBuffer and
  // CtmBufferRemaining, read in place.
  void Load(const uint8_t* data, size_t size);
  // Back to what a new context of the same mode and limits holds. The
  // storage of a small mesh is kept for the next load, so that a context kept
  // for a run of small loads allocates nothing after the first.
  void Reset();

  uint32_t GetInteger(uint32_t property);
  const uint32_t* GetIntegerArray(uint32_t property);
  const float* GetFloatArray(uint32_t property);
  uint32_t GetNamedUVMap(const std::string& name) const;
  uint32_t GetNamedAttribMap(const std::string& name) const;
  // CTM_NAME or CTM_FILE_NAME of a UV map; null when there is none.
  const std::string* GetUVMapString(uint32_t map, uint32_t property);

  struct Map {
    std::string name;
    std::string file_name;  // UV maps only
    float precision = 0;
    const float* values = nullptr;
    std::vector<float> owned;  // import
  };

  // The coder's view; the methods live in their own files.
  struct Data {
    uint32_t vertex_count = 0;
    uint32_t triangle_count = 0;
    const float* vertices = nullptr;
    const uint32_t* indices = nullptr;
    const float* normals = nullptr;
    std::vector<Map> uv_maps;
    std::vector<Map> attrib_maps;
    float vertex_precision = 1.0f / 1024;
    float normal_precision = 1.0f / 256;
    uint32_t method = CTM_METHOD_MG1;
    uint32_t packing = CTM_PACKING_LZMA;
    uint32_t level = 1;
    std::string comment;
    // Import storage.
    std::vector<float> owned_vertices;
    std::vector<uint32_t> owned_indices;
    std::vector<float> owned_normals;
  };

 private:
  bool ExportOnly();
  uint32_t AddMap(const float* values, const std::string& name, const std::string& file_name,
                  float precision, uint32_t first_id, std::vector<Map>* maps);
  void SetError(uint32_t e) { error_ = e; }
  // Empties the mesh, keeping the storage of the import arrays.
  void ClearMesh();
  void Read(ctm_internal::Reader* r);

  static constexpr size_t kSpareMaps = 4;

  CtmMode mode_;
  uint32_t error_ = CTM_NONE;
  Data data_;
  CtmLimits limits_;
  // The storage of the maps of earlier loads, for those of the next.
  std::vector<float> spare_values_[kSpareMaps];
  size_t spare_count_ = 0;
};

// A byte range read front to back.
struct CtmBufferSource {
  const uint8_t* data;
  size_t size;
  size_t position = 0;
};
// Copies min(count, bytes left) and advances; `user` is a CtmBufferSource.
size_t CtmReadFromBuffer(void* buffer, size_t count, void* user);
uint64_t CtmBufferRemaining(void* user);
// Appends to the std::vector<uint8_t> that `user` points to.
size_t CtmAppendToBuffer(const void* data, size_t count, void* user);

}  // namespace quillora

#endif  // MESHBLOB_CTM_H_

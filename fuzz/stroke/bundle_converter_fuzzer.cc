// Element bundle bytes from the host through the bundle converter: strokes
// with their mesh blobs and input points, and vector paths. Every refusal is
// a log line and an empty result; what converts has meshes with indices
// inside their vertices.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/processing/element_converters/bundle_proto_converter.h"
#include "engine/util/dbg/testing/quiet_engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  quillora::testing::QuietEngine();
  quillora::proto::ElementBundle bundle;
  if (!bundle.ParseFromString(std::string(reinterpret_cast<const char*>(data), size))) return 0;
  auto line = quillora::BundleProtoConverter(bundle).CreateProcessedElement(quillora::ElementId(5));
  quillora::testing::ForgetLogs();
  if (line == nullptr) return 0;
  if (line->meshes.empty() || line->meshes.size() != line->coverages.size()) abort();
  for (const auto& mesh : line->meshes) {
    for (uint16_t i : mesh->idx) {
      if (i >= mesh->verts.size()) abort();
    }
  }
  return 0;
}

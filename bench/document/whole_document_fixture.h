// Documents of 1k, 10k and 50k strokes for the whole-document benchmarks:
// each stroke a real one-quad stroke with 100 input points (about 500 bytes
// as a bundle), the document restored from the snapshot of adds on top, as
// a host opens a saved drawing.
#ifndef BENCH_DOCUMENT_WHOLE_DOCUMENT_FIXTURE_H_
#define BENCH_DOCUMENT_WHOLE_DOCUMENT_FIXTURE_H_

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/public/testing/stroke_bundle.h"
#include "geo/render/kavri/base/stringprintf.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"

namespace quillora {
namespace bench {

inline std::string StrokeUuid(int i) { return StringPrintf("0a1b2c3d-0000-4000-8000-%012x", i); }

inline const proto::ElementBundle& TouchStroke() {
  static const proto::ElementBundle* stroke = [] {
    auto* bundle = new proto::ElementBundle(quillora::testing::StrokeBundle(
        "", rect::FromPoints(0, 0, 6, 6), glm::vec4(0, 0, 0.5f, 0.5f)));
    proto::Stroke* points = bundle->mutable_element()->mutable_stroke();
    for (int i = 0; i < 100; ++i) {
      points->add_x(i % 7 - 3);
      points->add_y(i % 5 - 2);
      points->add_t(8);
    }
    return bundle;
  }();
  return *stroke;
}

inline proto::ElementBundle StrokeNumber(int i) {
  proto::ElementBundle bundle = TouchStroke();
  bundle.set_uuid(StrokeUuid(i));
  bundle.mutable_transform()->set_tx(static_cast<float>(i % 1000));
  bundle.mutable_transform()->set_ty(static_cast<float>(i / 1000));
  return bundle;
}

// The snapshot of a document that got `size` strokes by Add, one on top of
// the other: the strokes, their states and the undo stack of their adds.
inline proto::Snapshot AddedStrokes(int size) {
  proto::Snapshot snapshot;
  snapshot.mutable_page_properties();
  for (int i = 0; i < size; ++i) {
    *snapshot.add_element() = StrokeNumber(i);
    snapshot.add_element_state_index(proto::ALIVE);
    proto::AddAction* add = snapshot.add_undo_action()->mutable_add_action();
    add->set_uuid(StrokeUuid(i));
    add->set_below_uuid("");
  }
  return snapshot;
}

inline std::shared_ptr<SingleUserDocument> OpenedDocument(int size) {
  auto document = SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(),
                                                         AddedStrokes(size));
  if (document->GetSnapshot(true).element_size() != size) {
    std::fprintf(stderr, "whole-document benchmark: strokes refused\n");
    std::abort();
  }
  return document;
}

inline void Check(bool done, const char* what) {
  if (done) return;
  std::fprintf(stderr, "whole-document benchmark: %s refused\n", what);
  std::abort();
}

}  // namespace bench
}  // namespace quillora

#endif  // BENCH_DOCUMENT_WHOLE_DOCUMENT_FIXTURE_H_

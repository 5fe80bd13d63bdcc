// Test access to what a document, its actions and its undo manager announce:
// the gMock listener doubles, each event written down as one line, e.g.
// "added C below A (host)", "removed B C (host)", "mutated A@5,0 (host)",
// "bounds 0,0-10,10 (host)", "undo/redo 1 0", "empty 0".
#ifndef PUBLIC_DOCUMENT_TESTING_EVENT_LOG_H_
#define PUBLIC_DOCUMENT_TESTING_EVENT_LOG_H_

#include <gmock/gmock.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/public/mock_listeners.h"
#include "geo/render/kavri/base/stringprintf.h"

namespace quillora {
namespace testing {

// Gives the closing part of a log line. An origin other than HOST or ENGINE becomes "(unknown)"
// rather than failing the test.
inline std::string SourceText(const proto::SourceDetails& source) {
  switch (source.origin()) {
    case proto::SourceDetails::HOST:
      // Host data is only marked as present; its content isn't written.
      return source.has_host_data() ? "(host with data)" : "(host)";
    case proto::SourceDetails::ENGINE:
      return "(engine)";
    default:
      return "(unknown)";
  }
}

// All three mocks write into one list, so the order of events across listeners is kept, such as
// "removed B (host)" before "undo/redo 1 1". Their actions capture this object, so it must exist
// for as long as events can arrive.
class EventLog {
 public:
  EventLog() {
    using ::testing::_;
    using ::testing::AnyNumber;
    // Any number of calls is accepted, here and for the other events, so an unexpected event shows
    // only when a test compares the lines from Take.
    EXPECT_CALL(elements, ElementAdded(_, _, _))
        .Times(AnyNumber())
        .WillRepeatedly([this](const proto::ElementBundle& bundle, const std::string& below,
                               const proto::SourceDetails& source) {
          // An empty uuid to go below means the top: "added B on top (host)" against "added A
          // below B (host)".
          Write("added " + bundle.uuid() + (below.empty() ? " on top " : " below " + below + " ") +
                SourceText(source));
        });
    EXPECT_CALL(elements, ElementsMutated(_, _))
        .Times(AnyNumber())
        .WillRepeatedly(
            [this](const proto::ElementMutation& mutation, const proto::SourceDetails& source) {
              std::string line = "mutated";
              for (int i = 0; i < mutation.uuid_size(); ++i) {
                // Transforms are matched to uuids by index. With two uuids and one transform, the
                // second uuid is written with the translation of the default message instead of
                // reading past the end.
                const proto::AffineTransform& t = i < mutation.transform_size()
                                                      ? mutation.transform(i)
                                                      : proto::AffineTransform::default_instance();
                // Only the translation is written, so two mutations that differ in scale alone
                // give the same line.
                line += StringPrintf(" %s@%g,%g", mutation.uuid(i).c_str(), t.tx(), t.ty());
              }
              Write(line + " " + SourceText(source));
            });
    EXPECT_CALL(elements, ElementsRemoved(_, _))
        .Times(AnyNumber())
        .WillRepeatedly(
            [this](const proto::ElementIdList& ids, const proto::SourceDetails& source) {
              std::string line = "removed";
              // One event gives one line however many uuids it carries, in the order of the
              // message.
              for (const std::string& uuid : ids.uuid()) line += " " + uuid;
              Write(line + " " + SourceText(source));
            });
    EXPECT_CALL(pages, PageBoundsChanged(_, _))
        .Times(AnyNumber())
        .WillRepeatedly([this](const proto::Rect& r, const proto::SourceDetails& source) {
          // The low corner comes first, then the high one, each as x,y.
          Write(StringPrintf("bounds %g,%g-%g,%g ", r.xlow(), r.ylow(), r.xhigh(), r.yhigh()) +
                SourceText(source));
        });
    EXPECT_CALL(pages, BackgroundColorChanged(_, _))
        .Times(AnyNumber())
        .WillRepeatedly([this](const proto::Color& color, const proto::SourceDetails& source) {
          // Padded to eight hex digits, so 0x102030 is written as "color 00102030".
          Write(StringPrintf("color %08x ", color.argb()) + SourceText(source));
        });
    EXPECT_CALL(pages, BackgroundImageChanged(_, _))
        .Times(AnyNumber())
        .WillRepeatedly(
            [this](const proto::BackgroundImageInfo& image, const proto::SourceDetails& source) {
              Write("image " + image.uri() + " " + SourceText(source));
            });
    EXPECT_CALL(pages, BorderChanged(_, _))
        .Times(AnyNumber())
        .WillRepeatedly([this](const proto::Border& border, const proto::SourceDetails& source) {
          Write("border " + border.uri() + " " + SourceText(source));
        });
    EXPECT_CALL(document, UndoRedoStateChanged(_, _))
        .Times(AnyNumber())
        .WillRepeatedly([this](bool can_undo, bool can_redo) {
          // The flags print as 1 or 0, undo first. This event carries no source, so the line ends
          // there.
          Write(StringPrintf("undo/redo %d %d", can_undo, can_redo));
        });
    EXPECT_CALL(document, EmptyStateChanged(_))
        .Times(AnyNumber())
        .WillRepeatedly([this](bool empty) { Write(StringPrintf("empty %d", empty)); });
  }

  // The lines written since the last call.
  std::vector<std::string> Take() {
    // Swapping under the lock hands over each line exactly once; a second call with no event in
    // between returns an empty list.
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> taken;
    taken.swap(lines_);
    return taken;
  }

  ::testing::NiceMock<MockElementListener> elements;
  ::testing::NiceMock<MockPagePropertiesListener> pages;
  ::testing::NiceMock<MockDocumentListener> document;

 private:
  void Write(const std::string& line) {
    // Takes the same lock as Take, so a line from another thread lands whole in one result or the
    // next. The text is built before the lock is taken.
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
  }

  // Guards lines_.
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace testing
}  // namespace quillora

#endif  // PUBLIC_DOCUMENT_TESTING_EVENT_LOG_H_

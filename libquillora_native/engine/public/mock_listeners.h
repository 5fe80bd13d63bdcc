// gMock doubles of the element, page-property, platform, host and document
// listener interfaces (the engine listener's is in mock_engine_listener.h).
#ifndef ENGINE_PUBLIC_MOCK_LISTENERS_H_
#define ENGINE_PUBLIC_MOCK_LISTENERS_H_

#include <gmock/gmock.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/public/listeners.h"
#include "engine/public/mock_engine_listener.h"

namespace quillora {

// For tests that register a listener for elements alone. The override specifiers make the build
// fail when a signature in the interface changes and the mock does not follow.
class MockElementListener : public IElementListener {
 public:
  // The string is a uuid that places the element; QEngine passes kInvalidUuid there for the
  // elements of a document it loads.
  MOCK_METHOD(void, ElementAdded,
              (const proto::ElementBundle&, const std::string&, const proto::SourceDetails&),
              (override));
  MOCK_METHOD(void, ElementsMutated, (const proto::ElementMutation&, const proto::SourceDetails&),
              (override));
  MOCK_METHOD(void, ElementsRemoved, (const proto::ElementIdList&, const proto::SourceDetails&),
              (override));
};

// Each callback carries the new value and the source of the change, so a test can match on either
// one and leave the other to gMock's wildcard.
class MockPagePropertiesListener : public IPagePropertiesListener {
 public:
  MOCK_METHOD(void, PageBoundsChanged, (const proto::Rect&, const proto::SourceDetails&),
              (override));
  MOCK_METHOD(void, BackgroundColorChanged, (const proto::Color&, const proto::SourceDetails&),
              (override));
  MOCK_METHOD(void, BackgroundImageChanged,
              (const proto::BackgroundImageInfo&, const proto::SourceDetails&), (override));
  MOCK_METHOD(void, BorderChanged, (const proto::Border&, const proto::SourceDetails&),
              (override));
};

// Stands in where code needs the platform services but none of the listener callbacks.
class MockPlatform : public IPlatform {
 public:
  MOCK_METHOD(void, SetTargetFPS, (uint32_t), (override));
  // With no action set, gMock returns the type's default, here 0, so a test whose code depends on
  // the rate must set one with WillOnce or WillRepeatedly.
  MOCK_METHOD(uint32_t, GetTargetFPS, (), (override));
  MOCK_METHOD(void, BindScreen, (), (override));
  MOCK_METHOD(void, RequestImage, (const std::string&), (override));
  MOCK_METHOD(std::string, GetPlatformId, (), (override));
};

// Joins in one object the callbacks that the element, engine, page-property and platform mocks
// hold apart. QEngine registers one host for the three listener roles and also hands it to the
// controller as the platform, so a test of the engine can order expectations across them on this
// mock.
class MockHost : public Host {
 public:
  MOCK_METHOD(void, ElementAdded,
              (const proto::ElementBundle&, const std::string&, const proto::SourceDetails&),
              (override));
  MOCK_METHOD(void, ElementsMutated, (const proto::ElementMutation&, const proto::SourceDetails&),
              (override));
  MOCK_METHOD(void, ElementsRemoved, (const proto::ElementIdList&, const proto::SourceDetails&),
              (override));
  // The pixels come by reference and the engine takes the buffer back after the callback, so a
  // test that looks at them later must copy them inside the action.
  MOCK_METHOD(void, ImageExportComplete,
              (uint32_t, uint32_t, const std::vector<uint8_t>&, uint64_t), (override));
  MOCK_METHOD(void, ToolEvent, (const proto::ToolEvent&), (override));
  MOCK_METHOD(void, SequencePointReached, (int32_t), (override));
  MOCK_METHOD(void, UndoRedoStateChanged, (bool, bool), (override));
  MOCK_METHOD(void, FlagChanged, (const proto::EngineFlag&, bool), (override));
  MOCK_METHOD(void, Reserved7, (const std::string&), (override));
  MOCK_METHOD(void, PageBoundsChanged, (const proto::Rect&, const proto::SourceDetails&),
              (override));
  MOCK_METHOD(void, BackgroundColorChanged, (const proto::Color&, const proto::SourceDetails&),
              (override));
  MOCK_METHOD(void, BackgroundImageChanged,
              (const proto::BackgroundImageInfo&, const proto::SourceDetails&), (override));
  MOCK_METHOD(void, BorderChanged, (const proto::Border&, const proto::SourceDetails&),
              (override));
  MOCK_METHOD(void, SetTargetFPS, (uint32_t), (override));
  MOCK_METHOD(uint32_t, GetTargetFPS, (), (override));
  MOCK_METHOD(void, BindScreen, (), (override));
  MOCK_METHOD(void, RequestImage, (const std::string&), (override));
  MOCK_METHOD(std::string, GetPlatformId, (), (override));
};

// QEngine implements the same interface, and its setDocument asks the document to send both states
// once at the end.
class MockDocumentListener : public IDocumentListener {
 public:
  MOCK_METHOD(void, UndoRedoStateChanged, (bool, bool), (override));
  // QEngine's own override of this callback is empty, so the host is not told through it.
  MOCK_METHOD(void, EmptyStateChanged, (bool), (override));
};

}  // namespace quillora

#endif  // ENGINE_PUBLIC_MOCK_LISTENERS_H_

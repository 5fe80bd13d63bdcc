// A gMock engine listener for tests of code that reports to the host.
#ifndef ENGINE_PUBLIC_MOCK_ENGINE_LISTENER_H_
#define ENGINE_PUBLIC_MOCK_ENGINE_LISTENER_H_

#include <gmock/gmock.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/public/listeners.h"

namespace quillora {

// Every callback here is a gMock method with no behaviour of its own: a call without an
// expectation does nothing but draw gMock's warning, unless the test wraps the mock in NiceMock or
// StrictMock.
class MockEngineListener : public IEngineListener {
 public:
  // QEngine::startImageExport passes width, height, pixels and fingerprint in this order.
  MOCK_METHOD(void, ImageExportComplete,
              (uint32_t, uint32_t, const std::vector<uint8_t>&, uint64_t), (override));
  MOCK_METHOD(void, ToolEvent, (const proto::ToolEvent&), (override));
  MOCK_METHOD(void, SequencePointReached, (int32_t), (override));
  MOCK_METHOD(void, UndoRedoStateChanged, (bool, bool), (override));
  MOCK_METHOD(void, FlagChanged, (const proto::EngineFlag&, bool), (override));
  MOCK_METHOD(void, Reserved7, (const std::string&), (override));
};

}  // namespace quillora

#endif  // ENGINE_PUBLIC_MOCK_ENGINE_LISTENER_H_

// A data sink that keeps what the line tool hands over instead of
// converting it.
#ifndef ENGINE_REALTIME_TESTING_RECORDING_LINE_SINK_H_
#define ENGINE_REALTIME_TESTING_RECORDING_LINE_SINK_H_

#include <memory>
#include <vector>

#include "engine/processing/line_tool_data_sink.h"

namespace quillora {

class RecordingLineSink : public LineToolDataSink {
 public:
  RecordingLineSink() : LineToolDataSink(nullptr, nullptr, nullptr, nullptr) {}
  struct Line {
    std::vector<FatLine> lines;
    size_t raw_points;
    Mesh mesh;
    ShaderType shader;
  };
  void Accept(const std::vector<FatLine>& lines, std::unique_ptr<InputPoints>* input_points,
              const Mesh& mesh, ShaderType shader_type, bool, bool, bool) override {
    accepted.push_back({lines, (*input_points)->size(), mesh, shader_type});
    input_points->reset();
  }
  std::vector<Line> accepted;
};

}  // namespace quillora

#endif  // ENGINE_REALTIME_TESTING_RECORDING_LINE_SINK_H_

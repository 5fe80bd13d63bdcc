/*
 * Turns a path message into a processed element. The message is checked as a whole and replayed
 * into a Bezier, whose subpaths are then tessellated as a fill or extruded as fat lines for a
 * stroke. The checks on sizes and repeat counts come before the replay, because a few bytes of
 * message can ask for billions of repetitions. The fill colour is looked at first, so a path with
 * both colours is only filled. Failures come back as null.
 */
#include "engine/processing/element_converters/bezier_path_converter.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "engine/colors/colors.h"
#include "engine/geometry/line/fat_line.h"
#include "engine/geometry/tess/tessellation.h"
#include "engine/processing/element_converters/line_converter.h"
#include "engine/processing/element_converters/mesh_converter.h"
#include "engine/util/dbg/log.h"

namespace quillora {
namespace {

// Points each segment type reads.
int PointsOf(int type) {
  switch (type) {
    case proto::MOVE_TO:
    case proto::LINE_TO:
      return 1;
    case proto::CUBIC_TO:
      return 3;
    case proto::QUAD_TO:
      return 2;
    default:
      return 0;
  }
}

// A cursor over the flat argument list, two doubles to a point. It keeps a reference, so the path
// must outlive it.
class ArgumentReader {
 public:
  explicit ArgumentReader(const proto::Path& path) : path_(path) {}

  // Each double clamped to the float range; a NaN fails without a log.
  bool Next(glm::vec2* p) {
    // Both values must be there before either is read, so a failure here leaves the cursor where
    // it was.
    if (path_.segment_arg_size() - index_ < 2) {
      QN_LOG(kLogCategoryError, "args_index goes out of bounds.");
      return false;
    }
    // Separate statements fix the order of the two increments, x before y.
    const float x = Clamp(path_.segment_arg(index_++));
    const float y = Clamp(path_.segment_arg(index_++));
    // After the clamp only a NaN can still be non-finite; an infinity has become FLT_MAX.
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    *p = glm::vec2(x, y);
    return true;
  }
  bool AllRead() const { return index_ == path_.segment_arg_size(); }

 private:
  static float Clamp(double v) {
    // fmin and fmax return the other operand when one is NaN, so without this line a NaN would
    // turn into FLT_MAX and pass.
    if (std::isnan(v)) return NAN;
    // The clamp is done in double, since converting a double beyond the float range is undefined.
    return static_cast<float>(std::fmax(-double{FLT_MAX}, std::fmin(double{FLT_MAX}, v)));
  }
  const proto::Path& path_;
  int index_ = 0;
};

// Reads all the points of one repetition before touching the Bezier, so a failed read adds no
// partial segment. Segments added earlier stay in it.
bool AddSegment(int type, ArgumentReader* args, Bezier* bezier) {
  glm::vec2 p[3];
  for (int i = 0; i < PointsOf(type); ++i) {
    if (!args->Next(&p[i])) return false;
  }
  switch (type) {
    case proto::MOVE_TO:
      bezier->MoveTo(p[0]);
      break;
    case proto::LINE_TO:
      bezier->LineTo(p[0]);
      break;
    case proto::CUBIC_TO:
      bezier->CubicTo(p[0], p[1], p[2]);
      break;
    case proto::QUAD_TO:
      bezier->QuadTo(p[0], p[1]);
      break;
    // PopulateBezierForPath has refused types outside MOVE_TO to CLOSE, and a close reads no
    // points.
    default:
      bezier->Close();
      break;
  }
  return true;
}

// Scales the colour by its alpha: 0xff000080 has alpha 128/255, so red becomes about 0.502 as
// well.
glm::vec4 PremultipliedRGBA(uint32_t rgba) { return ToPremultiplied(UnpackRGBA(rgba)); }

std::unique_ptr<ProcessedLine> BuildLine(ElementId id, const Bezier& bezier,
                                         const proto::Path& path) {
  // Written as a negation so that a NaN radius is refused along with zero and negative ones.
  if (!(path.radius() > 0)) {
    QN_LOG(kLogCategoryError, "Illegal radius");
    return nullptr;
  }
  const glm::vec4 color = PremultipliedRGBA(path.stroke_rgba());
  TipType tip = TipType::Round;
  switch (path.end_cap()) {
    case proto::ROUND:
      break;
    case proto::BUTT:
    case proto::SQUARE:
      tip = TipType::Square;
      break;
    default:
      QN_LOG(kLogCategoryError, "Saw unknown endcap type");
      break;
  }
  const int types = path.segment_type_size();
  // A close as the last segment type overrides the end cap, and does so for every subpath, since
  // one tip type serves them all.
  if (types > 0 && path.segment_type(types - 1) == proto::CLOSE) tip = TipType::Round;
  const float radius = static_cast<float>(path.radius());
  std::vector<FatLine> lines;
  for (const auto& subpath : bezier.subpaths()) {
    // A single point gives no direction to extrude along. It is skipped on its own, and the path
    // fails only if no subpath is left.
    if (subpath.size() < 2) {
      QN_LOG(kLogCategoryError, "Attempted to stroke with <2 vertices");
      continue;
    }
    FatLine line(20, TipType::Round, 30.0f, 30.0f);
    line.Clear();
    line.set_radius(radius, radius);
    // The colour is captured by value, so the callback does not depend on this function's locals.
    line.set_vertex_callback([color](const vertex&, float, InputTimeS, float, vertex* v,
                                     std::vector<vertex>*) { v->color = color; });
    line.set_min_distance(0.01f);
    line.SetTipType(tip);
    line.set_n_tip_points(40);
    for (const glm::vec2& p : subpath) line.Extrude(vertex(p), 0, false, false);
    line.BuildEndCap();
    lines.push_back(line);
  }
  if (lines.empty()) {
    QN_LOG(kLogCategoryError, "Degenerate path");
    return nullptr;
  }
  return LineConverter(lines, glm::mat4(1.0f), nullptr, SingleColorShader, false, false, true)
      .CreateProcessedElement(id);
}

}  // namespace

bool PopulateBezierForPath(const proto::Path& path, Bezier* bezier) {
  if (path.segment_arg_size() > BezierPathConverter::kMaxPathSize ||
      path.segment_type_size() > BezierPathConverter::kMaxPathSize ||
      path.segment_count_size() > BezierPathConverter::kMaxPathSize) {
    QN_LOG(kLogCategoryError, "Invalid path: suspiciously large");
    return false;
  }
  if (path.segment_arg_size() % 2 != 0) {
    QN_LOG(kLogCategoryError, "Invalid path: Odd number of segment arguments.");
    return false;
  }
  if (path.segment_type_size() != path.segment_count_size()) {
    QN_LOG(kLogCategoryError, "Invalid path: Segment types size does not match segment counts size");
    return false;
  }
  // Repetitions are summed in 64 bits: a segment that reads points is
  // bounded by the arguments, a close by the size cap.
  uint64_t points = 0;
  uint64_t closes = 0;
  for (int j = 0; j < path.segment_type_size(); ++j) {
    const int type = path.segment_type(j);
    if (type < proto::MOVE_TO || type > proto::CLOSE) {
      QN_LOG(kLogCategoryError, "Invalid path: Unknown path segment type");
      return false;
    }
    // Even 20000 types repeated 4294967295 times with 3 points each come to about 2.6e14, far
    // below the 64-bit limit.
    points += uint64_t{path.segment_count(j)} * PointsOf(type);
    if (type == proto::CLOSE) closes += path.segment_count(j);
  }
  if (closes > BezierPathConverter::kMaxPathSize) {
    QN_LOG(kLogCategoryError, "Invalid path: suspiciously large");
    return false;
  }
  ArgumentReader args(path);
  // Without segment types the arguments are read as one polyline. Their count is known to be even,
  // so only a NaN can fail here.
  if (path.segment_type_size() == 0) {
    glm::vec2 p;
    while (!args.AllRead()) {
      if (!args.Next(&p)) return false;
      bezier->LineTo(p);
    }
    return true;
  }
  // Example: one move and four lines need 5 points, or 10 values; with 6 given the path is refused
  // before anything is added.
  if (points * 2 > static_cast<uint64_t>(path.segment_arg_size())) {
    QN_LOG(kLogCategoryError, "args_index goes out of bounds.");
    return false;
  }
  for (int j = 0; j < path.segment_type_size(); ++j) {
    for (uint32_t k = 0; k < path.segment_count(j); ++k) {
      if (!AddSegment(path.segment_type(j), &args, bezier)) return false;
    }
  }
  // Arguments that no segment used make the path malformed too, but without a log line.
  return args.AllRead();
}

std::unique_ptr<ProcessedLine> BezierPathConverter::CreateProcessedElement(ElementId id) {
  if (path_.segment_arg_size() > 0) {
    Bezier bezier;
    bezier.set_num_segments(num_segments_);
    if (!PopulateBezierForPath(path_, &bezier)) return nullptr;
    if (path_.has_fill_rgba()) {
      Tesselator tesselator;
      tesselator.TessellateContours(bezier.MakeVertexLists());
      Mesh mesh = tesselator.mesh();
      const glm::vec4 color = PremultipliedRGBA(path_.fill_rgba());
      for (vertex& v : mesh.verts) v.color = color;
      // Must come before the log line below, which reads the first vertex.
      if (mesh.verts.empty()) {
        QN_LOG(kLogCategoryError, "attempted to build a fill with no vertices, skipping.");
        return nullptr;
      }
      QN_LOG(kLogCategoryEngine, "drawing fill with: %zu vertices, first at (%f, %f)",
             mesh.verts.size(), mesh.verts[0].position.x, mesh.verts[0].position.y);
      return MeshConverter(SingleColorShader, mesh, ElementAttributes(true, true, false, false))
          .CreateProcessedElement(id);
    }
    // With neither colour set, control falls through to the error below, as it does for a path
    // without arguments.
    if (path_.has_stroke_rgba()) return BuildLine(id, bezier, path_);
  }
  QN_LOG(kLogCategoryError, "Path proto did not specify anything to add.");
  return nullptr;
}

}  // namespace quillora

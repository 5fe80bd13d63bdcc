/*
 * Tests numbers that arrive from Java and turns a bad one into a pending Java exception. The range
 * predicates have no side effects and look at whole messages, leaning on the math helpers for
 * locations and on a finiteness test for loose floats. The Check functions pair a test with
 * RefuseArgument, so a caller gets one bool and must return at once when it is false.
 */
#include "render/photo/api/argument_checks.h"

#include <cmath>
#include <string>

#include "base/logging.h"
#include "render/photo/api/jni_errors.h"
#include "render/photo/math/camera.h"

namespace vzd_photo {
namespace api {
namespace {

// Floats widen to double exactly, so a finite one stays finite. An empty list counts as finite.
bool AllFinite(std::initializer_list<double> values) {
  for (const double v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

bool RectInRange(const LatLngRectangle& rect) {
  // The corners are tested separately and not compared, so their order does not matter here.
  return math::LocationInRange(rect.southwest()) && math::LocationInRange(rect.northeast());
}

}  // namespace

bool RenderOptionsInRange(const RenderOptions& o) {
  // Finiteness is the whole rule: negative or huge values pass.
  return AllFinite({o.first_alpha(), o.second_alpha(), o.road_label_alpha(), o.rail_alpha(), o.rail_width(),
                    o.nav_arrow_alpha(), o.tile_resolution_scale()});
}

bool IconOptionsInRange(const IconOptions& o) {
  // Icons carry loose coordinates; gathering them into a Location applies the same limits as for
  // other positions.
  carmo_shared::geom::Location position;
  position.set_lat_degrees(o.latitude());
  position.set_lng_degrees(o.longitude());
  position.set_altitude_meters(o.altitude());
  return math::LocationInRange(position) && AllFinite({o.aux_value(), o.scale(), o.anchor_x(), o.anchor_y()});
}

bool ConnectivityInRange(const AreaConnectivityResponse& response) {
  for (const Vertex& v : response.vertices()) {
    if (!math::LocationInRange(v.location())) return false;
  }
  for (const ContinuationToken& c : response.continuations()) {
    if (!RectInRange(c.area())) return false;
  }
  return RectInRange(response.bounds());
}

bool RefuseArgument(JNIEnv* env, const char* entry, const char* what) {
  // The entry point's name goes to the log alone; Java sees just the text, such as "number out of
  // range".
  LOG(WARNING) << "photo: " << entry << " refused: " << what << " out of range";
  const std::string text = std::string(what) + " out of range";
  ThrowJavaException(env, kJavaIllegalArgumentException, text.c_str());
  return false;
}

bool CheckCamera(JNIEnv* env, const char* entry, const carmo_shared::geom::Camera& camera, bool on_screen) {
  // The refusal runs only when the range test fails, and its false becomes the result.
  return math::CameraInRange(camera, on_screen) || RefuseArgument(env, entry, "carmo_shared::geom::Camera");
}

bool CheckLocation(JNIEnv* env, const char* entry, const carmo_shared::geom::Location& location) {
  return math::LocationInRange(location) || RefuseArgument(env, entry, "carmo_shared::geom::Location");
}

bool CheckRenderOptions(JNIEnv* env, const char* entry, const RenderOptions& options) {
  return RenderOptionsInRange(options) || RefuseArgument(env, entry, "vzd_photo::api::RenderOptions");
}

bool CheckFinite(JNIEnv* env, const char* entry, double value) {
  return std::isfinite(value) || RefuseArgument(env, entry, "number");
}

}  // namespace api
}  // namespace vzd_photo

// The numbers Java hands the renderer, as arguments and inside messages. An
// entry point refuses one out of range with java.lang.IllegalArgumentException
// before calling the operation, as it refuses a message that does not parse:
// NaN, infinite or off-earth values would otherwise come back as angles,
// positions and cameras made of NaN.
#ifndef VZD_RENDER_PHOTO_API_ARGUMENT_CHECKS_H_
#define VZD_RENDER_PHOTO_API_ARGUMENT_CHECKS_H_

#include <jni.h>

#include "render/photo/proto/portable_zaphro_proto.sx.h"
#include "shared/common/geom/camera.sx.h"

namespace vzd_photo {
namespace api {

// Every float finite.
bool RenderOptionsInRange(const RenderOptions& options);
// The position fields that are present, read as a location, in range
// (math::LocationInRange), and every float finite.
bool IconOptionsInRange(const IconOptions& options);
// Every location of the answer (vertices, bounds, continuation areas) in
// range.
bool ConnectivityInRange(const AreaConnectivityResponse& response);

// Raises code 6 with "<what> out of range" and logs one line naming the
// entry point; false, so that a check reads `if (!...) return`.
bool RefuseArgument(JNIEnv* env, const char* entry, const char* what);

// The checks of the entry points: true when in range, else RefuseArgument.
bool CheckCamera(JNIEnv* env, const char* entry, const carmo_shared::geom::Camera& camera, bool on_screen);
bool CheckLocation(JNIEnv* env, const char* entry, const carmo_shared::geom::Location& location);
bool CheckRenderOptions(JNIEnv* env, const char* entry, const RenderOptions& options);
bool CheckFinite(JNIEnv* env, const char* entry, double value);

}  // namespace api
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_API_ARGUMENT_CHECKS_H_

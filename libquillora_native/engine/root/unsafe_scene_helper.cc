/*
 * Turns document events into engine types and passes them to the scene. The event handlers share
 * one path: drop events the engine caused, check and convert the message, then call the root
 * controller or a setter below. A refused event is logged and leaves the scene as it was. The
 * setters take engine types and know nothing of origins, so they can also be called directly. Page
 * bounds and background image depend on each other through the shared background state: whichever
 * arrives second completes the image's bounds.
 */
#include "engine/root/unsafe_scene_helper.h"

#include <utility>
#include <vector>

#include "engine/camera/drawable_range.h"
#include "engine/public/proto_validators.h"
#include "engine/rendering/gl_managers/gl_resource_manager.h"
#include "engine/root/root_controller.h"
#include "engine/scene/page/page_border.h"
#include "engine/scene/page/page_bounds.h"
#include "engine/scene/types/rect_functions.h"
#include "engine/util/dbg/errors.h"
#include "engine/util/dbg/log.h"
#include "engine/util/proto/serialize.h"
#include "engine/util/security/range_checks.h"

namespace quillora {
namespace {

// Compares with ENGINE alone, so an event of any other origin is treated as an outside change.
bool FromEngine(const proto::SourceDetails& source) {
  return source.origin() == proto::SourceDetails_Origin_ENGINE;
}

// The engine's form of the event's source; a failed conversion is reported
// under `check` and the event goes on.
SourceDetails SceneSource(const proto::SourceDetails& source, const char* check) {
  SourceDetails scene_source;
  ::quillora::Expect(util::ReadFromProto(source, &scene_source), check, __PRETTY_FUNCTION__,
                     __FILE__, __LINE__);
  return scene_source;
}

// Text reported when a source cannot be converted; shared by the element handlers, while page
// bounds pass their own.
constexpr char kElementSourceCheck[] = "util::ReadFromProto(sourceDetails, &sceneSourceDetails)";

// Whether an added element goes to the scene: not one the engine made, and
// only when valid.
bool AcceptsElement(const proto::ElementBundle& bundle, const proto::SourceDetails& source) {
  // The origin is tested first, so the engine's own bundles cost no validation and log no error.
  if (FromEngine(source)) return false;
  if (!IsValidBundle(bundle)) {
    QN_LOG(kLogCategoryError, "Unable to validate proto.");
    return false;
  }
  return true;
}

}  // namespace

void UnsafeSceneHelper::ElementAdded(const proto::ElementBundle& bundle,
                                     const std::string& below_uuid,
                                     const proto::SourceDetails& source) {
  if (!AcceptsElement(bundle, source)) return;
  root_->AddElementBelow(bundle, SceneSource(source, kElementSourceCheck), below_uuid);
}

void UnsafeSceneHelper::ElementAdded(proto::ElementBundle&& bundle, const std::string& below_uuid,
                                     const proto::SourceDetails& source) {
  if (!AcceptsElement(bundle, source)) return;
  // The bundle is given up only here, after it was accepted, so a refused one is still whole in
  // the caller's hands. The source is a separate argument, so its conversion does not depend on
  // the bundle.
  root_->AddElementBelow(std::move(bundle), SceneSource(source, kElementSourceCheck), below_uuid);
}

void UnsafeSceneHelper::ElementsMutated(const proto::ElementMutation& mutation,
                                        const proto::SourceDetails& source) {
  if (FromEngine(source)) return;
  if (!IsValidMutation(mutation)) {
    QN_LOG(kLogCategoryError, "Unable to validate proto.");
    return;
  }
  // The uuid count drives the loop and also indexes the transforms, so the message must hold a
  // transform for each uuid.
  const int n = mutation.uuid_size();
  std::vector<std::string> uuids(n);
  std::vector<glm::mat4> matrices(n, glm::mat4(1.0f));
  for (int i = 0; i < n; ++i) {
    uuids[i] = mutation.uuid(i);
    // Every matrix is read before anything reaches the scene, so one unreadable transform drops
    // the whole mutation. With two elements and a bad second transform, the first does not move
    // either.
    if (!util::ReadFromProto(mutation.transform(i), &matrices[i])) {
      QN_LOG(kLogCategoryError, "Failed to read transform from AffineTransform");
      return;
    }
  }
  const SourceDetails scene_source = SceneSource(source, kElementSourceCheck);
  root_->SetTransforms(uuids, matrices, scene_source);
}

void UnsafeSceneHelper::ElementsRemoved(const proto::ElementIdList& ids,
                                        const proto::SourceDetails& source) {
  if (FromEngine(source)) return;
  // Converted once for the whole list, so a bad source is reported once and not per element.
  const SourceDetails scene_source = SceneSource(source, kElementSourceCheck);
  for (const std::string& uuid : ids.uuid()) {
    QN_LOG(kLogCategoryEngine, "Got Engine RemoveElement for UUID: %s", uuid.c_str());
    // Elements go one at a time; unlike mutations, this is not all or nothing.
    root_->RemoveElement(uuid, scene_source);
  }
}

void UnsafeSceneHelper::PageBoundsChanged(const proto::Rect& bounds,
                                          const proto::SourceDetails& source) {
  if (FromEngine(source)) return;
  rect r;
  if (!util::ReadFromProto(bounds, &r)) {
    QN_LOG(kLogCategoryError, "malformed bounds");
    return;
  }
  // The document keeps them as given; the engine keeps the page it has.
  if (!IsDrawableWorldRect(r, kImageViewPx)) {
    QN_LOG(kLogCategoryError, "Refusing page bounds %s beyond the drawable world range",
           r.ToString().c_str());
    return;
  }
  SetPageBounds(
      r, SceneSource(source, "util::ReadFromProto(source_details, &source_details_internal)"));
}

// Bounds without area are stored too, but they move neither the camera nor the image. The scene is
// redrawn in both cases.
void UnsafeSceneHelper::SetPageBounds(const rect& bounds, const SourceDetails& source) {
  const Services& services = root_->services();
  services.Get<PageBounds>()->SetBounds(bounds, source);
  if (bounds.Area() > 0.0f) {
    BackgroundImage* image = nullptr;
    // An image set before there was a page has bounds without area and now takes the page's. An
    // image that already has an area keeps it. The negated comparison also catches a NaN area.
    if (services.Get<GLResourceManager>()->background_state->GetImage(&image) &&
        !(image->bounds.Area() > 0.0f)) {
      image->bounds = bounds;
    }
    // This replaces the current view, so a caller that wants another camera position must set it
    // after the bounds.
    services.Get<CameraController>()->SetCameraPosition(bounds);
  }
  services.Get<SceneGraphRenderer>()->Invalidate();
}

void UnsafeSceneHelper::BackgroundColorChanged(const proto::Color& color,
                                               const proto::SourceDetails& source) {
  if (FromEngine(source)) return;
  QN_LOG(kLogCategoryEngine, "Setting background color");
  const uint32_t argb = color.argb();
  // The colour is packed as ARGB, 8 bits each with alpha on top. 0x80FF0000 gives red 1, green and
  // blue 0 and alpha 128 / 255 = 0.50.
  const auto channel = [argb](int shift) {
    return static_cast<float>((argb >> shift) & 0xFF) / 255.0f;
  };
  SetBackgroundColor(glm::vec4(channel(16), channel(8), channel(0), channel(24)));
}

void UnsafeSceneHelper::SetBackgroundColor(glm::vec4 rgba) {
  QN_LOG(kLogCategoryEngine, "Setting background to solid color (r,g,b,a)=(%.2f, %.2f, %.2f, %.2f)",
         rgba.r, rgba.g, rgba.b, rgba.a);
  // The renderer blends with GL_ONE and GL_ONE_MINUS_SRC_ALPHA, which expects colour already
  // multiplied by alpha. Callers pass it unmultiplied: (1, 0, 0, 0.5) becomes (0.5, 0, 0, 0.5),
  // and multiplying beforehand would darken it twice.
  const glm::vec4 premultiplied(rgba.r * rgba.a, rgba.g * rgba.a, rgba.b * rgba.a, rgba.a);
  GLResourceManager* resources = root_->services().Get<GLResourceManager>();
  resources->background_state->SetColor(*resources->texture_manager, premultiplied);
  root_->services().Get<SceneGraphRenderer>()->Invalidate();
}

void UnsafeSceneHelper::BackgroundImageChanged(const proto::BackgroundImageInfo& image,
                                               const proto::SourceDetails& source) {
  if (FromEngine(source)) return;
  QN_LOG(kLogCategoryPageBounds, "BackgroundImageChanged");
  QN_LOG(kLogCategoryEngine, "Setting background image to uri %s.", image.uri().c_str());
  // With neither explicit bounds nor a page, the default rectangle goes on to the image; if it has
  // no area, SetPageBounds replaces it once a page arrives.
  rect bounds;
  if (image.has_first_instance_bounds()) {
    if (!util::ReadFromProto(image.first_instance_bounds(), &bounds)) {
      QN_LOG(kLogCategoryError, "Malformed firstInstanceBounds");
      return;
    }
    // Tested before the background state is touched, so a refusal keeps the current background.
    if (!IsDrawableWorldRect(bounds, kImageViewPx)) {
      QN_LOG(kLogCategoryError,
             "Refusing background image bounds %s beyond the drawable world range",
             bounds.ToString().c_str());
      return;
    }
    QN_LOG(kLogCategoryPageBounds, "bg image has explicit bounds of %s", bounds.ToString().c_str());
  } else {
    const PageBounds* page = root_->services().Get<PageBounds>();
    if (page->HasPage()) {
      bounds = page->EffectivePageRect();
      QN_LOG(kLogCategoryPageBounds, "bg image does not have bounds; setting to %s",
             bounds.ToString().c_str());
    }
  }
  SetBackgroundImage(bounds, image.uri());
}

// Takes the bounds as given; the range test for bounds from a document is in
// BackgroundImageChanged.
void UnsafeSceneHelper::SetBackgroundImage(const rect& bounds, const std::string& uri) {
  GLResourceManager* resources = root_->services().Get<GLResourceManager>();
  resources->background_state->SetImage(*resources->texture_manager, TextureInfo(uri), bounds);
  root_->services().Get<SceneGraphRenderer>()->Invalidate();
}

void UnsafeSceneHelper::BorderChanged(const proto::Border& border,
                                      const proto::SourceDetails& source) {
  if (FromEngine(source)) return;
  // An absent uri is a request to remove the border; a present but empty one is an error and keeps
  // the border there is.
  if (!border.has_uri()) {
    QN_LOG(kLogCategoryEngine, "clearing page border");
    ClearBorder();
    return;
  }
  QN_LOG(kLogCategoryEngine, "Setting page border to uri: %s", border.uri().c_str());
  if (border.uri().empty()) {
    QN_LOG(kLogCategoryError, "could not set page border, missing param uri");
    return;
  }
  SetBorder(border.uri(), border.scale());
}

void UnsafeSceneHelper::SetBorder(const std::string& uri, float scale) {
  // Both ends are accepted. The test comes before a border is built, so a refused scale leaves the
  // current one in place.
  if (!InClosedRange(scale, 0.00001f, 10000.0f)) {
    QN_LOG(kLogCategoryError, "could not set page border, invalid scale (%.2f)", scale);
    return;
  }
  PageBorder border;
  border.Set(TextureInfo(uri), scale);
  root_->SetPageBorder(std::move(border));
}

// A default PageBorder is not enabled, so the root renderer skips drawing it.
void UnsafeSceneHelper::ClearBorder() { root_->SetPageBorder(PageBorder()); }

}  // namespace quillora

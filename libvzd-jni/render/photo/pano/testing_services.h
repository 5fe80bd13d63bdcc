// Fakes for the panorama tests: a clock, a scheduler that keeps its tasks, a tile
// service that answers at once with a solid image per tile, and photo
// messages.
#ifndef VZD_RENDER_PHOTO_PANO_TESTING_SERVICES_H_
#define VZD_RENDER_PHOTO_PANO_TESTING_SERVICES_H_

#include <GLES2/gl2.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "render/photo/api/request.h"
#include "render/photo/api/services.h"
#include "render/photo/pano/mesh_manager.h"
#include "render/photo/proto/portable_zaphro_proto.sx.h"

namespace vzd_photo {
namespace pano {

// A photo "p" of the given image size and nothing else.
inline api::Photo MakePhoto(int width, int height) {
  api::Photo photo;
  photo.mutable_id()->set_id("p");
  photo.mutable_image_size()->set_width(width);
  photo.mutable_image_size()->set_height(height);
  return photo;
}

// A monotonic clock the test sets by hand.
class FakeClock : public Clock {
 public:
  int64_t NowNanos() const override { return now; }
  int64_t now = 1000000000;
};

class KeepingScheduler : public api::SchedulingService {
 public:
  // A retained task stays its owner's: it is kept in a container, as Java does.
  void ScheduleTask(api::Task* task) override {
    if (task->retained()) {
      retained.push_back(std::make_unique<api::TaskContainer>(task));
    } else {
      tasks.emplace_back(task);
    }
  }
  // Runs and drops every task, as a Java worker would through its container.
  void RunAll() {
    auto pending = std::move(tasks);
    for (auto& task : pending) {
      api::TaskContainer container(task.release());
      container.Run();
    }
    auto kept = std::move(retained);
    for (auto& container : kept) container->Run();
  }
  std::vector<std::unique_ptr<api::Task>> tasks;
  std::vector<std::unique_ptr<api::TaskContainer>> retained;
};

// Answers each request at once with a 2 × 2 RGBA image of colour(x, y, zoom),
// or with no image when `fail` says so.
class SolidTileService : public api::TileService {
 public:
  using Colour = std::array<uint8_t, 4>;
  explicit SolidTileService(std::function<Colour(int, int, int)> colour) : colour_(std::move(colour)) {}

  void Request(api::Request<api::Tile, api::Image>* request) override {
    ++requests;
    api::RequestContainer<api::Tile, api::Image> container(request);
    const api::Tile tile = container.RawRequest();
    if (fail) {
      container.Complete(nullptr);
      return;
    }
    auto image = std::make_unique<api::Image>();
    image->width = 2;
    image->height = 2;
    image->format = GL_RGBA;
    const Colour c = colour_(static_cast<int>(tile.x()), static_cast<int>(tile.y()),
                             static_cast<int>(tile.zoom()));
    for (int i = 0; i < 4; ++i) image->pixels.insert(image->pixels.end(), c.begin(), c.end());
    container.Complete(std::move(image));
  }
  void Cancel(const api::Tile&) override {}

  int requests = 0;
  bool fail = false;

 private:
  std::function<Colour(int, int, int)> colour_;
};

}  // namespace pano
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_PANO_TESTING_SERVICES_H_

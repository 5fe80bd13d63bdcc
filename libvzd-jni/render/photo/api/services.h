// The platform services the renderer reaches through Java: Java implements
// these interfaces through directors (directors.h).
#ifndef VZD_RENDER_PHOTO_API_SERVICES_H_
#define VZD_RENDER_PHOTO_API_SERVICES_H_

#include "render/photo/api/image.h"
#include "render/photo/api/request.h"
#include "render/photo/proto/portable_zaphro_proto.sx.h"

namespace vzd_photo {
namespace api {

template <typename Req, typename Resp>
class Service {
 public:
  virtual ~Service() = default;
  // Hands a pending request to Java; its owner keeps it.
  virtual void Request(api::Request<Req, Resp>* request) = 0;
  // Withdraws the request with this message.
  virtual void Cancel(const Req& request) = 0;
};

using TextService = Service<Text, Image>;
using TileService = Service<Tile, Image>;
using IconService = Service<IconSource, Image>;
using ConnectivityService = Service<AreaConnectivityRequest, AreaConnectivityResponse>;

class SchedulingService {
 public:
  virtual ~SchedulingService() = default;
  // Java's task container owns a task that is not retained from then on.
  virtual void ScheduleTask(Task* task) = 0;
};

// Hands out the services; null where Java offers none.
class PlatformContext {
 public:
  virtual ~PlatformContext() = default;
  virtual SchedulingService* getSchedulingService() { return nullptr; }
  virtual TextService* getTextService() { return nullptr; }
  virtual TileService* getTileService() { return nullptr; }
  virtual IconService* getIconService() { return nullptr; }
  virtual ConnectivityService* getConnectivityService() { return nullptr; }
};

// The outcome of photo creation.
class Callback {
 public:
  virtual ~Callback() = default;
  virtual void onComplete(int status, const PhotoHandle& handle) {
    (void)status;
    (void)handle;
  }
};

}  // namespace api
}  // namespace vzd_photo

#endif  // VZD_RENDER_PHOTO_API_SERVICES_H_

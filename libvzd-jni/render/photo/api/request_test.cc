/*
 * Tests the shared-mutex link between renderer objects and the containers Java holds, first step
 * by step on one thread, then with two threads racing. The fakes count their calls, and images and
 * tasks bump an atomic counter when destroyed, so a leak shows as too low a count and a double
 * destruction as too high. The tests delete containers as Java would release them, and requests
 * and retained tasks as the renderer would.
 */
#include "render/photo/api/request.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "render/photo/api/image.h"
#include "render/photo/proto/portable_zaphro_proto.sx.h"

namespace vzd_photo {
namespace api {
namespace {

// Counts its own destruction. Complete takes a unique_ptr to the base Image, so the count relies
// on Image's virtual destructor. The counter is atomic because either thread may destroy an image.
struct CountedImage : Image {
  explicit CountedImage(std::atomic<int>* destroyed) : destroyed(destroyed) {}
  ~CountedImage() override { ++*destroyed; }
  std::atomic<int>* destroyed;
};

class FakeRequest : public Request<Tile, Image> {
 public:
  FakeRequest() { tile_.set_x(7); }
  // Unwrap comes first, while the overrides and members still exist. Left to the base destructor,
  // it would run after tile_ and image_ are gone, and a racing Complete could still get in.
  ~FakeRequest() override { Unwrap(); }
  void OnComplete(std::unique_ptr<Image> image) override {
    ++completions;
    image_ = std::move(image);
  }
  Tile GetRequest() const override { return tile_; }
  void OnAccepted() override { ++accepted; }

  int completions = 0;
  int accepted = 0;

 private:
  Tile tile_;
  std::unique_ptr<Image> image_;
};

using Container = RequestContainer<Tile, Image>;

// Every order of releasing the container (R), destroying the request (D) and
// completing it (K); a completion needs the container, so K comes before R.
TEST(RequestContainerTest, EveryOrderOfReleaseDestroyAndCompletion) {
  // In KRD and KDR the request takes the image and destroys it at D. In DKR the link is already
  // cut, so Complete destroys the image itself. RD and DR create no image.
  struct Case {
    std::string order;
    bool delivered;
  } cases[] = {{"KRD", true}, {"KDR", true}, {"DKR", false}, {"RD", false}, {"DR", false}};
  for (const Case& c : cases) {
    std::atomic<int> destroyed{0};
    auto* request = new FakeRequest;
    auto* container = new Container(request);
    EXPECT_EQ(request->accepted, 1);
    EXPECT_EQ(container->RawRequest().x(), 7u);
    // -1 means not read yet. The count is copied out while the request is alive, because in DKR
    // the K step must not read a deleted request.
    int completions = -1;
    bool request_alive = true;
    for (char step : c.order) {
      if (step == 'K') {
        container->Complete(std::make_unique<CountedImage>(&destroyed));
        if (request_alive) completions = request->completions;
      } else if (step == 'D') {
        if (completions < 0) completions = request->completions;
        delete request;
        request_alive = false;
        // A container that outlives its request answers with an empty Tile, so x is unset. In RD
        // and KRD the container is already null and is not called.
        EXPECT_FALSE(container != nullptr && container->RawRequest().has_x()) << c.order;
      } else {
        delete container;
        container = nullptr;
      }
    }
    EXPECT_EQ(completions, c.delivered ? 1 : 0) << c.order;
    // The image is destroyed once: by the request that took it, or at once.
    EXPECT_EQ(destroyed.load(), c.order.find('K') == std::string::npos ? 0 : 1) << c.order;
  }
}

TEST(RequestContainerTest, NullCompletionReachesTheRequestAsFailure) {
  FakeRequest request;
  Container container(&request);
  // Null is passed on rather than swallowed, so OnComplete counts it although no image arrives.
  container.Complete(nullptr);
  EXPECT_EQ(request.completions, 1);
}

TEST(RequestContainerTest, ContainerReleasedFirstLeavesNothingToClear) {
  auto request = std::make_unique<FakeRequest>();
  { Container container(request.get()); }
  request.reset();  // its destructor finds no container
  SUCCEED();
}

// Java threads complete and release containers while the GL thread destroys
// the requests: clean under ThreadSanitizer, and every image freed once.
TEST(RequestContainerTest, JavaThreadCompletionsRaceGlThreadDestruction) {
  constexpr int kCount = 2000;
  std::atomic<int> destroyed{0};
  std::vector<FakeRequest*> requests;
  std::vector<Container*> containers;
  for (int i = 0; i < kCount; ++i) {
    requests.push_back(new FakeRequest);
    containers.push_back(new Container(requests.back()));
  }
  // Holds both threads back until both exist, so that their loops overlap.
  std::atomic<bool> go{false};
  std::thread java([&] {
    while (!go.load()) std::this_thread::yield();
    for (Container* c : containers) {
      // The result depends on who wins and is ignored; the call is there to race reading the
      // request against its deletion.
      c->RawRequest();
      c->Complete(std::make_unique<CountedImage>(&destroyed));
      delete c;
    }
  });
  std::thread gl([&] {
    while (!go.load()) std::this_thread::yield();
    for (FakeRequest* r : requests) delete r;
  });
  go = true;
  java.join();
  gl.join();
  // With all requests and containers deleted, each of the 2000 images has died once, either in
  // Complete or with the request that took it.
  EXPECT_EQ(destroyed.load(), kCount);
}

class FakeTask : public Task {
 public:
  FakeTask(bool retained, std::atomic<int>* destroyed) : Task(retained), destroyed_(destroyed) {}
  ~FakeTask() override {
    Unwrap();
    ++*destroyed_;
  }
  void Run() override { ++runs; }
  int runs = 0;

 private:
  std::atomic<int>* destroyed_;
};

TEST(TaskContainerTest, PlainTaskDiesWithItsContainerRetainedOneStays) {
  std::atomic<int> destroyed{0};
  auto* plain = new FakeTask(false, &destroyed);
  auto* container = new TaskContainer(plain);
  container->Run();
  container->Run();
  EXPECT_EQ(plain->runs, 2);
  // Deletes the task as well, so plain must not be used after this; its run count is read before.
  delete container;
  EXPECT_EQ(destroyed.load(), 1);

  auto retained = std::make_unique<FakeTask>(true, &destroyed);
  container = new TaskContainer(retained.get());
  container->Run();
  delete container;
  EXPECT_EQ(destroyed.load(), 1);
  EXPECT_EQ(retained->runs, 1);

  // Destroyed by its owner first: the container's run and release do nothing.
  container = new TaskContainer(retained.get());
  retained.reset();
  EXPECT_EQ(destroyed.load(), 2);
  container->Run();
  delete container;
  EXPECT_EQ(destroyed.load(), 2);
}

// The tasks are retained, so deleting a container leaves its task alone and the owner's loop is
// the only one to delete it. With plain tasks both sides could delete the same object.
TEST(TaskContainerTest, WorkerRunsRaceOwnerDestruction) {
  constexpr int kCount = 1000;
  std::atomic<int> destroyed{0};
  std::vector<FakeTask*> tasks;
  std::vector<TaskContainer*> containers;
  for (int i = 0; i < kCount; ++i) {
    tasks.push_back(new FakeTask(true, &destroyed));
    containers.push_back(new TaskContainer(tasks.back()));
  }
  std::thread worker([&] {
    for (TaskContainer* c : containers) {
      c->Run();
      delete c;
    }
  });
  for (FakeTask* t : tasks) delete t;
  worker.join();
  EXPECT_EQ(destroyed.load(), kCount);
}

}  // namespace
}  // namespace api
}  // namespace vzd_photo

// The default instances of a schema file and of the files it imports are made
// once, on first use, also when several threads use them first at once. This
// test runs in its own process so that nothing has made them before.
#include <atomic>
#include <thread>
#include <vector>

#include "gtest/gtest.h"
#include "proto/qengine.sx.h"

namespace quillora {
namespace {

TEST(FirstUseTest, ConcurrentFirstUsesShareOneSetOfDefaults) {
  constexpr int kThreads = 8;
  std::atomic<bool> go{false};
  std::vector<const proto::Command*> commands(kThreads);
  std::vector<const proto::Rect*> rects(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      while (!go.load()) std::this_thread::yield();
      proto::Command command;  // constructing a message makes the defaults
      rects[i] = &command.camera_position();
      commands[i] = &proto::Command::default_instance();
    });
  }
  go = true;
  for (auto& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(commands[i], commands[0]);
    EXPECT_EQ(rects[i], &proto::Rect::default_instance());
  }
  // Sub-message pointers of a default instance are the defaults of their types.
  EXPECT_EQ(&proto::CreateDocument::default_instance().snapshot(),
            &proto::Snapshot::default_instance());
  EXPECT_EQ(&proto::Snapshot::default_instance().page_properties().bounds(),
            &proto::Rect::default_instance());
}

}  // namespace
}  // namespace quillora

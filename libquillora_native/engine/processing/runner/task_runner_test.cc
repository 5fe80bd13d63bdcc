/*
 * Drives a TaskRunner from the test thread, which plays the GL thread, against a frame state whose
 * host records the rates sent. Each RecordingTask notes its number in a shared Journal when
 * executed and when posted, and its callbacks wait at or open Gates to hold the two threads at a
 * chosen point. The tests then compare the recorded order, the rates and the number of live tasks
 * with what was pushed.
 */
#include "engine/processing/runner/task_runner.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/public/mock_engine_listener.h"
#include "engine/scene/frame_state/testing/recording_platform.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A frame state whose host records every rate asked of it.
struct Frames {
  std::shared_ptr<testing::RecordingPlatform> platform =
      std::make_shared<testing::RecordingPlatform>();
  std::shared_ptr<FrameState> state = std::make_shared<FrameState>(
      platform, std::make_shared<::testing::NiceMock<MockEngineListener>>());
};

// Records what happens to numbered tasks.
struct Journal {
  // Guards executed and execute_threads, which the worker appends to; posted is touched on the
  // test thread alone and needs no lock.
  std::mutex mutex;
  std::vector<int> executed;
  std::vector<int> posted;
  std::vector<std::thread::id> execute_threads;
  std::atomic<int> executing{0};
  std::atomic<int> max_executing{0};
};

class RecordingTask : public Task {
 public:
  RecordingTask(int n, Journal* journal, std::function<void()> during = nullptr,
                std::function<void()> after_post = nullptr)
      : n_(n), journal_(journal), during_(std::move(during)), after_post_(std::move(after_post)) {}

  void Execute() override {
    const int now = ++journal_->executing;
    int seen = journal_->max_executing.load();
    // Raises the maximum to now without losing a larger value. A failed exchange reloads seen, so
    // the loop ends once the stored maximum is at least now. With one worker it never passes 1.
    while (now > seen && !journal_->max_executing.compare_exchange_weak(seen, now)) {
    }
    if (during_) during_();
    {
      std::lock_guard<std::mutex> lock(journal_->mutex);
      journal_->executed.push_back(n_);
      journal_->execute_threads.push_back(std::this_thread::get_id());
    }
    executed_ = true;
    --journal_->executing;
  }
  void OnPostExecute() override {
    EXPECT_TRUE(executed_.load()) << "post-executed before its Execute returned";
    EXPECT_EQ(std::this_thread::get_id(), main_thread_);
    journal_->posted.push_back(n_);
    if (after_post_) after_post_();
  }

 private:
  int n_;
  Journal* journal_;
  std::function<void()> during_;
  std::function<void()> after_post_;
  std::atomic<bool> executed_{false};
  // Taken when the task is built, so tasks must be made on the thread that will service the
  // runner.
  std::thread::id main_thread_ = std::this_thread::get_id();
};

// A gate that Execute waits at until the test opens it.
class Gate {
 public:
  // Both kinds of waiter share one condition variable, so each change wakes all of them and each
  // rechecks its own flag. The flags are never cleared: opening before anyone waits works, and an
  // open gate lets later callers straight through.
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    entered_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
  }
  void WaitUntilEntered() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return entered_; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool open_ = false;
};

// Services the runner until `count` tasks are posted (or a few seconds pass).
void ServiceUntil(TaskRunner* runner, Journal* journal, size_t count) {
  // The deadline turns a runner that never posts into a failed expectation in the caller instead
  // of an endless loop.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (journal->posted.size() < count && std::chrono::steady_clock::now() < deadline) {
    runner->ServiceMainThreadTasks();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST(TaskRunnerTest, ExecutesInPushOrderOnOneWorkerAndPostsInTheSameOrder) {
  Frames frames;
  Journal journal;
  TaskRunner runner(frames.state);
  for (int i = 0; i < 20; ++i) {
    // Task 0 sleeps 200 * 20 = 4000 microseconds and task 19 only 200.
    runner.PushTask(std::make_shared<RecordingTask>(i, &journal, [i] {
      // Early tasks take longest, so overlap or reordering would show.
      std::this_thread::sleep_for(std::chrono::microseconds(200 * (20 - i)));
    }));
  }
  ServiceUntil(&runner, &journal, 20);
  std::vector<int> expected(20);
  for (int i = 0; i < 20; ++i) expected[i] = i;
  // Once all 20 are posted the worker has nothing left to append, so the journal is read without
  // its mutex.
  EXPECT_EQ(journal.executed, expected);
  EXPECT_EQ(journal.posted, expected);
  EXPECT_EQ(journal.max_executing.load(), 1);
  for (const auto& id : journal.execute_threads) {
    EXPECT_EQ(id, journal.execute_threads[0]);
    EXPECT_NE(id, std::this_thread::get_id());
  }
}

TEST(TaskRunnerTest, HoldsOneFramerateRequestUntilTheLastPostExecute) {
  Frames frames;
  Journal journal;
  TaskRunner runner(frames.state);
  runner.ServiceMainThreadTasks();
  EXPECT_THAT(frames.platform->sent, IsEmpty()) << "an idle runner requests no frames";

  Gate gate;
  runner.PushTask(std::make_shared<RecordingTask>(0, &journal, [&] { gate.Wait(); }));
  EXPECT_EQ(frames.state->GetTargetFramerate(), 30u);
  runner.PushTask(std::make_shared<RecordingTask>(1, &journal));
  EXPECT_EQ(frames.state->GetTargetFramerate(), 30u);
  // The second request was held before the first went: the host saw no dip.
  EXPECT_THAT(frames.platform->sent, ElementsAre(30u));

  // A running Execute is not waited for; the request stays.
  gate.WaitUntilEntered();
  runner.ServiceMainThreadTasks();
  EXPECT_TRUE(journal.posted.empty());
  EXPECT_EQ(frames.state->GetTargetFramerate(), 30u);

  gate.Open();
  ServiceUntil(&runner, &journal, 1);
  // One service may post both tasks if the second completes quickly, and then the request is
  // already gone. The rate is checked only when task 1 is still outstanding.
  if (journal.posted.size() == 1) {
    EXPECT_EQ(frames.state->GetTargetFramerate(), 30u);
  }
  ServiceUntil(&runner, &journal, 2);
  EXPECT_THAT(journal.posted, ElementsAre(0, 1));
  EXPECT_EQ(frames.state->GetTargetFramerate(), 0u);
  EXPECT_THAT(frames.platform->sent, ElementsAre(30u, 0u));
}

// Task 1 completes while task 0 is being posted (task 2 has begun, so the
// worker has handed 1 over): that frame posts only 0, the next one 1.
TEST(TaskRunnerTest, ATaskCompletingDuringTheServiceWaitsForTheNext) {
  Frames frames;
  Journal journal;
  TaskRunner runner(frames.state);
  Gate first, second;
  // Task 0 has no work of its own. Its post lets task 1 finish, then waits for task 2 to begin, by
  // which time the worker has put 1 into completed_.
  runner.PushTask(std::make_shared<RecordingTask>(0, &journal, nullptr, [&] {
    first.Open();
    second.WaitUntilEntered();
  }));
  runner.PushTask(std::make_shared<RecordingTask>(1, &journal, [&] { first.Wait(); }));
  runner.PushTask(std::make_shared<RecordingTask>(2, &journal, [&] { second.Wait(); }));
  first.WaitUntilEntered();  // 0 has completed, 1 has not
  runner.ServiceMainThreadTasks();
  EXPECT_THAT(journal.posted, ElementsAre(0));
  // Task 1 was left in completed_, because the first service took its batch before posting 0.
  runner.ServiceMainThreadTasks();
  EXPECT_THAT(journal.posted, ElementsAre(0, 1));
  EXPECT_EQ(frames.state->GetTargetFramerate(), 30u) << "task 2 is still in flight";
  second.Open();
  ServiceUntil(&runner, &journal, 3);
  EXPECT_THAT(journal.posted, ElementsAre(0, 1, 2));
  EXPECT_EQ(frames.state->GetTargetFramerate(), 0u);
  EXPECT_THAT(frames.platform->sent, ElementsAre(30u, 0u));
}

// A post that services the runner again (a host drawing from inside a
// callback) posts what is left of the outer batch first, then the newer.
TEST(TaskRunnerTest, AServiceFromInsideAPostKeepsThePushOrder) {
  Frames frames;
  Journal journal;
  TaskRunner runner(frames.state);
  Gate third, fifth;
  runner.PushTask(std::make_shared<RecordingTask>(0, &journal, nullptr, [&] {
    third.Open();
    fifth.WaitUntilEntered();  // 2 and 3 have completed since the service began
    // Here ready_ still holds 1 and completed_ holds 2 and 3. The inner call appends those two and
    // posts 1, 2, 3, so the outer loop finds nothing left when it resumes.
    runner.ServiceMainThreadTasks();
  }));
  runner.PushTask(std::make_shared<RecordingTask>(1, &journal));
  runner.PushTask(std::make_shared<RecordingTask>(2, &journal, [&] { third.Wait(); }));
  runner.PushTask(std::make_shared<RecordingTask>(3, &journal));
  runner.PushTask(std::make_shared<RecordingTask>(4, &journal, [&] { fifth.Wait(); }));
  third.WaitUntilEntered();  // 0 and 1 have completed
  runner.ServiceMainThreadTasks();
  EXPECT_THAT(journal.posted, ElementsAre(0, 1, 2, 3));
  fifth.Open();
  ServiceUntil(&runner, &journal, 5);
  EXPECT_THAT(journal.posted, ElementsAre(0, 1, 2, 3, 4));
  EXPECT_EQ(frames.state->GetTargetFramerate(), 0u);
}

TEST(TaskRunnerTest, DestructionWaitsForTheRunningTaskAndPostsNothing) {
  Frames frames;
  Journal journal;
  // The count covers the whole process, so the test compares against a baseline rather than zero.
  const uint32_t live_before = Task::LiveCount();
  Gate gate;
  // Declared outside the block because it must open the gate while the runner's destructor is
  // blocked joining the worker.
  std::thread opener;
  {
    TaskRunner runner(frames.state);
    runner.PushTask(std::make_shared<RecordingTask>(0, &journal, [&] { gate.Wait(); }));
    runner.PushTask(std::make_shared<RecordingTask>(1, &journal));
    gate.WaitUntilEntered();
    opener = std::thread([&] {
      // Gives the destructor time to set stop_ while task 0 is still held. The worker then sees
      // stop_ before it would take task 1, so 1 is never executed.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      gate.Open();
    });
  }
  opener.join();
  EXPECT_THAT(journal.executed, ElementsAre(0));
  EXPECT_TRUE(journal.posted.empty());
  // Two tasks were never posted, so in_flight_ did not reach zero; the destructor itself releases
  // the request.
  EXPECT_EQ(frames.state->GetTargetFramerate(), 0u);
  EXPECT_EQ(Task::LiveCount(), live_before);
}

TEST(TaskRunnerTest, CompletedTasksAreReleasedWithoutPostExecuteAtDestruction) {
  Frames frames;
  Journal journal;
  const uint32_t live_before = Task::LiveCount();
  {
    TaskRunner runner(frames.state);
    runner.PushTask(std::make_shared<RecordingTask>(0, &journal));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits until Execute has recorded the task, without servicing the runner. Execute may not
    // have returned yet, but the destructor joins the worker, so the task ends up in completed_
    // and is released from there.
    while (Task::LiveCount() > live_before && std::chrono::steady_clock::now() < deadline) {
      std::lock_guard<std::mutex> lock(journal.mutex);
      if (!journal.executed.empty()) break;
    }
  }
  EXPECT_TRUE(journal.posted.empty());
  EXPECT_EQ(Task::LiveCount(), live_before);
}

}  // namespace
}  // namespace quillora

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

#include "engine/processing/runner/testing/fake_frame_state.h"

namespace quillora {
namespace {

using ::testing::ElementsAre;
using testing::FakeFrameState;

const char kReason[] = "task runner pushing a task";

// Records what happens to numbered tasks.
struct Journal {
  std::mutex mutex;
  std::vector<int> executed;
  std::vector<int> posted;
  std::vector<std::thread::id> execute_threads;
  std::atomic<int> executing{0};
  std::atomic<int> max_executing{0};
};

class RecordingTask : public Task {
 public:
  RecordingTask(int n, Journal* journal, std::function<void()> during = nullptr)
      : n_(n), journal_(journal), during_(std::move(during)) {}

  void Execute() override {
    const int now = ++journal_->executing;
    int seen = journal_->max_executing.load();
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
  }

 private:
  int n_;
  Journal* journal_;
  std::function<void()> during_;
  std::atomic<bool> executed_{false};
  std::thread::id main_thread_ = std::this_thread::get_id();
};

// A gate that Execute waits at until the test opens it.
class Gate {
 public:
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
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (journal->posted.size() < count && std::chrono::steady_clock::now() < deadline) {
    runner->ServiceMainThreadTasks();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

TEST(TaskRunnerTest, ExecutesInPushOrderOnOneWorkerAndPostsInTheSameOrder) {
  auto frame_state = std::make_shared<FakeFrameState>();
  Journal journal;
  TaskRunner runner(frame_state);
  for (int i = 0; i < 20; ++i) {
    runner.PushTask(std::make_shared<RecordingTask>(i, &journal, [i] {
      // Early tasks take longest, so overlap or reordering would show.
      std::this_thread::sleep_for(std::chrono::microseconds(200 * (20 - i)));
    }));
  }
  ServiceUntil(&runner, &journal, 20);
  std::vector<int> expected(20);
  for (int i = 0; i < 20; ++i) expected[i] = i;
  EXPECT_EQ(journal.executed, expected);
  EXPECT_EQ(journal.posted, expected);
  EXPECT_EQ(journal.max_executing.load(), 1);
  for (const auto& id : journal.execute_threads) {
    EXPECT_EQ(id, journal.execute_threads[0]);
    EXPECT_NE(id, std::this_thread::get_id());
  }
}

TEST(TaskRunnerTest, HoldsOneFramerateRequestUntilTheLastPostExecute) {
  auto frame_state = std::make_shared<FakeFrameState>();
  Journal journal;
  TaskRunner runner(frame_state);
  runner.ServiceMainThreadTasks();
  EXPECT_EQ(frame_state->acquired(), 0) << "an idle runner requests no frames";

  Gate gate;
  runner.PushTask(std::make_shared<RecordingTask>(0, &journal, [&] { gate.Wait(); }));
  EXPECT_EQ(frame_state->Held(30, kReason), 1);
  runner.PushTask(std::make_shared<RecordingTask>(1, &journal));
  EXPECT_EQ(frame_state->Held(30, kReason), 1);
  EXPECT_EQ(frame_state->acquired(), 2);

  // A running Execute is not waited for; the request stays.
  gate.WaitUntilEntered();
  runner.ServiceMainThreadTasks();
  EXPECT_TRUE(journal.posted.empty());
  EXPECT_EQ(frame_state->Held(30, kReason), 1);

  gate.Open();
  ServiceUntil(&runner, &journal, 1);
  if (journal.posted.size() == 1) {
    EXPECT_EQ(frame_state->Held(30, kReason), 1);
  }
  ServiceUntil(&runner, &journal, 2);
  EXPECT_THAT(journal.posted, ElementsAre(0, 1));
  EXPECT_EQ(frame_state->Held(30, kReason), 0);
}

TEST(TaskRunnerTest, DestructionWaitsForTheRunningTaskAndPostsNothing) {
  auto frame_state = std::make_shared<FakeFrameState>();
  Journal journal;
  const uint32_t live_before = Task::LiveCount();
  Gate gate;
  std::thread opener;
  {
    TaskRunner runner(frame_state);
    runner.PushTask(std::make_shared<RecordingTask>(0, &journal, [&] { gate.Wait(); }));
    runner.PushTask(std::make_shared<RecordingTask>(1, &journal));
    gate.WaitUntilEntered();
    opener = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      gate.Open();
    });
  }
  opener.join();
  EXPECT_THAT(journal.executed, ElementsAre(0));
  EXPECT_TRUE(journal.posted.empty());
  EXPECT_EQ(frame_state->Held(30, kReason), 0);
  EXPECT_EQ(Task::LiveCount(), live_before);
}

TEST(TaskRunnerTest, CompletedTasksAreReleasedWithoutPostExecuteAtDestruction) {
  auto frame_state = std::make_shared<FakeFrameState>();
  Journal journal;
  const uint32_t live_before = Task::LiveCount();
  {
    TaskRunner runner(frame_state);
    runner.PushTask(std::make_shared<RecordingTask>(0, &journal));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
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

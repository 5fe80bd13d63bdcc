// Host threads (JNI callers) and the engine's GL thread use one document at
// once. Built and run under ThreadSanitizer too.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/public/mock_listeners.h"
#include "geo/render/kavri/base/stringprintf.h"
#include "public/document/single_user_document.h"
#include "public/document/storage/in_memory_storage.h"
#include "public/document/testing/test_values.h"

namespace quillora {
namespace {

using ::testing::_;
using ::testing::NiceMock;

// Runs `work` on its own thread; false when it has not finished in time (a
// deadlock), in which case the thread is left behind.
bool FinishesInTime(std::function<void()> work) {
  auto done = std::make_shared<std::promise<void>>();
  std::future<void> finished = done->get_future();
  std::thread([work = std::move(work), done] {
    work();
    done->set_value();
  }).detach();
  return finished.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
}

TEST(DocumentThreadsTest, HostThreadsAndTheEngineAtOnce) {
  auto document = std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>());
  // The engine's element events, as its public event fan-out sends them.
  auto engine_events = std::make_shared<EventDispatch<IElementListener>>();
  document->EventListener<IElementListener>::RegisterOnDispatch(engine_events);

  // Listeners that call back into the document, as a host does through JNI.
  std::atomic<int> added{0};
  std::atomic<int> state_events{0};
  NiceMock<MockElementListener> elements;
  ON_CALL(elements, ElementAdded(_, _, _)).WillByDefault([&](auto&&...) {
    ++added;
    document->IsEmpty();
  });
  NiceMock<MockDocumentListener> states;
  ON_CALL(states, UndoRedoStateChanged(_, _)).WillByDefault([&](bool, bool) {
    ++state_events;
    document->CanUndo();
    document->GetPageProperties();
  });
  ON_CALL(states, EmptyStateChanged(_)).WillByDefault([&](bool) { document->CanRedo(); });
  document->AddElementListener(&elements);
  document->AddDocumentListener(&states);

  constexpr int kHostThreads = 3;
  constexpr int kPerThread = 60;
  std::vector<std::thread> threads;
  for (int t = 0; t < kHostThreads; ++t) {
    threads.emplace_back([&document, t] {
      for (int i = 0; i < kPerThread; ++i) {
        const std::string uuid = StringPrintf("%x-%04x", t + 1, i);
        EXPECT_TRUE(document->Add(testing::TestBundle(uuid), ""));
        proto::ElementMutation mutation;
        mutation.add_uuid(uuid);
        mutation.add_transform()->set_tx(static_cast<float>(i));
        EXPECT_TRUE(document->ApplyMutation(mutation));
        if (i % 3 == 0) {
          EXPECT_TRUE(document->Remove({uuid}));
        }
      }
    });
  }
  // A host thread that only asks.
  std::atomic<bool> stop{false};
  std::thread reader([&document, &stop] {
    while (!stop) {
      document->CanUndo();
      document->CanRedo();
      document->IsEmpty();
      document->GetSnapshot(false);
      document->GetFingerprint();
      document->GetElementCount();
    }
  });
  std::thread gl_thread([&engine_events] {
    for (int i = 0; i < kPerThread; ++i) {
      engine_events->Send(&IElementListener::ElementAdded,
                          testing::TestBundle(StringPrintf("e-%04x", i)), std::string(),
                          testing::EngineSource());
    }
  });
  for (std::thread& thread : threads) thread.join();
  gl_thread.join();
  stop = true;
  reader.join();

  EXPECT_EQ(added.load(), kHostThreads * kPerThread + kPerThread);
  EXPECT_GT(state_events.load(), 0);
  // A third of each host thread's elements removed, all engine elements there.
  EXPECT_EQ(document->GetElementCount(), kHostThreads * (kPerThread - kPerThread / 3) + kPerThread);
  const std::string bytes = document->GetSnapshot(false).SerializeAsString();
  proto::Snapshot snapshot;
  ASSERT_TRUE(snapshot.ParseFromString(bytes));
  auto restored =
      SingleUserDocument::CreateFromSnapshot(std::make_shared<InMemoryStorage>(), snapshot);
  EXPECT_EQ(restored->GetSnapshot(false).SerializeAsString(), bytes);
  // The history replays to the empty page.
  while (document->Undo()) {
  }
  EXPECT_TRUE(document->IsEmpty());
  document->EventListener<IElementListener>::UnregisterFromDispatch(engine_events);
}

TEST(DocumentThreadsTest, ListenersCallingBackDoNotDeadlock) {
  auto document = std::make_shared<SingleUserDocument>(std::make_shared<InMemoryStorage>());
  NiceMock<MockDocumentListener> states;
  NiceMock<MockElementListener> elements;
  std::atomic<int> nested_undos{0};
  // Each state change asks the document again; the first undo announcement
  // triggers a second undo from inside the listener.
  ON_CALL(states, UndoRedoStateChanged(_, _)).WillByDefault([&](bool, bool) {
    document->CanUndo();
    document->GetSnapshot(false);
  });
  ON_CALL(states, EmptyStateChanged(_)).WillByDefault([&](bool) { document->IsEmpty(); });
  ON_CALL(elements, ElementsRemoved(_, _))
      .WillByDefault([&](const proto::ElementIdList&, const proto::SourceDetails& source) {
        if (source.origin() == proto::SourceDetails::HOST && nested_undos++ == 0) {
          document->Undo();
        }
      });
  document->AddDocumentListener(&states);
  document->AddElementListener(&elements);
  ASSERT_TRUE(FinishesInTime([&] {
    EXPECT_TRUE(document->Add(testing::TestBundle("a"), ""));
    EXPECT_TRUE(document->Add(testing::TestBundle("b"), ""));
    EXPECT_TRUE(document->Undo());
  }));
  // The outer undo and the one from the listener both happened.
  EXPECT_TRUE(document->IsEmpty());
  EXPECT_EQ(nested_undos.load(), 2);
}

TEST(DocumentThreadsTest, BindThreadCheckersMovesTheOwner) {
  SingleUserDocument document(std::make_shared<InMemoryStorage>());
  EXPECT_TRUE(document.thread_checker().IsOwnedByCurrentThread());
  bool owned_there = false;
  std::thread([&] {
    document.BindThreadCheckers();
    owned_there = document.thread_checker().IsOwnedByCurrentThread();
  }).join();
  EXPECT_TRUE(owned_there);
  EXPECT_FALSE(document.thread_checker().IsOwnedByCurrentThread());
}

}  // namespace
}  // namespace quillora

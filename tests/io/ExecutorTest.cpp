/*
 * Checks that an Executor queues functions posted from any thread and runs them, in order, when
 * its scheduler draws the next frame. Each test owns a scheduler and steps it by hand, so nothing
 * runs between two calls of frame(). Between bursts of work the executor rests, which isIdle()
 * shows, and a post has to wake it again. Functions still queued when it is destroyed are dropped.
 */
#include "io/Executor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "common/ObjPtr.h"
#include "engine/core/Scheduler.h"

namespace ebrin {
namespace {

class ExecutorTest : public ::testing::Test {
 protected:
  void frame() { scheduler_->update(1.0f / 60); }

  ObjPtr<engine::Scheduler> scheduler_{engine::Scheduler::create()};
};

TEST_F(ExecutorTest, RunsPostedFunctionsInOrderOnTheNextFrameThenRests) {
  Executor executor(scheduler_.get());
  EXPECT_TRUE(executor.isRegistered());
  EXPECT_TRUE(executor.isIdle());

  std::vector<int> ran;
  // i is captured by value, so each function keeps its own number.
  for (int i = 1; i <= 3; ++i) {
    executor.post([&ran, i] { ran.push_back(i); });
  }
  EXPECT_TRUE(ran.empty());
  frame();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(executor.isIdle());

  // A second frame shows that functions already run are not run again.
  frame();
  EXPECT_EQ(ran.size(), 3u);
}

TEST_F(ExecutorTest, WorkPostedWhileDrainingRunsInTheSameDrain) {
  Executor executor(scheduler_.get());
  std::vector<std::string> ran;
  executor.post([&] {
    ran.push_back("first");
    executor.post([&] { ran.push_back("second"); });
  });
  frame();
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(executor.isIdle());
}

TEST_F(ExecutorTest, DestroyingDropsQueuedWorkUnrun) {
  // Every queued function holds a copy of the token, so its use count shows how many exist: 1 here
  // plus 2 queued makes 3, and back to 1 once they are destroyed.
  auto token = std::make_shared<int>(0);
  bool ran = false;
  {
    Executor executor(scheduler_.get());
    executor.post([token, &ran] { ran = true; });
    executor.post([token, &ran] { ran = true; });
    EXPECT_EQ(token.use_count(), 3);
  }
  EXPECT_EQ(token.use_count(), 1);
  frame();  // the wake-up still queued on the scheduler finds no receiver
  EXPECT_FALSE(ran);
}

TEST_F(ExecutorTest, EmptyFunctionThrowsWhenRun) {
  Executor executor(scheduler_.get());
  executor.post(std::function<void()>());
  // post() accepts an empty function; the exception leaves through the frame that tries to run it.
  EXPECT_THROW(frame(), std::bad_function_call);
}

TEST_F(ExecutorTest, UnregisteredExecutorRunsNothing) {
  Executor executor(scheduler_.get());
  executor.unregisterScheduler();
  EXPECT_FALSE(executor.isRegistered());
  bool ran = false;
  executor.post([&] { ran = true; });
  frame();
  EXPECT_FALSE(ran);
  // Work posted while unregistered was kept, not dropped, and runs on the first frame after
  // registering again.
  executor.registerScheduler();
  frame();
  EXPECT_TRUE(ran);
}

TEST_F(ExecutorTest, PostFromAnotherThreadWakesTheRestingReceiver) {
  Executor executor(scheduler_.get());
  frame();
  ASSERT_TRUE(executor.isIdle());
  bool ran = false;
  std::thread([&] { executor.post([&] { ran = true; }); }).join();
  EXPECT_TRUE(executor.isIdle());  // the worker left the scheduler alone
  frame();
  EXPECT_TRUE(ran);
  EXPECT_TRUE(executor.isIdle());
}

// Posts from eight threads while the main thread keeps drawing frames: every
// function runs exactly once, on the main thread, in each thread's order.
TEST_F(ExecutorTest, PostsFromManyThreadsRunOnceInPerThreadOrder) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 2000;
  Executor executor(scheduler_.get());
  const std::thread::id mainThread = std::this_thread::get_id();
  // Sized up front and filled only by the posted functions, which run on the main thread, so it
  // needs no lock.
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> offMain{0};
  std::atomic<bool> go{false};

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      // Holds every worker until all are started, so that their posts overlap.
      while (!go.load()) {
        std::this_thread::yield();
      }
      for (int i = 0; i < kPerThread; ++i) {
        // t and i are copied, since the loop has moved on by the time the function runs.
        executor.post([&, t, i] {
          if (std::this_thread::get_id() != mainThread) {
            ++offMain;
          }
          seen[t].push_back(i);
        });
        if (i % 97 == 0) {
          std::this_thread::yield();  // let the main thread drain and rest in between
        }
      }
    });
  }
  go = true;

  // A lost function would keep the total below 16000 for good; the deadline turns that into a
  // failure instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  auto total = [&] {
    std::size_t n = 0;
    for (const auto& s : seen) {
      n += s.size();
    }
    return n;
  };
  while (total() < static_cast<std::size_t>(kThreads * kPerThread) &&
         std::chrono::steady_clock::now() < deadline) {
    frame();
  }
  for (auto& thread : threads) {
    thread.join();
  }
  // All posts are finished after the joins, so this frame drains any rest and lets the executor go
  // idle.
  frame();

  EXPECT_EQ(offMain.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    // The exact size rules out lost and repeated functions, and stops the test before the loop
    // below could read past the end.
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread)) << "thread " << t;
    for (int i = 0; i < kPerThread; ++i) {
      ASSERT_EQ(seen[t][i], i) << "thread " << t;
    }
  }
  EXPECT_TRUE(executor.isIdle());
}

}  // namespace
}  // namespace ebrin

/*
 * Sends one payload of each kind through the queue and checks order, type names and reference
 * counts, all on a single thread. A payload holding an engine object owns a reference to it:
 * copies add one, while moves pass it on. Probe makes the final release visible, and Recorder
 * turns each delivery into a line of text that can be compared as a list.
 */
#include "io/ThreadSafeQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ebrin {
namespace {

using Payload = ThreadSafeQueue::Payload;

// An engine object that reports its destruction.
class Probe : public engine::Ref {
 public:
  // The flag belongs to the test and is written by the destructor, so it has to outlive the probe.
  explicit Probe(bool* destroyed) : destroyed_(destroyed) {}
  ~Probe() override { *destroyed_ = true; }

 private:
  bool* destroyed_;
};

// Writes down every call it receives.
class Recorder : public ThreadSafeQueue::PopDelegate {
 public:
  void onPopString(std::int32_t tag, const std::string& v) override { add(tag, "string " + v); }
  void onPopFunction(std::int32_t tag, const std::function<void()>& f) override {
    add(tag, "function");
    // Calling the function here is what sets the test's flag: the queue hands it over without
    // running it.
    f();
  }
  void onPopInteger(std::int32_t tag, std::int32_t v) override {
    add(tag, "int " + std::to_string(v));
  }
  void onPopFloat(std::int32_t tag, float v) override { add(tag, "float " + std::to_string(v)); }
  void onPopBinary(std::int32_t tag, const std::vector<char>& v) override {
    add(tag, "binary " + std::string(v.begin(), v.end()));
  }
  void onPopArray(std::int32_t tag, engine::Array* v) override {
    add(tag, v != nullptr ? "array" : "array null");
  }
  void onPopObject(std::int32_t tag, engine::Ref* v) override {
    // Reads the count during delivery, which shows how many owners the object has at that moment.
    add(tag, "object refs " + std::to_string(v->referenceCount()));
  }

  std::vector<std::string> calls;

 private:
  void add(std::int32_t tag, const std::string& what) {
    calls.push_back(std::to_string(tag) + ":" + what);
  }
};

TEST(ThreadSafeQueue, EachKindReachesItsDelegateMethodInOrder) {
  ThreadSafeQueue queue;
  bool ran = false;
  bool destroyed = false;
  // Starts with one reference, held by the test. Pushing adds the payload's, and the release below
  // leaves just that one, which is why the delivery reports "refs 1".
  auto* probe = new Probe(&destroyed);
  queue.push(Payload(1, std::string("text")));
  queue.push(Payload(2, std::function<void()>([&] { ran = true; })));
  queue.push(Payload(3, 42));
  queue.push(Payload(4, 0.5f));
  queue.push(Payload(5, std::vector<char>{'a', 'b'}));
  queue.push(Payload(6, engine::Array::create()));
  queue.push(Payload(7, static_cast<engine::Ref*>(probe)));
  // Pushed as the eighth payload, yet only seven calls are expected: an empty payload reaches no
  // delegate method.
  queue.push(Payload());
  probe->release();  // the queued payload keeps its own reference
  EXPECT_FALSE(destroyed);

  Recorder recorder;
  // Each call delivers one payload, and false from the empty queue ends the loop.
  while (queue.pop(recorder)) {
  }
  EXPECT_TRUE(ran);
  // The last reference went away with the popped payload.
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"1:string text", "2:function", "3:int 42",
                                      "4:float 0.500000", "5:binary ab", "6:array",
                                      "7:object refs 1"}));
}

TEST(ThreadSafeQueue, PopOnEmptyQueueChangesNothing) {
  ThreadSafeQueue queue;
  // Filled beforehand with tag 9 and an integer, so that any overwriting by the failed pop would
  // show.
  Payload out(9, 5);
  EXPECT_FALSE(queue.pop());
  EXPECT_FALSE(queue.pop(out));
  EXPECT_EQ(out.kind(), Payload::Integer);
  EXPECT_EQ(out.tag(), 9);

  queue.push(Payload(0, 1));
  // Without arguments pop discards the front payload and delivers it to nobody.
  EXPECT_TRUE(queue.pop());
  EXPECT_TRUE(queue.empty());
}

TEST(ThreadSafeQueuePayload, TypeStrings) {
  bool destroyed = false;
  auto* probe = new Probe(&destroyed);
  // A bare nullptr would not say which pointer kind is meant, so the casts choose between Array*
  // and Ref*. The list copies its payloads, and each copy holds its own reference to the probe.
  const std::vector<std::pair<Payload, std::string>> cases = {
      {Payload(), "nullptr_t"},
      {Payload(0, std::string()), "std::string"},
      {Payload(0, std::function<void()>()), "std::function<void()>"},
      {Payload(0, 1), "int"},
      {Payload(0, 1.0f), "float"},
      {Payload(0, std::vector<char>()), "std::vector<char>"},
      {Payload(0, static_cast<engine::Array*>(nullptr)), "engine::Array*"},
      {Payload(0, static_cast<engine::Ref*>(probe)), "engine::Ref*"},
  };
  probe->release();
  for (const auto& [payload, name] : cases) {
    EXPECT_EQ(payload.typeString(), name);
  }
}

TEST(ThreadSafeQueuePayload, CopiesTakeTheirOwnReference) {
  bool destroyed = false;
  auto* probe = new Probe(&destroyed);
  {
    Payload first(3, static_cast<engine::Ref*>(probe));
    probe->release();
    Payload copy = first;
    Payload assigned;
    assigned = copy;
    // The test's own reference is gone, so these three belong to first, copy and assigned.
    EXPECT_EQ(probe->referenceCount(), 3u);
    first.del();
    EXPECT_EQ(first.kind(), Payload::None);
    EXPECT_EQ(first.tag(), 0);
    // Deleting first brought the count to 2. The move hands over copy's reference and leaves copy
    // empty, so the count stays at 2.
    Payload moved = std::move(copy);
    EXPECT_EQ(copy.kind(), Payload::None);
    EXPECT_EQ(probe->referenceCount(), 2u);
    // Releasing the old object before retaining the new one could destroy it here, as both are the
    // same.
    assigned = assigned;  // self-assignment keeps the value
    EXPECT_EQ(assigned.kind(), Payload::Object);
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace ebrin

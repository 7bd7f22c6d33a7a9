// The localized node chain: elements built in the order they were appended
// from their resolved paths, the two failures and their messages, and the
// empty chain.
#include "io/BabelChain.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Exception.h"
#include "common/ObjPtr.h"
#include "scene/PackageTest.h"

namespace ebrin {
namespace {

class BabelChainTest : public testing::PackageTest {
 protected:
  void SetUp() override {
    PackageTest::SetUp();
    useWrittenPackage();
    // Only b.webp also exists under en, so it alone shows the language's folder winning; the
    // others fall back to common.
    for (const char* path : {"common/ui/a.webp", "common/ui/b.webp", "en/ui/b.webp", "common/ui/c.webp",
                             "common/ui/d.webp"}) {
      writeFile(path, "x");
    }
  }

  // A node named after what it was made of.
  static engine::Node* named(const std::string& name) {
    engine::Node* node = engine::Node::create();
    node->setName(name);
    return node;
  }

  std::vector<std::string> names(const engine::Array* array) const {
    std::vector<std::string> out;
    // The cast is unchecked, so the array may hold nothing but nodes.
    for (const auto& object : *array) out.push_back(static_cast<engine::Node*>(object.get())->getName());
    return out;
  }

  std::vector<std::string> calls;
  // The chain is given the raw pointer; this reference keeps the array alive during and after the
  // run.
  ObjPtr<engine::Array> nodes{engine::Array::create()};
};

TEST_F(BabelChainTest, BuildsTheElementsInOrderFromTheirResolvedPathsAndCompletesOnce) {
  engine::Node* madeEarlier = named("plate");
  const auto four = [this](const std::string& a, const std::string& b, const std::string& c,
                           const std::string& d) {
    calls.push_back("four");
    return named(a + "|" + b + "|" + c + "|" + d);
  };
  int completions = 0;
  BabelChain<engine::Array*> chain(nodes.get());
  // Covers three kinds of element: a node that exists already, a builder taking paths (given as
  // literals or std::string), and a builder taking none.
  chain.chain(internal::makeConst(madeEarlier))
      .chain(four, "ui/a.webp", std::string("ui/b.webp"), "ui/c.webp", "ui/d.webp")
      .chain([this] {
        // The element before is in the array already.
        calls.push_back("spacer after " + std::to_string(nodes->count()));
        return named("spacer");
      });
  EXPECT_TRUE(calls.empty());  // nothing is built before the run
  chain([&](engine::Array* built) {
    ++completions;
    EXPECT_EQ(built, nodes.get());
  });
  EXPECT_EQ(completions, 1);
  // The spacer's builder counts 2 because the plate and the four-path node were added before it
  // was called, so building and appending alternate.
  EXPECT_EQ(calls, (std::vector<std::string>{"four", "spacer after 2"}));
  EXPECT_EQ(names(nodes.get()),
            (std::vector<std::string>{"plate", "common/ui/a.webp|en/ui/b.webp|common/ui/c.webp|common/ui/d.webp",
                                      "spacer"}));
}

TEST_F(BabelChainTest, AnEmptyChainCompletesWithTheEmptyAccumulator) {
  int completions = 0;
  BabelChain<engine::Array*>(nodes.get())([&](engine::Array* built) {
    ++completions;
    EXPECT_TRUE(built->empty());
  });
  EXPECT_EQ(completions, 1);
}

TEST_F(BabelChainTest, AnUnresolvablePathOrANodeNotMadeStopsTheRunWithItsMessage) {
  // Records the resolved paths it receives, then returns null to provoke the second kind of
  // failure.
  const auto two = [this](const std::string& a, const std::string& b) -> engine::Node* {
    calls.push_back(a + " " + b);
    return nullptr;
  };
  const auto four = [this](const std::string&, const std::string&, const std::string&, const std::string&) {
    calls.push_back("four");
    return named("four");
  };
  struct Case {
    std::function<void(BabelChain<engine::Array*>&)> append;
    std::string message;
    // What the builders recorded before the run stopped; the element appended last would add
    // "after".
    std::vector<std::string> calls;
  };
  // In the first case one path of four does not resolve, so the builder is not called and calls
  // stays empty. In the second both paths resolve and the builder runs, so the message lists the
  // resolved paths instead of the requested ones.
  const Case cases[] = {
      {[&](auto& chain) { chain.chain(four, "ui/a.webp", "ui/missing.webp", "ui/c.webp", "ui/d.webp"); },
       "Failed to resolve: ui/missing.webp",
       {}},
      {[&](auto& chain) { chain.chain(two, "ui/a.webp", "ui/b.webp"); },
       "Oops. Failed to resolve element with: [common/ui/a.webp, en/ui/b.webp]",
       {"common/ui/a.webp en/ui/b.webp"}},
  };
  for (const Case& c : cases) {
    calls.clear();
    // Each case needs its own accumulator, because a failed run leaves its earlier elements
    // inside.
    ObjPtr<engine::Array> built(engine::Array::create());
    BabelChain<engine::Array*> chain(built.get());
    chain.chain([] { return named("first"); });
    c.append(chain);
    chain.chain([this] {
      calls.push_back("after");
      return named("after");
    });
    bool completed = false;
    try {
      chain([&](engine::Array*) { completed = true; });
      // Records the failure without leaving the test, so the checks below and the remaining case
      // still run.
      ADD_FAILURE() << "no exception for " << c.message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.msg(), c.message);
    }
    // The completion callback is reserved for a run in which every element was made.
    EXPECT_FALSE(completed);
    EXPECT_EQ(calls, c.calls);
    // What was built before the failure stays in the accumulator.
    EXPECT_EQ(names(built.get()), std::vector<std::string>{"first"});
    EXPECT_TRUE(logs().contains(c.message));
  }
}

}  // namespace
}  // namespace ebrin

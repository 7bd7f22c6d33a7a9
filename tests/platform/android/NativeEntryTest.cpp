#include "platform/android/NativeEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace ebrin {
namespace {

std::vector<std::string> programArguments;

int program(int argc, const char* const* argv) {
  programArguments.assign(argv, argv + argc);
  // A value other than 0 shows that the result is passed on.
  return 3;
}

TEST(NativeEntry, SaysWhichEntryPointRanThenRunsTheProgram) {
  engine::LogCapture logs;
  char name[] = "app_process";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(enterNative("SDL_main", 1, argv, &program), 3);
  EXPECT_EQ(programArguments, std::vector<std::string>{"app_process"});
  const auto lines = logs.lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().text, "main: SDL_main");
  EXPECT_EQ(lines.front().level, engine::LogLevel::Debug);
}

}  // namespace
}  // namespace ebrin

#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/FileUtils.h"
#include "engine/testing/EngineTest.h"
#include "io/Babel.h"

namespace ebrin::testing {

// An engine test that reads a package: one of the small packages under
// tests/fixtures/, or one the test writes into its data folder. The reader's
// language is English unless the test chooses another.
class PackageTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Babel::getInstance()->setLanguage(Lang::English);
  }

  // `name` is a folder of tests/fixtures.
  void useFixture(const std::string& name) {
    engine::FileUtils::getInstance()->setSearchPaths({std::string(EBRIN_TEST_FIXTURES) + "/" + name});
  }

  // A package in the data folder; returns its root.
  std::string useWrittenPackage() {
    const std::string root = dataDir() + "/package";
    std::filesystem::create_directories(root);
    engine::FileUtils::getInstance()->setSearchPaths({root});
    return root;
  }

  void writeFile(const std::string& path, const std::string& content) {
    const std::filesystem::path file = dataDir() + "/package/" + path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }

  // Lines of the log that contain `fragment`.
  std::size_t logged(const std::string& fragment) {
    std::size_t count = 0;
    for (const std::string& line : logs().texts()) count += line.find(fragment) != std::string::npos;
    return count;
  }
};

}  // namespace ebrin::testing

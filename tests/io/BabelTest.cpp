/*
 * Checks how Babel maps a relative path to the current language's folder or the shared common
 * folder, and how it reads texts from an XML document found the same way. Each test writes a small
 * package into the engine's search path and builds a Babel around a recording lookup, so the order
 * of the questions can be checked through asked_. The device locale is Japanese unless a test
 * overrides it, and a language stored in the settings takes precedence over it.
 */
#include "io/Babel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "common/Exception.h"
#include "engine/core/FileUtils.h"
#include "engine/store/SettingsStore.h"
#include "engine/testing/EngineTest.h"
#include "platform/ScopedEnv.h"

namespace ebrin {
namespace {

// Answers like the platform part, and writes down every path it was asked about.
class RecordingBabel : public PlatformBabel {
 public:
  explicit RecordingBabel(std::vector<std::string>* asked) : asked_(asked) {}
  Either<std::string, std::string> find(const std::string& path) override {
    asked_->push_back(path);
    return PlatformBabel::find(path);
  }

 private:
  // Not owned: it points at the fixture's vector, which has to outlive the Babel holding this
  // object.
  std::vector<std::string>* asked_;
};

// A package in the test's data folder, which is the engine's search path.
class BabelTest : public engine::testing::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Set before the first write(), which builds its paths from it.
    root_ = dataDir() + "/package";
    engine::FileUtils::getInstance()->setSearchPaths({root_});
    write("ja/ui/x.webp", "ja");
    write("common/ui/x.webp", "common");
    write("common/ui/y.webp", "common");
    write("common/a.webp", "a");
    write("common/b.webp", "b");
  }

  void write(const std::string& path, const std::string& content) {
    const std::filesystem::path file = root_ + "/" + path;
    // An ofstream does not create missing folders, so they are made first.
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
  }

  Babel makeBabel() { return Babel(std::make_unique<RecordingBabel>(&asked_)); }

  std::string root_;
  std::vector<std::string> asked_;
  // As a member it is in force before SetUp runs.
  testing::ScopedEnv all_{"LC_ALL", "ja_JP.UTF-8"};
};

TEST_F(BabelTest, FindsTheLanguagesFileThenTheSharedOne) {
  Babel babel = makeBabel();
  EXPECT_EQ(babel.getCurrentLanguage(), Lang::Japanese);
  EXPECT_EQ(babel.find("ui/x.webp"), "ja/ui/x.webp");
  EXPECT_EQ(babel.find("ui/y.webp"), "common/ui/y.webp");
  // x is found at the first question; y is asked for under ja and then under common, which makes
  // three entries.
  EXPECT_EQ(asked_, (std::vector<std::string>{"ja/ui/x.webp", "ja/ui/y.webp", "common/ui/y.webp"}));

  const auto missing = babel.tryFind("ui/missing.webp");
  ASSERT_TRUE(missing.isLeft());
  // The error names the last candidate tried, not the path that was passed in.
  EXPECT_EQ(missing.error(), "common/ui/missing.webp not found.");

  // Cleared so that the count below covers the throwing call alone.
  logs().clear();
  try {
    babel.find("ui/missing.webp");
    FAIL() << "a missing file was found";
  } catch (const Exception& e) {
    EXPECT_EQ(e.msg(), "common/ui/missing.webp not found.");
  }
  EXPECT_EQ(logs().count("common/ui/missing.webp not found."), 1u);
}

TEST_F(BabelTest, DeviceLanguageIsAskedOncePerRun) {
  Babel babel = makeBabel();
  babel.find("ui/x.webp");
  babel.find("ui/y.webp");
  EXPECT_EQ(logs().count("Locale: JP-ja"), 1u);
}

TEST_F(BabelTest, DeviceLocalesTheNovelDoesNotSpeakShowEnglish) {
  struct Case {
    const char* locale;
    Lang lang;
  };
  // The language code alone does not decide: zh_TW gives Traditional Chinese, while zh_HK gives
  // English.
  const Case cases[] = {
      {"fr_FR.UTF-8", Lang::English},
      {"zh_HK.UTF-8", Lang::English},
      {"zh_TW.UTF-8", Lang::ChineseTraditional},
      {"C", Lang::English},
  };
  for (const auto& c : cases) {
    // Replaces the fixture's locale for one round; a new Babel is made each time because an
    // existing one does not ask again.
    testing::ScopedEnv all("LC_ALL", c.locale);
    EXPECT_EQ(makeBabel().getCurrentLanguage(), c.lang) << c.locale;
  }
}

TEST_F(BabelTest, ChosenLanguageWinsOverTheDevice) {
  Babel babel = makeBabel();
  // x.webp now exists under ja, ko and common, so only the chosen language can decide which one is
  // found.
  write("ko/ui/x.webp", "ko");
  babel.setLanguage(Lang::Korean);
  EXPECT_EQ(babel.getCurrentLanguage(), Lang::Korean);
  EXPECT_EQ(babel.find("ui/x.webp"), "ko/ui/x.webp");
  EXPECT_EQ(engine::SettingsStore::getInstance()->getIntegerForKey("BabelLanguage"), 3);
  EXPECT_EQ(langToLocale(babel.getCurrentLanguage()), "ko");
}

TEST_F(BabelTest, StoredValueOutsideTheTableResolvesAsEnglish) {
  engine::SettingsStore::getInstance()->setIntegerForKey("BabelLanguage", 1);
  write("en/ui/x.webp", "en");
  Babel babel = makeBabel();
  EXPECT_EQ(babel.find("ui/x.webp"), "en/ui/x.webp");
  EXPECT_EQ(langToString(babel.getCurrentLanguage()), "????");
  EXPECT_TRUE(logs().contains("Unknown language: 1"));
}

TEST_F(BabelTest, ListStopsAtTheFirstPathThatFails) {
  Babel babel = makeBabel();
  const auto all = babel.tryFind(std::vector<std::string>{"a.webp", "ui/x.webp"});
  ASSERT_TRUE(all.isRight());
  EXPECT_EQ(all.answer(), (std::vector<std::string>{"common/a.webp", "ja/ui/x.webp"}));

  asked_.clear();
  const auto broken = babel.tryFind(std::vector<std::string>{"a.webp", "missing.webp", "b.webp"});
  ASSERT_TRUE(broken.isLeft());
  // For a list, the error names the path as it was requested, without a folder.
  EXPECT_EQ(broken.error(), "Failed to resolve: missing.webp");
  // b.webp comes after the missing path, so no candidate for it may have been asked about.
  for (const auto& path : asked_) {
    EXPECT_EQ(path.find("b.webp"), std::string::npos) << path;
  }

  // An empty list counts as success with no paths.
  const auto none = babel.tryFind(std::vector<std::string>{});
  ASSERT_TRUE(none.isRight());
  EXPECT_TRUE(none.answer().empty());
}

TEST_F(BabelTest, TextsComeFromTheLanguagesDocumentAndAreReadOnce) {
  write("common/text.xml",
        "<?xml version=\"1.0\"?>\n<texts>\n"
        "  <text name=\"share_text\">shared &amp; common</text>\n"
        "</texts>\n");
  // Covers the parsing rules: a text without a name and an element with another tag are skipped,
  // the first of two equal names wins, line breaks and indentation are kept, and an empty element
  // gives an empty string.
  write("ja/text.xml",
        "<texts>\n"
        "  <text>no name</text>\n"
        "  <other name=\"album_top\">not a text</other>\n"
        "  <text name=\"album_top\">first\n  line two</text>\n"
        "  <text name=\"album_top\">second</text>\n"
        "  <text name=\"empty\"/>\n"
        "</texts>\n");
  Babel babel = makeBabel();
  EXPECT_EQ(babel.text("album_top"), "first\n  line two");
  EXPECT_EQ(babel.text("empty"), "");

  // Cached: a changed file is not read again in this run.
  write("ja/text.xml", "<texts><text name=\"album_top\">changed</text></texts>");
  EXPECT_EQ(babel.text("album_top"), "first\n  line two");

  logs().clear();
  try {
    // The id exists in common/text.xml, but the ja document was found first and the search does
    // not go on per id.
    babel.text("share_text");
    FAIL();
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "String for id \"share_text\" not found");
  }
  EXPECT_EQ(logs().count("String for id \"share_text\" not found"), 1u);
  // Asked without throwing: the reason instead, and nothing logged.
  EXPECT_EQ(babel.tryText("share_text").error(), "String for id \"share_text\" not found");
  EXPECT_EQ(babel.tryText("album_top").answer(), "first\n  line two");
  EXPECT_EQ(logs().count("String for id \"share_text\" not found"), 1u);

  // There is no en/text.xml, so the common document is used now, with its entity decoded.
  babel.setLanguage(Lang::English);
  EXPECT_EQ(babel.text("share_text"), "shared & common");
}

TEST_F(BabelTest, BrokenOrMissingTextDocuments) {
  Babel babel = makeBabel();
  // Neither ja nor common has a text.xml yet, so the document itself cannot be found.
  EXPECT_THROW(babel.text("share_text"), Exception);

  // Well-formed, but the root is not texts, so the entry inside is not accepted.
  write("ja/text.xml", "<strings><text name=\"a\">x</text></strings>");
  EXPECT_THROW(babel.text("a"), std::logic_error);
  babel.setLanguage(Lang::Korean);
  write("ko/text.xml", "<texts><text name=\"a\">x</text>");  // does not parse
  try {
    babel.text("a");
    FAIL();
  } catch (const std::logic_error& e) {
    // A document that does not parse is reported as one without its root element.
    EXPECT_STREQ(e.what(), "texts element not found");
  }
}

TEST_F(BabelTest, SharedServiceLooksInTheEnginesSearchPaths) {
  Babel* babel = Babel::getInstance();
  EXPECT_EQ(babel, Babel::getInstance());
  EXPECT_EQ(babel->find("ui/x.webp"), "ja/ui/x.webp");
  // find() returns a path relative to the package, which FileUtils resolves through the same
  // search paths.
  const engine::Data data =
      engine::FileUtils::getInstance()->getDataFromFile(babel->find("ui/y.webp"));
  EXPECT_EQ(data.toString(), "common");
}

}  // namespace
}  // namespace ebrin

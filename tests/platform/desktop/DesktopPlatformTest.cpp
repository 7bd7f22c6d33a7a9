/*
 * Exercises the desktop versions of the platform calls: locale, install key, web pages and
 * sharing. The locale and browser tests steer the code through environment variables held by
 * ScopedEnv objects for one scope. The URL tests swap the opener for a recorder, so no browser
 * starts, while the DesktopBrowser tests keep the real opener and change what PATH offers it.
 */
#include "platform/desktop/DesktopPlatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <set>
#include <string>
#include <vector>

#include "common/Url.h"
#include "platform/ScopedEnv.h"

namespace ebrin::platform {
namespace {

TEST(DesktopLocale, FollowsPosixPrecedence) {
  struct Case {
    const char* all;
    const char* messages;
    const char* lang;
    const char* language;
    const char* country;
  };
  const Case cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", "ja", "JP"},
      {nullptr, "zh_TW.UTF-8", "en_US.UTF-8", "zh", "TW"},
      {"ko_KR", "zh_TW.UTF-8", "en_US.UTF-8", "ko", "KR"},
      {"", "", "fr_FR@euro", "fr", "FR"},
      {nullptr, nullptr, "en", "en", "??"},
      {nullptr, nullptr, "zh-HK", "zh", "HK"},
      {nullptr, nullptr, "C.UTF-8", "??", "??"},
      {nullptr, nullptr, "POSIX", "??", "??"},
      {nullptr, nullptr, nullptr, "??", "??"},
  };
  for (const auto& c : cases) {
    testing::ScopedEnv all("LC_ALL", c.all);
    testing::ScopedEnv messages("LC_MESSAGES", c.messages);
    testing::ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(getCurrentLocaleLanguage(), c.language) << (c.lang ? c.lang : "(none)");
    EXPECT_EQ(getCurrentLocaleCountry(), c.country) << (c.lang ? c.lang : "(none)");
  }
}

TEST(DesktopInstallKey, Is128RandomBitsInHex) {
  std::set<std::string> keys;
  for (int i = 0; i < 16; ++i) {
    const std::string key = createInstallKey();
    // 32 hex digits of 4 bits make the 128 bits.
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    keys.insert(key);
  }
  // The set drops duplicates, so 16 entries mean that no key came twice.
  EXPECT_EQ(keys.size(), 16u);
}

// Records the URLs that would have opened the browser.
class RecordedUrls : public ::testing::Test {
 protected:
  void SetUp() override {
    // Returning true reports the page as opened, so a false from openWebView has to come from its
    // own check of the URL.
    previous_ = desktop::setUrlOpener([this](const std::string& url) {
      urls_.push_back(url);
      return true;
    });
  }
  // The recorder captures this fixture, so it must be replaced before the fixture is destroyed.
  void TearDown() override { desktop::setUrlOpener(previous_); }

  std::vector<std::string> urls_;

 private:
  desktop::UrlOpener previous_;
};

TEST_F(RecordedUrls, OnlyHttpAndHttpsUrlsAreOpened) {
  struct Case {
    const char* url;
    bool opened;
  };
  const Case cases[] = {
      {"https://example.org/api/webview/credit.php?project_id=36", true},
      {"HTTP://127.0.0.1:8080/", true},
      {"http://h", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"12133", false},
      {"", false},
      {"https://", false},
      {"http:///path", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--help", false},
      {"--version", false},
  };
  for (const auto& c : cases) {
    urls_.clear();
    EXPECT_EQ(openWebView(c.url), c.opened) << c.url;
    EXPECT_EQ(urls_.size(), c.opened ? 1u : 0u) << c.url;
    if (c.opened) {
      EXPECT_EQ(urls_.front(), c.url);
    }
  }
}

TEST_F(RecordedUrls, ShareOpensTheNetworksSharePage) {
  // Network 0 is Twitter and 1 is Facebook.
  EXPECT_TRUE(share(0, "Read it & see: https://example.org/x?a=1 #novel"));
  EXPECT_TRUE(share(1, "Read it + https://example.org/x"));
  EXPECT_TRUE(share(1, "no link"));
  ASSERT_EQ(urls_.size(), 3u);
  EXPECT_EQ(urls_[0],
            "https://twitter.com/intent/tweet?text=Read%20it%20%26%20see%3A%20https%3A%2F%2F"
            "example%2Eorg%2Fx%3Fa%3D1%20%23novel");
  // Facebook takes the link found in the text as "u" and the whole text as "quote"; without a
  // link, "u" is left out, as in the next case.
  EXPECT_EQ(urls_[1],
            "https://www.facebook.com/sharer/sharer.php?u=https%3A%2F%2Fexample%2Eorg%2Fx"
            "&quote=Read%20it%20%2B%20https%3A%2F%2Fexample%2Eorg%2Fx");
  EXPECT_EQ(urls_[2], "https://www.facebook.com/sharer/sharer.php?quote=no%20link");
  EXPECT_EQ(url::decodePercent(urls_[2].substr(urls_[2].find('=') + 1)), "no link");
}

// The browser is started with an argument vector: a stand-in xdg-open on PATH
// receives the URL as one argument, and shell syntax in it stays text.
TEST(DesktopBrowser, UrlReachesTheBrowserAsOneArgument) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("ebrin-browser-" + createInstallKey());
  fs::create_directories(dir);
  const fs::path received = dir / "received";
  {
    std::ofstream script(dir / "xdg-open");
    // The script writes the argument count and the first argument to a temporary file, then
    // renames it, so the wait below never finds a half-written "received".
    script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" << received.string() << ".tmp\"\n"
           << "mv \"" << received.string() << ".tmp\" \"" << received.string() << "\"\n";
  }
  fs::permissions(dir / "xdg-open", fs::perms::owner_all);
  testing::ScopedEnv path("PATH", (dir.string() + ":/usr/bin:/bin").c_str());

  // Had a shell evaluated this, touch would have created "pwned", which is looked for in the
  // working directory and beside the script.
  const std::string url = "https://example.org/?q=$(touch${IFS}pwned);id`id`&x='1'";
  ASSERT_TRUE(openWebView(url));

  // The script may still be running when openWebView returns. After 30 seconds without a file the
  // text stays empty and the comparison fails.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!fs::exists(received) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::ifstream in(received);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "1|" + url);
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  fs::remove_all(dir);
}

TEST(DesktopBrowser, MissingBrowserIsReportedNotThrown) {
  testing::ScopedEnv path("PATH", "/nonexistent");
  EXPECT_FALSE(openWebView("https://example.org/"));
}

}  // namespace
}  // namespace ebrin::platform

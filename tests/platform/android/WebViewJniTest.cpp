/*
 * Checks that opening a page reaches the Java class MyWebView as a launch call carrying the
 * address and a flag. The tests go through startWebViewJNI directly or through Zeredizor::show,
 * then read two records of the fixture: vm for the Java calls with their arguments, logs for the
 * text written on the way. Both build up during a test, so counts depend on what ran before them.
 */
#include "platform/android/WebViewJni.h"

#include <gtest/gtest.h>

#include <string>

#include "io/Zeredizor.h"
#include "support/JavaVm.h"

namespace ebrin {
namespace {

using WebViewJniTest = testing::JavaVmTest;

// Used to assert absence, so it has to match the wording that the lookup logs.
constexpr const char* kLookup = "Static Method searching for (com/morvale/ebrin/MyWebView)";

TEST_F(WebViewJniTest, OpensThePageAndKeepsItsAddressOutOfTheLog) {
  const std::string url =
      "https://api.example.com/api/webview/credit.php?project_id=36&language=ja&secret=0f3a9c";
  EXPECT_TRUE(startWebViewJNI(url, false));
  ASSERT_EQ(vm->count("MyWebView.launch"), 1);
  EXPECT_EQ(vm->text("MyWebView.launch", 0, 0), url);
  EXPECT_FALSE(vm->flag("MyWebView.launch", 0, 1));
  for (const std::string& line : logs.texts()) {
    EXPECT_EQ(line.find("api.example.com"), std::string::npos) << line;
    EXPECT_EQ(line.find("0f3a9c"), std::string::npos) << line;
  }
}

TEST_F(WebViewJniTest, ASecondCallDoesNotLookTheMethodUpAgain) {
  EXPECT_TRUE(startWebViewJNI("https://example.com/1", true));
  // Leaves just the second call's lines to count; vm is not cleared, hence two launches below.
  logs.clear();
  EXPECT_TRUE(startWebViewJNI("https://example.com/2", true));
  EXPECT_FALSE(logs.contains(kLookup));
  EXPECT_FALSE(logs.contains("Method found"));
  EXPECT_EQ(logs.count("Method invoked"), 1u);
  EXPECT_EQ(vm->count("MyWebView.launch"), 2);
}

// The core's web view: the flag always set, and only http(s) pages.
TEST_F(WebViewJniTest, TheCoreOpensOnlyWebPages) {
  EXPECT_TRUE(Zeredizor::show("https://example.com/store/ebrin"));
  ASSERT_EQ(vm->count("MyWebView.launch"), 1);
  EXPECT_EQ(vm->text("MyWebView.launch", 0, 0), "https://example.com/store/ebrin");
  EXPECT_TRUE(vm->flag("MyWebView.launch", 0, 1));
  for (const char* url : {"javascript:alert(1)", "file:///data/data/com.morvale.ebrin/shared_prefs/x.xml",
                          "intent://scan/#Intent;scheme=zxing;end", ""}) {
    EXPECT_FALSE(Zeredizor::show(url)) << url;
  }
  // Still the launch of the accepted page: the four refused addresses never reached Java.
  EXPECT_EQ(vm->count("MyWebView.launch"), 1);
}

}  // namespace
}  // namespace ebrin

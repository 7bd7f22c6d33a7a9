/*
 * Checks which addresses reach the system's opener, that a secret in a query stays out of the log,
 * and which project id the start-up hook logs.
 */
#include "io/Zeredizor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "platform/desktop/DesktopPlatform.h"

namespace ebrin {
namespace {

TEST(Zeredizor, OpensWebPagesWithoutLoggingThem) {
  std::vector<std::string> opened;
  // Stands in for the real opener, so no browser starts and each address is recorded.
  auto previous = platform::desktop::setUrlOpener([&](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  engine::LogCapture log;
  const std::string page = "http://127.0.0.1:1/api/webview/credit.php?project_id=36&secret=abc123";
  EXPECT_TRUE(Zeredizor::show(page));
  EXPECT_FALSE(Zeredizor::show("javascript:alert(1)"));
  EXPECT_EQ(opened, std::vector<std::string>{page});
  EXPECT_FALSE(log.contains("abc123"));
  // The replacement refers to a local vector and must not outlive this test.
  platform::desktop::setUrlOpener(previous);
}

TEST(Rivod, TellsTheStartUpHookTheProjectId) {
  engine::LogCapture log;
  Rivod::getInstance()->onStartup();
  EXPECT_TRUE(log.contains("start-up hook: project 36"));
}

}  // namespace
}  // namespace ebrin

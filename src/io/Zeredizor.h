#pragma once

#include <string>

namespace ebrin {

// The in-app web view: credits, support, store pages. Only http and https
// URLs open (on the desktop, in the browser; on Android, in the platform
// layer's web view). URLs are never logged: the credit and contact pages
// carry a secret in their query.
class Zeredizor {
 public:
  static bool show(const std::string& url);
  // One of the API server's own pages (path such as "/api/webview/credit.php")
  // with the project, the reader's language and a key made for this page
  // alone. Never the reader's key: on a phone the key store's new key is the
  // device identifier, which a page address must not carry.
  static bool showApiPage(const std::string& path);
};

// The platform's start-up hook, told the project identifier once when the
// title scene is built.
class Rivod {
 public:
  static Rivod* getInstance();
  void onStartup();

 private:
  Rivod() = default;
};

}  // namespace ebrin

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <utility>

#include "common/StringUtil.h"
#include "common/Url.h"
#include "engine/core/Log.h"
#include "platform/desktop/DesktopPlatform.h"

extern char** environ;

namespace ebrin::platform {

namespace {

// Starts the desktop's browser with the URL as a plain argument: no shell sees
// it, so nothing in it can become a command.
bool startBrowser(const std::string& url) {
  std::string program = "xdg-open";
  std::string argument = url;
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t child = 0;
  const int error = posix_spawnp(&child, "xdg-open", nullptr, nullptr, argv, environ);
  if (error != 0) {
    engine::logWarning("web view: cannot start xdg-open: %s", std::strerror(error));
    return false;
  }
  // xdg-open hands over to the browser and exits; reap it so that no zombie stays.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

desktop::UrlOpener& opener() {
  static desktop::UrlOpener current;
  return current;
}

// The query value form that share pages decode: like a form value, with spaces
// as %20 so that a "+" in the text stays a "+".
std::string encodeQueryValue(const std::string& text) {
  const std::string form = url::encodeForm(text);
  std::string out;
  out.reserve(form.size());
  for (char c : form) {
    if (c == '+') {
      out += "%20";
    } else {
      out += c;
    }
  }
  return out;
}

// The first http(s) address in a text, which the Facebook share page needs as
// its subject.
std::string firstUrlIn(const std::string& text) {
  for (const std::string& word : splitSpace(text)) {
    if (desktop::isOpenableUrl(word)) {
      return word;
    }
  }
  return std::string();
}

}  // namespace

namespace desktop {

UrlOpener setUrlOpener(UrlOpener replacement) {
  return std::exchange(opener(), std::move(replacement));
}

bool isOpenableUrl(const std::string& url) { return url::isHttpUrl(url); }

}  // namespace desktop

bool openWebView(const std::string& url) {
  if (!desktop::isOpenableUrl(url)) {
    // Not the URL itself: web-view addresses may carry the reader's secret.
    engine::logWarning("web view: refused an address that is not an http or https URL");
    return false;
  }
  if (opener()) {
    return opener()(url);
  }
  return startBrowser(url);
}

bool share(int network, const std::string& text) {
  std::string page;
  if (network == 1) {
    page = "https://www.facebook.com/sharer/sharer.php?";
    const std::string subject = firstUrlIn(text);
    if (!subject.empty()) {
      page += "u=" + encodeQueryValue(subject) + "&";
    }
    page += "quote=" + encodeQueryValue(text);
  } else {
    page = "https://twitter.com/intent/tweet?text=" + encodeQueryValue(text);
  }
  return openWebView(page);
}

}  // namespace ebrin::platform

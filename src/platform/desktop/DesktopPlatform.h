#pragma once

#include <functional>
#include <string>

#include "platform/Platform.h"

// Desktop-only controls of the platform parts.
namespace ebrin::platform::desktop {

// Receives every URL that passed the http/https check, in place of starting
// the browser. Tests and headless runs record URLs with it; the reader's
// desktop starts xdg-open.
using UrlOpener = std::function<bool(const std::string& url)>;

// Installs an opener and returns the previous one; an empty opener restores
// the browser.
UrlOpener setUrlOpener(UrlOpener opener);

// Whether url is one the platform will open: an http or https scheme, a host,
// and no spaces or control characters.
bool isOpenableUrl(const std::string& url);

}  // namespace ebrin::platform::desktop

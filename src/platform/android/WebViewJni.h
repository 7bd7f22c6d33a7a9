#pragma once
// The platform layer's in-app web view (MyWebView). Any thread. URLs may carry
// the reader's secret: they are never logged.

#include <string>

namespace ebrin {

// Calls MyWebView.launch(url, flag); returns whether it was handed over
// (false when the web view cannot be found or throws).
bool startWebViewJNI(const std::string& url, bool flag);

}  // namespace ebrin

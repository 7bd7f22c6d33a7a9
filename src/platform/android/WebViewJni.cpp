/*
 * Asks the Java web view to open an address and reduces the three possible outcomes to a boolean.
 */
#include "platform/android/WebViewJni.h"

#include "platform/android/JniBridge.h"

namespace ebrin {

bool startWebViewJNI(const std::string& url, bool flag) {
  static StaticMethod method("com/morvale/ebrin/MyWebView", "launch", "(Ljava/lang/String;Z)V");
  return method.callVoid({url, flag}) == StaticMethod::Outcome::Returned;
}

}  // namespace ebrin

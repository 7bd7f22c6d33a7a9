/*
 * Passes the text to a Java method that returns nothing, so success means only that the call came
 * back without an exception, not that anything was posted.
 */
#include "platform/android/AndroidShareman.h"

#include "platform/android/JniBridge.h"

namespace ebrin {

bool AndroidShareman::post(int network, const std::string& text) {
  static StaticMethod method("com/morvale/ebrin/Shareman", "launch", "(ILjava/lang/String;)V");
  const int code = network == 1 ? 1 : 0;
  return method.callVoid({code, text}) == StaticMethod::Outcome::Returned;
}

}  // namespace ebrin

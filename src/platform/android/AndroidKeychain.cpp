/*
 * Fetches the identifier with a static Java call, folding a failed lookup into the same empty
 * string that an exception gives.
 */
#include "platform/android/AndroidKeychain.h"

#include "platform/android/JniBridge.h"

namespace ebrin {

std::string AndroidKeychain::createKeyFromAdvertisingIdentifier() {
  static StaticMethod method("com/morvale/ebrin/Identifer", "getIdentifier", "()Ljava/lang/String;");
  return method.callString({}).value_or(std::string());
}

}  // namespace ebrin

/*
 * Passes the project identifier to the Java start-up hook; the outcome of the call is dropped.
 */
#include "platform/android/StartupJni.h"

#include "platform/android/JniBridge.h"

namespace ebrin {

void onStartupJNI(const std::string& projectId) {
  static StaticMethod method("com/morvale/ebrin/Entrypoint", "onStartup", "(Ljava/lang/String;)V");
  method.callVoid({projectId});
}

}  // namespace ebrin

#include <jni.h>

#include "engine/jni/JniHelper.h"
#include "io/BuildSettings.h"

// The native side of the platform layer's CloudSetting.getSenderId(): the
// build's push-notification sender identifier, which the platform layer
// registers with the push service. Called by Java on any thread.
extern "C" JNIEXPORT jstring JNICALL Java_com_morvale_ebrin_CloudSetting_getSenderId(JNIEnv* env, jclass) {
  return engine::JniHelper::newString(env, ebrin::BuildSettings::senderId());
}

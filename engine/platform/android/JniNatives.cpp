// The bridges' native methods: each turns its Java arguments into C++ ones and hands them on.
#include "engine/platform/android/JniNatives.h"

#include <iterator>

#include "engine/platform/android/Jni.h"
#include "engine/platform/android/JniAdSdk.h"
#include "engine/platform/android/JniAudioFocus.h"
#include "engine/platform/android/JniInsetsBridge.h"

using engine::jni::AdEvent;
using engine::jni::JniAdSdk;

extern "C" {

// Passes calls from the Java bridges to the matching C++ FromJava functions, and can bind those
// entry points to their Java classes. Each ad callback forwards its handle untouched with an
// AdEvent, then placement, code and message in that order; whatever an event lacks goes as 0 or an
// empty message. Insets and focus changes go to their own bridge's FromJava in the same way.
// RegisterBridgeNatives builds one table per Java class and binds them in turn, so a Java
// declaration, its table entry and the function here must change together.
JNIEXPORT void JNICALL Java_com_plugboard_game_AdNetworkBridge_nativeInitialised(JNIEnv*, jclass,
                                                                                 jlong handle) {
    JniAdSdk::FromJava(handle, AdEvent::Initialised, 0, 0, {});
}
JNIEXPORT void JNICALL Java_com_plugboard_game_AdNetworkBridge_nativeInitFailed(JNIEnv* env, jclass,
                                                                                jlong handle,
                                                                                jint code,
                                                                                jstring message) {
    // There is no placement before the network is up, so 0 fills that slot and the code goes
    // fourth: code 3 arrives as (handle, InitFailed, 0, 3, text). The jstring is a local reference
    // that ends with this call, so its text is converted here, on the calling thread.
    JniAdSdk::FromJava(handle, AdEvent::InitFailed, 0, code,
                       engine::jni::FromJavaString(env, message));
}
JNIEXPORT void JNICALL Java_com_plugboard_game_AdNetworkBridge_nativeShown(JNIEnv*, jclass,
                                                                           jlong handle,
                                                                           jint placement) {
    JniAdSdk::FromJava(handle, AdEvent::Shown, placement, 0, {});
}
JNIEXPORT void JNICALL Java_com_plugboard_game_AdNetworkBridge_nativeShowFailed(
    JNIEnv* env, jclass, jlong handle, jint placement, jint code, jstring message) {
    // Placement comes before code; both are jint, so swapping them would still compile.
    JniAdSdk::FromJava(handle, AdEvent::ShowFailed, placement, code,
                       engine::jni::FromJavaString(env, message));
}
JNIEXPORT void JNICALL Java_com_plugboard_game_AdNetworkBridge_nativeClicked(JNIEnv*, jclass,
                                                                             jlong handle,
                                                                             jint placement) {
    JniAdSdk::FromJava(handle, AdEvent::Clicked, placement, 0, {});
}
JNIEXPORT void JNICALL Java_com_plugboard_game_AdNetworkBridge_nativeCompleted(JNIEnv*, jclass,
                                                                               jlong handle,
                                                                               jint placement) {
    JniAdSdk::FromJava(handle, AdEvent::Completed, placement, 0, {});
}
JNIEXPORT void JNICALL Java_com_plugboard_game_AdNetworkBridge_nativeSkipClicked(JNIEnv*, jclass,
                                                                                 jlong handle,
                                                                                 jint placement) {
    JniAdSdk::FromJava(handle, AdEvent::SkipClicked, placement, 0, {});
}
JNIEXPORT void JNICALL Java_com_plugboard_game_AdNetworkBridge_nativeRewarded(JNIEnv*, jclass,
                                                                              jlong handle,
                                                                              jint placement) {
    // The reward is an event of its own; nothing here ties it to Completed or Closed or puts them
    // in order.
    JniAdSdk::FromJava(handle, AdEvent::Rewarded, placement, 0, {});
}
JNIEXPORT void JNICALL Java_com_plugboard_game_AdNetworkBridge_nativeClosed(JNIEnv*, jclass,
                                                                            jlong handle,
                                                                            jint placement) {
    JniAdSdk::FromJava(handle, AdEvent::Closed, placement, 0, {});
}

JNIEXPORT void JNICALL Java_com_plugboard_game_InsetsBridge_nativeInsetsChanged(
    JNIEnv*, jclass, jlong handle, jint barsTop, jint barsRight, jint barsBottom, jint barsLeft,
    jint cutoutTop, jint cutoutRight, jint cutoutBottom, jint cutoutLeft) {
    // The braces fill each SafeInsets by position: top, right, bottom, left. All eight values are
    // jint, so the compiler would not notice a mix-up. Bars and cut-out stay two separate sets at
    // this point.
    engine::jni::JniInsetsBridge::FromJava(handle, {barsTop, barsRight, barsBottom, barsLeft},
                                           {cutoutTop, cutoutRight, cutoutBottom, cutoutLeft});
}

JNIEXPORT void JNICALL Java_com_plugboard_game_AudioFocusBridge_nativeFocusChanged(
    JNIEnv*, jclass, jlong handle, jint focusChange) {
    engine::jni::JniAudioFocus::FromJava(handle, focusChange);
}

}  // extern "C"

namespace engine::jni {
namespace {

// The desktop JDK's jni.h takes the names as char*, Android's as const char*.
template <typename F>
JNINativeMethod Method(const char* name, const char* signature, F* f) {
    // The cast to void* drops the function's type, so the compiler cannot check `signature`
    // against `f`. Registration compares the string with the Java declaration only; the C++
    // parameters must be matched by hand.
    return {const_cast<char*>(name), const_cast<char*>(signature), reinterpret_cast<void*>(f)};
}

// Binds one class's table; `what` names the class in the log.
bool Register(JNIEnv* env, jclass type, const JNINativeMethod* methods, std::size_t count,
              const char* what) {
    // A null class counts as success, so a bridge the activity does not have does not keep the
    // later ones from being registered.
    if (type == nullptr) return true;
    if (env->RegisterNatives(type, methods, static_cast<jint>(count)) == JNI_OK) return true;
    // A failed RegisterNatives leaves a NoSuchMethodError pending, and most JNI calls are
    // forbidden until it is dealt with.
    TakeException(env, what);
    return false;
}

}  // namespace

bool RegisterBridgeNatives(JNIEnv* env, jclass adNetworkBridge, jclass insetsBridge,
                           jclass audioFocusBridge) {
    const JNINativeMethod ad[] = {
        Method("nativeInitialised", "(J)V",
               &Java_com_plugboard_game_AdNetworkBridge_nativeInitialised),
        Method("nativeInitFailed", "(JILjava/lang/String;)V",
               &Java_com_plugboard_game_AdNetworkBridge_nativeInitFailed),
        Method("nativeShown", "(JI)V", &Java_com_plugboard_game_AdNetworkBridge_nativeShown),
        Method("nativeShowFailed", "(JIILjava/lang/String;)V",
               &Java_com_plugboard_game_AdNetworkBridge_nativeShowFailed),
        Method("nativeClicked", "(JI)V", &Java_com_plugboard_game_AdNetworkBridge_nativeClicked),
        Method("nativeCompleted", "(JI)V",
               &Java_com_plugboard_game_AdNetworkBridge_nativeCompleted),
        Method("nativeSkipClicked", "(JI)V",
               &Java_com_plugboard_game_AdNetworkBridge_nativeSkipClicked),
        Method("nativeRewarded", "(JI)V", &Java_com_plugboard_game_AdNetworkBridge_nativeRewarded),
        Method("nativeClosed", "(JI)V", &Java_com_plugboard_game_AdNetworkBridge_nativeClosed),
    };
    // One J for the handle, then eight I: four edges of the bars and four of the cut-out.
    const JNINativeMethod insets[] = {
        Method("nativeInsetsChanged", "(JIIIIIIII)V",
               &Java_com_plugboard_game_InsetsBridge_nativeInsetsChanged),
    };
    const JNINativeMethod focus[] = {
        Method("nativeFocusChanged", "(JI)V",
               &Java_com_plugboard_game_AudioFocusBridge_nativeFocusChanged),
    };
    // The chain stops at the first class that fails: if the ad bridge does not match, the insets
    // and focus bridges are not registered by this call.
    return Register(env, adNetworkBridge, ad, std::size(ad), "AdNetworkBridge's natives") &&
           Register(env, insetsBridge, insets, std::size(insets), "InsetsBridge's natives") &&
           Register(env, audioFocusBridge, focus, std::size(focus), "AudioFocusBridge's natives");
}

}  // namespace engine::jni

// The native methods of the Java bridges in com.plugboard.game, and what each Java class must
// declare for the native side to find it.
//
// final class AdNetworkBridge            (native calls these on the object it was handed)
//     void setNativeHandle(long handle)   // 0: nobody listens; callbacks then pass 0 or stop
//     void initialise(String appKey)      // returns at once; the network answers later
//     void showVideoAd(int placementId)   // returns at once; the network's own thread reports
//     static native void nativeInitialised(long handle);
//     static native void nativeInitFailed(long handle, int code, String message);
//     static native void nativeShown(long handle, int placementId);
//     static native void nativeShowFailed(long handle, int placementId, int code, String message);
//     static native void nativeClicked(long handle, int placementId);
//     static native void nativeCompleted(long handle, int placementId);
//     static native void nativeSkipClicked(long handle, int placementId);
//     static native void nativeRewarded(long handle, int placementId);
//     static native void nativeClosed(long handle, int placementId);
// final class ToastBridge
//     void show(String text, boolean longDuration)  // posts Toast.makeText(...).show() to the UI
//     thread
// final class InsetsBridge
//     void setNativeHandle(long handle)   // then reports the current insets at once
//     static native void nativeInsetsChanged(long handle, int barsTop, int barsRight,
//         int barsBottom, int barsLeft, int cutoutTop, int cutoutRight, int cutoutBottom,
//         int cutoutLeft);                // pixels: Type.systemBars() and Type.displayCutout()
// final class AudioFocusBridge
//     void setNativeHandle(long handle)
//     static native void nativeFocusChanged(long handle, int focusChange);  // AUDIOFOCUS_*
//
// Any thread may call the natives; each only hands its event to the main thread's queue.
#pragma once

#include <jni.h>

extern "C" {
JNIEXPORT void JNICALL Java_com_plugboard_game_AdNetworkBridge_nativeInitialised(JNIEnv*, jclass,
                                                                                 jlong);
JNIEXPORT void JNICALL Java_com_plugboard_game_AdNetworkBridge_nativeInitFailed(JNIEnv*, jclass,
                                                                                jlong, jint,
                                                                                jstring);
JNIEXPORT void JNICALL Java_com_plugboard_game_AdNetworkBridge_nativeShown(JNIEnv*, jclass, jlong,
                                                                           jint);
JNIEXPORT void JNICALL Java_com_plugboard_game_AdNetworkBridge_nativeShowFailed(JNIEnv*, jclass,
                                                                                jlong, jint, jint,
                                                                                jstring);
JNIEXPORT void JNICALL Java_com_plugboard_game_AdNetworkBridge_nativeClicked(JNIEnv*, jclass, jlong,
                                                                             jint);
JNIEXPORT void JNICALL Java_com_plugboard_game_AdNetworkBridge_nativeCompleted(JNIEnv*, jclass,
                                                                               jlong, jint);
JNIEXPORT void JNICALL Java_com_plugboard_game_AdNetworkBridge_nativeSkipClicked(JNIEnv*, jclass,
                                                                                 jlong, jint);
JNIEXPORT void JNICALL Java_com_plugboard_game_AdNetworkBridge_nativeRewarded(JNIEnv*, jclass,
                                                                              jlong, jint);
JNIEXPORT void JNICALL Java_com_plugboard_game_AdNetworkBridge_nativeClosed(JNIEnv*, jclass, jlong,
                                                                            jint);
JNIEXPORT void JNICALL Java_com_plugboard_game_InsetsBridge_nativeInsetsChanged(JNIEnv*, jclass,
                                                                                jlong, jint, jint,
                                                                                jint, jint, jint,
                                                                                jint, jint, jint);
JNIEXPORT void JNICALL Java_com_plugboard_game_AudioFocusBridge_nativeFocusChanged(JNIEnv*, jclass,
                                                                                   jlong, jint);
}

namespace engine::jni {

// Binds the natives above to the given classes (any may be null: skipped). Android finds them by
// their exported names; this is for a VM that cannot (the tests' own binary) and from JNI_OnLoad,
// where a mismatch with the Java side shows at once. False (the error logged) when a class lacks
// one of them or declares it with another signature.
bool RegisterBridgeNatives(JNIEnv* env, jclass adNetworkBridge, jclass insetsBridge,
                           jclass audioFocusBridge);

}  // namespace engine::jni

// The ad network as the native side sees it: calls in from SDL's thread, the network's answers
// out to the natives with the native side's handle (0 once it let go: then nothing is sent).
package com.plugboard.game;

import android.app.Activity;

final class AdNetworkBridge implements AdNetwork.Listener {
    private final Activity activity;
    private final AdNetwork network;
    private final Object lock = new Object();
    private long handle;

    AdNetworkBridge(Activity activity, AdNetwork network) {
        this.activity = activity;
        this.network = network;
    }

    boolean hasNetwork() {
        return network != null;
    }

    void release() {
        setNativeHandle(0);
    }

    // From SDL's thread.
    void setNativeHandle(long handle) {
        synchronized (lock) {
            this.handle = handle;
        }
    }

    // The key is handed on and kept nowhere else.
    void initialise(String appKey) {
        activity.runOnUiThread(() -> network.initialise(activity, appKey, this));
    }

    // A full-screen ad is an activity of the network's: ours pauses under it, which the game
    // handles as any pause (the ad card's hold on time and sound covers the rest).
    void showVideoAd(int placementId) {
        activity.runOnUiThread(() -> network.showVideoAd(activity, placementId, this));
    }

    private long to() {
        synchronized (lock) {
            return handle;
        }
    }

    @Override public void initialised() { long h = to(); if (h != 0) nativeInitialised(h); }
    @Override public void initFailed(int code, String message) {
        long h = to();
        if (h != 0) nativeInitFailed(h, code, message);
    }
    @Override public void shown(int placementId) { long h = to(); if (h != 0) nativeShown(h, placementId); }
    @Override public void showFailed(int placementId, int code, String message) {
        long h = to();
        if (h != 0) nativeShowFailed(h, placementId, code, message);
    }
    @Override public void clicked(int placementId) { long h = to(); if (h != 0) nativeClicked(h, placementId); }
    @Override public void completed(int placementId) { long h = to(); if (h != 0) nativeCompleted(h, placementId); }
    @Override public void skipClicked(int placementId) { long h = to(); if (h != 0) nativeSkipClicked(h, placementId); }
    @Override public void rewarded(int placementId) { long h = to(); if (h != 0) nativeRewarded(h, placementId); }
    @Override public void closed(int placementId) { long h = to(); if (h != 0) nativeClosed(h, placementId); }

    static native void nativeInitialised(long handle);
    static native void nativeInitFailed(long handle, int code, String message);
    static native void nativeShown(long handle, int placementId);
    static native void nativeShowFailed(long handle, int placementId, int code, String message);
    static native void nativeClicked(long handle, int placementId);
    static native void nativeCompleted(long handle, int placementId);
    static native void nativeSkipClicked(long handle, int placementId);
    static native void nativeRewarded(long handle, int placementId);
    static native void nativeClosed(long handle, int placementId);
}

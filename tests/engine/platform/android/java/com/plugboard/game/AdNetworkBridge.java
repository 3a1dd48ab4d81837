// Test stand-in of the app's ad network bridge: answers each request from a thread of its own,
// following a script the test sets.
package com.plugboard.game;

import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

public final class AdNetworkBridge {
    private final ExecutorService network = Executors.newSingleThreadExecutor(r -> {
        Thread t = new Thread(r, "ad-network");
        t.setDaemon(true);
        return t;
    });
    private volatile long nativeHandle;
    private volatile String script = "shown completed rewarded closed";
    private volatile boolean initFails;
    private volatile String lastKey = "";

    // What the network says about the next requests: events separated by spaces ("throw" makes
    // showVideoAd itself throw).
    public void setScript(String events) { script = events; }
    public void setInitFails(boolean fails) { initFails = fails; }
    public String lastKey() { return lastKey; }
    public long nativeHandle() { return nativeHandle; }

    public void setNativeHandle(long handle) { nativeHandle = handle; }

    public void initialise(String appKey) {
        lastKey = appKey;
        final long handle = nativeHandle;
        final boolean fails = initFails;
        network.execute(() -> {
            if (fails) {
                nativeInitFailed(handle, 509, Texts.FAILURE);
            } else {
                nativeInitialised(handle);
            }
        });
    }

    public void showVideoAd(int placementId) {
        final String events = script;
        if (events.equals("throw")) throw new IllegalStateException("no fill");
        final long handle = nativeHandle;
        network.execute(() -> {
            for (String e : events.split(" ")) {
                switch (e) {
                    case "shown": nativeShown(handle, placementId); break;
                    case "failed": nativeShowFailed(handle, placementId, 3, Texts.FAILURE); break;
                    case "clicked": nativeClicked(handle, placementId); break;
                    case "completed": nativeCompleted(handle, placementId); break;
                    case "skip": nativeSkipClicked(handle, placementId); break;
                    case "rewarded": nativeRewarded(handle, placementId); break;
                    case "closed": nativeClosed(handle, placementId); break;
                    default: throw new IllegalArgumentException(e);
                }
            }
        });
    }

    // Returns once every callback asked for so far has been made.
    public void await() throws Exception { network.submit(() -> {}).get(); }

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

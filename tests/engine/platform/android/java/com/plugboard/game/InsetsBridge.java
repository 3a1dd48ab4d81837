// Test stand-in of the app's insets bridge: reports from a "UI" thread of its own, the current
// insets at once when it learns the native handle and again on every change.
package com.plugboard.game;

import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

public final class InsetsBridge {
    private final ExecutorService ui = Executors.newSingleThreadExecutor(r -> {
        Thread t = new Thread(r, "ui-insets");
        t.setDaemon(true);
        return t;
    });
    private volatile long nativeHandle;
    private volatile int[] current = {0, 0, 0, 0, 0, 0, 0, 0};

    public void setNativeHandle(long handle) {
        nativeHandle = handle;
        if (handle != 0) report();
    }

    // The window's new system bars and cut-out (top, right, bottom, left each).
    public void change(int barsTop, int barsRight, int barsBottom, int barsLeft, int cutoutTop,
                       int cutoutRight, int cutoutBottom, int cutoutLeft) {
        current = new int[] {barsTop, barsRight, barsBottom, barsLeft, cutoutTop, cutoutRight,
                             cutoutBottom, cutoutLeft};
        report();
    }

    public void await() throws Exception { ui.submit(() -> {}).get(); }

    private void report() {
        final long handle = nativeHandle;
        final int[] i = current;
        ui.execute(() -> nativeInsetsChanged(handle, i[0], i[1], i[2], i[3], i[4], i[5], i[6], i[7]));
    }

    static native void nativeInsetsChanged(long handle, int barsTop, int barsRight, int barsBottom,
                                           int barsLeft, int cutoutTop, int cutoutRight,
                                           int cutoutBottom, int cutoutLeft);
}

// The window's insets (system bars and the camera cut-out, in pixels) for the native side, which
// keeps the game's controls inside them.
package com.plugboard.game;

import android.graphics.Insets;
import android.os.Build;
import android.view.DisplayCutout;
import android.view.View;
import android.view.WindowInsets;

final class InsetsBridge {
    private final Object lock = new Object();
    private long handle;
    // The newest insets, kept for a native side that arrives after the first layout.
    private int[] last = new int[8];

    // Listens to the decor view: every change of bars, cut-out or size comes through here.
    void attach(View decor) {
        decor.setOnApplyWindowInsetsListener((view, insets) -> {
            report(read(insets));
            return view.onApplyWindowInsets(insets);
        });
        decor.requestApplyInsets();
    }

    // From SDL's thread; 0 when the native side lets go. The current insets follow at once.
    void setNativeHandle(long handle) {
        int[] now;
        synchronized (lock) {
            this.handle = handle;
            now = last;
        }
        if (handle != 0) nativeInsetsChanged(handle, now[0], now[1], now[2], now[3], now[4],
                now[5], now[6], now[7]);
    }

    private void report(int[] insets) {
        long to;
        synchronized (lock) {
            last = insets;
            to = handle;
        }
        if (to != 0) nativeInsetsChanged(to, insets[0], insets[1], insets[2], insets[3],
                insets[4], insets[5], insets[6], insets[7]);
    }

    // Bars then cut-out, each top, right, bottom, left.
    private static int[] read(WindowInsets insets) {
        if (Build.VERSION.SDK_INT >= 30) {
            Insets bars = insets.getInsets(WindowInsets.Type.systemBars());
            Insets cut = insets.getInsets(WindowInsets.Type.displayCutout());
            return new int[] {bars.top, bars.right, bars.bottom, bars.left,
                    cut.top, cut.right, cut.bottom, cut.left};
        }
        int[] out = {insets.getSystemWindowInsetTop(), insets.getSystemWindowInsetRight(),
                insets.getSystemWindowInsetBottom(), insets.getSystemWindowInsetLeft(), 0, 0, 0, 0};
        if (Build.VERSION.SDK_INT >= 28) {
            DisplayCutout cut = insets.getDisplayCutout();
            if (cut != null) {
                out[4] = cut.getSafeInsetTop();
                out[5] = cut.getSafeInsetRight();
                out[6] = cut.getSafeInsetBottom();
                out[7] = cut.getSafeInsetLeft();
            }
        }
        return out;
    }

    static native void nativeInsetsChanged(long handle, int barsTop, int barsRight,
            int barsBottom, int barsLeft, int cutoutTop, int cutoutRight, int cutoutBottom,
            int cutoutLeft);
}

// Test stand-in of the app's audio focus bridge: the system's focus changes, from a thread of
// its own as AudioManager's listener would report them.
package com.plugboard.game;

import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

public final class AudioFocusBridge {
    private final ExecutorService audio = Executors.newSingleThreadExecutor(r -> {
        Thread t = new Thread(r, "audio-focus");
        t.setDaemon(true);
        return t;
    });
    private volatile long nativeHandle;

    public void setNativeHandle(long handle) { nativeHandle = handle; }

    // AudioManager.AUDIOFOCUS_* values, in order.
    public void change(int[] focusChanges) {
        final long handle = nativeHandle;
        audio.execute(() -> {
            for (int c : focusChanges) nativeFocusChanged(handle, c);
        });
    }

    public void await() throws Exception { audio.submit(() -> {}).get(); }

    static native void nativeFocusChanged(long handle, int focusChange);
}

// Audio focus for the game's sound (SDL 2.26 never asks for it): a call or another app's sound
// takes it and the native side holds the music; given back, the music goes on.
package com.plugboard.game;

import android.content.Context;
import android.media.AudioAttributes;
import android.media.AudioFocusRequest;
import android.media.AudioManager;

final class AudioFocusBridge {
    private final AudioManager audio;
    private final AudioFocusRequest request;
    private final Object lock = new Object();
    private long handle;
    // The newest change, for a native side that arrives after it (onResume may come first).
    private int last;

    AudioFocusBridge(Context context) {
        audio = (AudioManager) context.getSystemService(Context.AUDIO_SERVICE);
        request = new AudioFocusRequest.Builder(AudioManager.AUDIOFOCUS_GAIN)
                .setAudioAttributes(new AudioAttributes.Builder()
                        .setUsage(AudioAttributes.USAGE_GAME)
                        .setContentType(AudioAttributes.CONTENT_TYPE_MUSIC)
                        .build())
                .setWillPauseWhenDucked(true)
                .setOnAudioFocusChangeListener(this::changed)
                .build();
    }

    // From SDL's thread; 0 when the native side lets go. The newest change follows at once.
    void setNativeHandle(long handle) {
        int now;
        synchronized (lock) {
            this.handle = handle;
            now = last;
        }
        if (handle != 0 && now != 0) nativeFocusChanged(handle, now);
    }

    // When the activity comes to the front. A refusal (a call is on) is a loss until a gain.
    void request() {
        int result = audio.requestAudioFocus(request);
        if (result == AudioManager.AUDIOFOCUS_REQUEST_GRANTED) {
            changed(AudioManager.AUDIOFOCUS_GAIN);
        } else if (result == AudioManager.AUDIOFOCUS_REQUEST_FAILED) {
            changed(AudioManager.AUDIOFOCUS_LOSS_TRANSIENT);
        }
    }

    void abandon() {
        audio.abandonAudioFocusRequest(request);
    }

    private void changed(int focusChange) {
        long to;
        synchronized (lock) {
            last = focusChange;
            to = handle;
        }
        if (to != 0) nativeFocusChanged(to, focusChange);
    }

    static native void nativeFocusChanged(long handle, int focusChange);
}

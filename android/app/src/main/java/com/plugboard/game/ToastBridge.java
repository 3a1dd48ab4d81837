// The system's toasts for the native side: shown on the UI thread, whichever thread asks.
package com.plugboard.game;

import android.app.Activity;
import android.widget.Toast;

final class ToastBridge {
    private final Activity activity;

    ToastBridge(Activity activity) {
        this.activity = activity;
    }

    // From SDL's thread: Toast needs a looper, so the UI thread makes and shows it.
    void show(final String text, final boolean longDuration) {
        activity.runOnUiThread(() -> Toast.makeText(activity, text,
                longDuration ? Toast.LENGTH_LONG : Toast.LENGTH_SHORT).show());
    }
}

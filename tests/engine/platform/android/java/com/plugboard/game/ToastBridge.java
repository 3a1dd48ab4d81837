// Test stand-in of the app's toast bridge: shows on a "UI" thread of its own and keeps what it
// showed, described by code point so the test reads it without our own conversion.
package com.plugboard.game;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

public final class ToastBridge {
    private final ExecutorService ui = Executors.newSingleThreadExecutor(r -> {
        Thread t = new Thread(r, "ui");
        t.setDaemon(true);
        return t;
    });
    private final List<String> shown = new ArrayList<>();

    public void show(String text, boolean longDuration) {
        final String described = Texts.describe(text) + (longDuration ? " long" : " short");
        ui.execute(() -> {
            synchronized (shown) { shown.add(described); }
        });
    }

    // Waits for the UI thread, then everything shown so far, one per line.
    public String shown() throws Exception {
        ui.submit(() -> {}).get();
        synchronized (shown) { return String.join("\n", shown); }
    }
    public int count() throws Exception {
        ui.submit(() -> {}).get();
        synchronized (shown) { return shown.size(); }
    }
}

// The game's one activity: SDL's activity (its thread runs SDL_main in libmain.so) with the
// bridges the native side calls and the window drawn edge to edge.
package com.plugboard.game;

import android.os.Build;
import android.os.Bundle;
import android.view.View;
import android.view.Window;

import org.libsdl.app.SDLActivity;

public class PlugboardActivity extends SDLActivity {
    private ToastBridge toasts;
    private InsetsBridge insets;
    private AudioFocusBridge audioFocus;
    private AdNetworkBridge ads;

    @Override
    protected String[] getLibraries() {
        // The shared C++ runtime first: SDL2 and the game both link it.
        return new String[] {"c++_shared", "SDL2", "main"};
    }

    // SDL_main's command line (android/native/AndroidMain.cpp): the assets are this APK's own
    // assets/ entries, read in place by the archive back end (an app bundle's base APK holds
    // them); the saved data lives in the app's internal files folder. No --fullscreen: SDL
    // would hide the bars (immersive), and the game draws under visible ones instead.
    @Override
    protected String[] getArguments() {
        return new String[] {"--assets", getApplicationInfo().sourceDir,
                "--data-dir", getFilesDir().getPath()};
    }

    @Override
    protected void onCreate(Bundle savedInstanceState) {
        // The bridges exist before SDL starts its thread, so SDL_main always finds them.
        toasts = new ToastBridge(this);
        insets = new InsetsBridge();
        audioFocus = new AudioFocusBridge(this);
        ads = new AdNetworkBridge(this, AdNetworks.create(this));
        super.onCreate(savedInstanceState);
        drawEdgeToEdge(getWindow());
        insets.attach(getWindow().getDecorView());
    }

    // The game draws under the status and navigation bars and keeps its controls inside the
    // insets it is told; Android 15 (target 35) enforces this anyway, earlier ones need asking.
    private static void drawEdgeToEdge(Window window) {
        if (Build.VERSION.SDK_INT >= 30) {
            window.setDecorFitsSystemWindows(false);
        } else {
            window.getDecorView().setSystemUiVisibility(View.SYSTEM_UI_FLAG_LAYOUT_STABLE
                    | View.SYSTEM_UI_FLAG_LAYOUT_FULLSCREEN
                    | View.SYSTEM_UI_FLAG_LAYOUT_HIDE_NAVIGATION);
        }
    }

    @Override
    protected void onResume() {
        super.onResume();
        audioFocus.request();
    }

    @Override
    protected void onStop() {
        // Another app may play now; asked for again when the game is back in front.
        audioFocus.abandon();
        super.onStop();
    }

    @Override
    protected void onDestroy() {
        super.onDestroy();
        ads.release();
    }

    // The bridges, for the native side: SDL_main finds them on SDL's own reference to this
    // activity (engine/platform/android/JniPlatformServices.h), called from SDL's thread.
    public ToastBridge toastBridge() {
        return toasts;
    }

    public InsetsBridge insetsBridge() {
        return insets;
    }

    public AudioFocusBridge audioFocusBridge() {
        return audioFocus;
    }

    // Null when no network is plugged in: the native side keeps its stand-in card then.
    public AdNetworkBridge adNetworkBridge() {
        return ads.hasNetwork() ? ads : null;
    }
}

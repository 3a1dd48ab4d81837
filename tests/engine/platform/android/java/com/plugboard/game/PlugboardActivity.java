// Test stand-in of the app's activity as the native side sees it: the getters of its bridges,
// with no ad network until the test plugs one in.
package com.plugboard.game;

public final class PlugboardActivity {
    private final ToastBridge toasts = new ToastBridge();
    private final InsetsBridge insets = new InsetsBridge();
    private final AudioFocusBridge audioFocus = new AudioFocusBridge();
    private volatile AdNetworkBridge ads;

    public void plugNetwork() { ads = new AdNetworkBridge(); }

    public ToastBridge toastBridge() { return toasts; }
    public InsetsBridge insetsBridge() { return insets; }
    public AudioFocusBridge audioFocusBridge() { return audioFocus; }
    public AdNetworkBridge adNetworkBridge() { return ads; }
}

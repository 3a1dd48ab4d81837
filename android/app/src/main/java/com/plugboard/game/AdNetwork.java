// What a store build's ad network library is wrapped in: one class implementing this, named by
// the Gradle property plugboard.adNetwork (see AdNetworks). Without one the game shows its own
// stand-in card, with no native change either way.
package com.plugboard.game;

import android.app.Activity;

public interface AdNetwork {
    // The network's answers, from whatever thread the library uses.
    interface Listener {
        void initialised();
        void initFailed(int code, String message);
        void shown(int placementId);
        void showFailed(int placementId, int code, String message);
        void clicked(int placementId);
        void completed(int placementId);
        void skipClicked(int placementId);
        void rewarded(int placementId);
        void closed(int placementId);
    }

    // Both return at once; the listener hears the outcome.
    void initialise(Activity activity, String appKey, Listener listener);
    void showVideoAd(Activity activity, int placementId, Listener listener);
}

// Finds the store build's ad network: the class the app's resource ad_network_class names (the
// Gradle property plugboard.adNetwork), made with a constructor taking nothing.
package com.plugboard.game;

import android.content.Context;
import android.util.Log;

final class AdNetworks {
    private AdNetworks() {}

    // Null when none is named or it cannot be made (logged): the stand-in card stays then.
    static AdNetwork create(Context context) {
        String name = context.getString(R.string.ad_network_class);
        if (name.isEmpty()) return null;
        try {
            return (AdNetwork) Class.forName(name).getDeclaredConstructor().newInstance();
        } catch (ReflectiveOperationException | ClassCastException e) {
            Log.e("Plugboard", "ad network " + name + " cannot be made: " + e);
            return null;
        }
    }
}

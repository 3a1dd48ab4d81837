// The back action (Escape on the desktop, the back key on Android) through the screens.
#pragma once

// Closes the privacy panel or the settings panel when one shows, else goes from the game screen to
// the level select (as its home button does). False when there is nothing to go back to: the level
// select, the splash, or a game without screens; the front end then closes the game.
bool GoBack();

// The Android entry point. SDL's activity calls SDL_main on its own thread with the arguments
// PlugboardActivity.getArguments() gives: the APK itself as the assets (its assets/ entries, read
// by the archive back end of the asset source), the app's internal files folder for the saved
// data, full screen. The window loop is the desktop's: SDL's Android backend under it.
#include <SDL.h>
#include <SDL_main.h>

#include "app/DesktopApp.h"

int main(int argc, char* argv[]) {
    // Portrait only, as the manifest says; SDL asks the activity for this orientation too.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
    return desktop::RunDesktop(argc, argv, "", PLUGBOARD_VERSION);
}

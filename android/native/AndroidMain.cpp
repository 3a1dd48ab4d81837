// The Android entry point. SDL's activity calls SDL_main on its own thread with the arguments
// PlugboardActivity.getArguments() gives: the APK itself as the assets (its assets/ entries, read
// by the archive back end of the asset source) and the app's internal files folder for the saved
// data. The window loop is the desktop's, over SDL's Android backend, with the activity's bridges
// (ads, toasts, insets, audio focus) as the platform's services; the app's life comes through
// SDL's events as on the desktop.
#include <SDL.h>
#include <SDL_main.h>
#include <SDL_system.h>
#include <jni.h>

#include <memory>

#include "app/DesktopCommandLine.h"
#include "engine/core/Log.h"
#include "engine/platform/android/Jni.h"
#include "engine/platform/android/JniPlatformServices.h"

namespace {

// SDL's thread is attached to the VM already; the activity is SDL's own reference to it.
std::unique_ptr<engine::PlatformServices> ActivityServices() {
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    JavaVM* vm = nullptr;
    if (env == nullptr || env->GetJavaVM(&vm) != JNI_OK) {
        engine::PlatformLog(engine::LogSeverity::Error,
                            "no Java VM on SDL's thread: playing without the Android bridges");
        return nullptr;
    }
    engine::jni::SetVm(vm);
    engine::jni::LocalFrame frame(env, 2);
    if (!frame.ok()) return nullptr;
    return engine::jni::JniPlatformServices::Create(env,
                                                    static_cast<jobject>(SDL_AndroidGetActivity()));
}

}  // namespace

int main(int argc, char* argv[]) {
    // Portrait only, as the manifest says; SDL asks the activity for this orientation too.
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait");
    return desktop::RunDesktop(argc, argv, "", PLUGBOARD_VERSION, ActivityServices());
}

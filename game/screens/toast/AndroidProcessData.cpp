// AndroidProcessData: toasts handed to the platform's bridge on the main thread.
#include "game/screens/toast/AndroidProcessData.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"

namespace {

engine::ToastBridge* Bridge() {
    engine::Scene* scene = engine::Scene::Active();
    return scene != nullptr ? &scene->platform().Toasts() : nullptr;
}

}  // namespace

void AndroidProcessData::ToastShow(const std::string& text,
                                   engine::ToastBridge::Activity activity) {
    engine::PlatformLog(engine::LogSeverity::Info, text);
    ToastStringShow(text, activity);
}

void AndroidProcessData::ToastStringShow(const std::string& str,
                                         engine::ToastBridge::Activity activity) {
    engine::ToastBridge* bridge = Bridge();
    if (bridge == nullptr) return;
    if (activity == 0) activity = bridge->CurrentActivity();
    // The text is taken now; the system shows it later on its own thread.
    bridge->Show(activity, toJavaString(str), engine::ToastDuration::Short);
}

// ToastManager: texts handed to AndroidProcessData.
#include "game/screens/toast/ToastManager.h"

#include "engine/platform/Platform.h"
#include "game/screens/toast/AndroidProcessData.h"
#include "game/support/DebugHelper.h"

// Passes plain and formatted toast texts to AndroidProcessData with the activity Initialized took
// from the bridge; while that is still 0, the bridge's current activity is looked up for each
// toast.
ToastManager* ToastManager::Instance() {
    return instance.Get();
}

void ToastManager::Initialized() {
    activity = scene().platform().Toasts().CurrentActivity();
}

void ToastManager::ShowToast(const std::string& toastStr) {
    AndroidProcessData::ToastStringShow(toastStr, activity);
}

void ToastManager::ShowToastFormat(std::string_view toastStr,
                                   const std::vector<std::string>& args) {
    toastBuilder += DebugHelper::Format(toastStr, args);
    // A copy, so the text handed on does not depend on the shared builder.
    const std::string text = toastBuilder;
    AndroidProcessData::ToastStringShow(text, activity);
    toastBuilder.clear();
}

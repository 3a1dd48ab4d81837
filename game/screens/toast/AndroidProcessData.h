// The toast call sequence through the platform's bridge to the system (Android's Java side).
#pragma once

#include <string>

#include "engine/platform/ToastBridge.h"

class AndroidProcessData {
public:
    // Logs the text through the platform log, then shows it as a short toast.
    static void ToastShow(const std::string& text, engine::ToastBridge::Activity activity);
    // Shows the text as a short toast, without a log line. No activity (0): the bridge's current
    // one, as ToastManager.Initialized takes it.
    static void ToastStringShow(const std::string& str, engine::ToastBridge::Activity activity);
    // The text as the system's own string (a copy where there is no Java).
    static std::string toJavaString(const std::string& s) { return s; }
};

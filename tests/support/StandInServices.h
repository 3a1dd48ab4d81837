// System services of the same shape as a phone's, for the app's seam: toasts kept in a sink, an
// ad SDK that records, insets and audio focus reported later from threads of their own.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/AdSdk.h"
#include "engine/platform/PlatformServices.h"
#include "engine/platform/ToastBridge.h"
#include "game/flow/GameManager.h"

namespace testsupport {

class StandInServices : public engine::PlatformServices {
public:
    // What the services saw; shared, so it outlives the services (a front end may own them).
    struct Record {
        std::mutex mutex;
        int connects = 0, disconnects = 0;
        bool sceneLiveAtDisconnect = false;
        engine::SafeInsets insetsAtDisconnect;
        std::thread::id connectThread;
        std::vector<std::string> toasts;
    };

    StandInServices() : record_(std::make_shared<Record>()) {}
    std::shared_ptr<Record> record() const { return record_; }

    void Connect(const engine::ServiceTargets& targets) override {
        {
            std::lock_guard lock(record_->mutex);
            ++record_->connects;
            record_->connectThread = std::this_thread::get_id();
        }
        targets.platform.SetToasts(std::make_unique<Toasts>(record_));
        targets.platform.SetAds(std::make_unique<engine::RecordingAdSdk>());
        std::lock_guard lock(mutex_);
        targets_.emplace(targets);
    }
    void Disconnect(engine::Platform& platform) override {
        {
            std::lock_guard lock(mutex_);
            targets_.reset();
        }
        platform.SetToasts(nullptr);
        platform.SetAds(nullptr);
        std::lock_guard lock(record_->mutex);
        ++record_->disconnects;
        record_->sceneLiveAtDisconnect = GameManager::Instance() != nullptr;
        record_->insetsAtDisconnect = platform.SafeAreaInsets();
    }

    // As the system would, from a thread of its own: posted to the main queue, seen when the
    // frame drains it. False when not connected.
    bool ReportInsets(engine::SafeInsets insets) {
        return FromAnotherThread([insets](const engine::ServiceTargets& t) {
            engine::Platform* platform = &t.platform;
            t.mainQueue.Post([platform, insets] { platform->SetSafeAreaInsets(insets); });
        });
    }
    bool ReportFocus(bool lost) {
        return FromAnotherThread([lost](const engine::ServiceTargets& t) {
            t.mainQueue.Post([hold = t.holdSound, lost] { hold(lost); });
        });
    }

private:
    class Toasts : public engine::ToastBridge {
    public:
        explicit Toasts(std::shared_ptr<Record> record) : record_(std::move(record)) {}
        Activity CurrentActivity() override { return 7; }
        void Show(Activity activity, std::string text, engine::ToastDuration) override {
            std::lock_guard lock(record_->mutex);
            record_->toasts.push_back(activity == 7 ? text : "(no activity) " + text);
        }

    private:
        std::shared_ptr<Record> record_;
    };

    template <typename F>
    bool FromAnotherThread(F f) {
        std::lock_guard lock(mutex_);
        if (!targets_) return false;
        std::thread([&] { f(*targets_); }).join();
        return true;
    }

    std::shared_ptr<Record> record_;
    std::mutex mutex_;
    std::optional<engine::ServiceTargets> targets_;
};

}  // namespace testsupport

// The numbers Java holds for native bridge objects: a callback names its bridge by number, and a
// number whose bridge is gone (a late callback after the game let go of it) finds nothing.
#pragma once

#include <jni.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "engine/core/DispatchQueue.h"
#include "engine/core/Log.h"

namespace engine::jni {

template <typename State>
class BridgeHandles {
public:
    // Never destroyed: Java's threads may still call in while the process exits.
    static BridgeHandles& Instance() {
        static auto* handles = new BridgeHandles;
        return *handles;
    }

    // Never 0, never reused while the process lives: 0 is Java's "no bridge".
    jlong Add(std::shared_ptr<State> state) {
        std::lock_guard lock(mutex_);
        const jlong handle = next_++;
        states_[handle] = std::move(state);
        return handle;
    }
    // After this returns no `With` for the handle is running or will run.
    void Remove(jlong handle) {
        std::lock_guard lock(mutex_);
        states_.erase(handle);
    }
    // Calls f(State&) under the lock while the bridge lives, so its owner cannot be destroyed
    // half way; false for a handle that is gone.
    template <typename F>
    bool With(jlong handle, F&& f) {
        std::lock_guard lock(mutex_);
        auto it = states_.find(handle);
        if (it == states_.end()) return false;
        f(*it->second);
        return true;
    }

private:
    std::mutex mutex_;
    std::map<jlong, std::shared_ptr<State>> states_;
    jlong next_ = 1;
};

// From a Java thread: hands `work` (called with the State on the main thread) to the bridge's
// queue, behind everything the bridge handed on before. State has a `DispatchQueue* queue`
// (guarded by the handles' lock) and shares itself weakly: work still queued when the bridge
// goes does nothing. Without a queue the work is dropped with a warning; for a bridge that is
// gone it is dropped quietly (Java may still be reporting while the game lets go of it).
template <typename State, typename Work>
void PostFromJava(jlong handle, const char* what, Work work) {
    BridgeHandles<State>::Instance().With(handle, [&](State& s) {
        if (s.queue == nullptr) {
            PlatformLog(LogSeverity::Warning, std::string(what) + " with no main queue: dropped");
            return;
        }
        s.queue->Post([weak = s.weak_from_this(), work = std::move(work)]() mutable {
            if (auto state = weak.lock()) work(*state);
        });
    });
}

// Sets the queue PostFromJava hands to (null: none).
template <typename State>
void SetQueue(jlong handle, DispatchQueue* queue) {
    BridgeHandles<State>::Instance().With(handle, [queue](State& s) { s.queue = queue; });
}

}  // namespace engine::jni

// A thread-safe queue of work for the main thread, drained once per frame in FIFO order.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace engine {

class DispatchQueue {
public:
    // Any thread: queue work for the main thread's next drain, then call the wake hook (on the
    // posting thread), so a front end blocked waiting for input runs a frame for it.
    void Post(std::function<void()> work) {
        std::function<void()> wake;
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(std::move(work));
            wake = wake_;
        }
        if (wake) wake();
    }
    // The hook must be safe to call from any thread; an empty one wakes nothing.
    void SetWakeHook(std::function<void()> hook) {
        std::lock_guard lock(mutex_);
        wake_ = std::move(hook);
    }
    // Main thread: runs what was queued before the call, in order. Work queued while draining
    // waits for the next drain, so a job that re-posts itself cannot stall the frame.
    void Drain() {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(queue_);
        }
        for (auto& work : batch)
            work();
    }
    bool Empty() const {
        std::lock_guard lock(mutex_);
        return queue_.empty();
    }

private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> queue_;
    std::function<void()> wake_;
};

}  // namespace engine

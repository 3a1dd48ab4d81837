// A thread-safe queue of work for the main thread, drained once per frame in FIFO order.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace engine {

class DispatchQueue {
public:
    // Any thread: queue work for the main thread's next drain.
    void Post(std::function<void()> work) {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(work));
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
};

}  // namespace engine

// Frame routines and millisecond delays as C++20 coroutines, and the scheduler that resumes them.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Handle.h"

namespace engine {

struct RoutineRecord;

// A coroutine that can wait for frames, game seconds or milliseconds, and can await another
// Routine (the awaiting one resumes when the inner one ends; the inner one's error propagates).
// A Routine owns its coroutine frame. Routines take parameters by value, are never capturing
// lambdas, and re-check every handle after each co_await.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        RoutineRecord* record = nullptr;
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto next = h.promise().continuation;
                return next ? next : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using handle_type = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(handle_type h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    handle_type native() const { return h_; }
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

    // Awaiting a Routine runs it at once inside the awaiting one.
    bool await_ready() const noexcept { return done(); }
    std::coroutine_handle<> await_suspend(handle_type parent) noexcept {
        h_.promise().continuation = parent;
        h_.promise().record = parent.promise().record;
        return h_;
    }
    void await_resume() const {
        if (h_ && h_.promise().error) std::rethrow_exception(h_.promise().error);
    }

private:
    handle_type h_;
};

// Identifies a started routine; stopping one that has ended does nothing.
struct RoutineHandle {
    std::uint64_t id = 0;
    bool valid() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Scheduler;

struct RoutineRecord {
    Scheduler* scheduler = nullptr;
    std::uint64_t id = 0;
    ObjectId owner;
    ObjectId bound;  // an object the routine acts on: it ends when that object goes
    Routine root;
    std::coroutine_handle<> resumePoint;
    enum class Wait { None, Frames, Time, RealTime } wait = Wait::None;
    std::int64_t dueFrame = 0;
    std::int64_t dueMicros = 0;
    bool running = false;
    bool stopRequested = false;
    bool dead = false;
};

// Waits until the next frame's routine step.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::handle_type h) const;
    void await_resume() const noexcept {}
};

// Waits `seconds` of game time; resumes on the first frame at or past that time.
struct WaitForSeconds {
    double seconds = 0;
    explicit WaitForSeconds(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::handle_type h) const;
    void await_resume() const noexcept {}
};

// Waits `seconds` of frame time, whether game time runs or stands still (an ad over the game):
// for what shows above a held game.
struct WaitForSecondsRealtime {
    double seconds = 0;
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::handle_type h) const;
    void await_resume() const noexcept {}
};

// A millisecond delay whose continuation runs on the main thread in the frame loop.
struct Delay {
    int milliseconds = 0;
    explicit Delay(int ms) : milliseconds(ms) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::handle_type h) const;
    void await_resume() const noexcept {}
};

// Owns the started routines and resumes them when due. Main thread only.
class Scheduler {
public:
    // `realMicros`: frame time that goes on while game time stands still (none: game time).
    Scheduler(const std::int64_t& frame, const std::int64_t& nowMicros,
              const std::int64_t* realMicros = nullptr)
        : frame_(frame), now_(nowMicros), real_(realMicros != nullptr ? *realMicros : nowMicros) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the routine's first step at once and keeps it until it ends or is stopped. `bound`
    // (optional) names an object the routine acts on, besides its owner.
    RoutineHandle Start(Routine routine, ObjectId owner, ObjectId bound = {});
    void Stop(RoutineHandle handle);
    // Stops every routine owned by or bound to `id`.
    void StopOwnedBy(ObjectId id);
    void StopAll();
    bool IsRunning(RoutineHandle handle) const;
    // Resumes every routine that is due at the current frame and time.
    void RunDue();
    // The earliest game time at which a routine waiting for time becomes due. Routines waiting
    // for frames (an input poll) are left out: they run on whatever frame comes next.
    std::optional<std::int64_t> NextDueMicros() const;
    // The same for routines waiting for frame time (WaitForSecondsRealtime), in that time.
    std::optional<std::int64_t> NextRealDueMicros() const;
    std::size_t Count() const;

    std::int64_t frame() const { return frame_; }
    std::int64_t nowMicros() const { return now_; }
    std::int64_t realMicros() const { return real_; }

private:
    void Resume(RoutineRecord& r);
    void Kill(RoutineRecord& r);
    RoutineRecord* Find(std::uint64_t id) const;

    const std::int64_t& frame_;
    const std::int64_t& now_;
    const std::int64_t& real_;
    std::uint64_t nextId_ = 1;
    std::vector<std::unique_ptr<RoutineRecord>> records_;
    int runDepth_ = 0;
    std::size_t dead_ = 0;  // ended records not yet dropped
};

}  // namespace engine

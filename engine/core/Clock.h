// Game clocks: a fixed step for tests and the headless runner, real time for the app.
#pragma once

#include <chrono>
#include <cstdint>

namespace engine {

class Clock {
public:
    virtual ~Clock() = default;
    // Microseconds since the previous call (the first call: one nominal frame).
    virtual std::int64_t NextFrameMicros() = 0;
};

class FixedStepClock : public Clock {
public:
    explicit FixedStepClock(std::int64_t stepMicros = 16'667) : step_(stepMicros) {}
    std::int64_t NextFrameMicros() override { return step_; }
    std::int64_t step() const { return step_; }

private:
    std::int64_t step_;
};

class RealClock : public Clock {
public:
    std::int64_t NextFrameMicros() override {
        auto now = std::chrono::steady_clock::now();
        if (!started_) {
            started_ = true;
            last_ = now;
            return 16'667;
        }
        auto dt = std::chrono::duration_cast<std::chrono::microseconds>(now - last_).count();
        last_ = now;
        return dt;
    }

private:
    bool started_ = false;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace engine

// The routine scheduler: first steps at once, later steps when their wait is due.
#include "engine/core/Routine.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace engine {

// The record is shared by a whole chain of awaited routines, and `h` is whichever of them is
// waiting. Storing it as the resume point lets the scheduler continue the innermost one directly.
void NextFrame::await_suspend(Routine::handle_type h) const {
    RoutineRecord* r = h.promise().record;
    r->resumePoint = h;
    r->wait = RoutineRecord::Wait::Frames;
    r->dueFrame = r->scheduler->frame() + 1;
}

void WaitForSeconds::await_suspend(Routine::handle_type h) const {
    RoutineRecord* r = h.promise().record;
    r->resumePoint = h;
    r->wait = RoutineRecord::Wait::Time;
    // Counted from the current frame's time, not from when the last wait fell due, so lateness
    // adds up over repeated waits. A zero or negative wait still suspends until a RunDue pass
    // reaches it.
    r->dueMicros = r->scheduler->nowMicros() + std::llround(seconds * 1e6);
}

void WaitForSecondsRealtime::await_suspend(Routine::handle_type h) const {
    RoutineRecord* r = h.promise().record;
    r->resumePoint = h;
    r->wait = RoutineRecord::Wait::RealTime;
    // This due time is on the real clock, so `wait` must say RealTime for RunDue to compare it
    // with the right one.
    r->dueMicros = r->scheduler->realMicros() + std::llround(seconds * 1e6);
}

void Delay::await_suspend(Routine::handle_type h) const {
    RoutineRecord* r = h.promise().record;
    r->resumePoint = h;
    r->wait = RoutineRecord::Wait::Time;
    // Widened before multiplying: 3,000,000 ms times 1000 would overflow a 32-bit int.
    r->dueMicros = r->scheduler->nowMicros() + std::int64_t{milliseconds} * 1000;
}

Scheduler::~Scheduler() {
    StopAll();
}

RoutineHandle Scheduler::Start(Routine routine, ObjectId owner, ObjectId bound) {
    // The returned handle has id 0, which no record carries because ids start at 1.
    if (!routine.valid()) return {};
    auto rec = std::make_unique<RoutineRecord>();
    rec->scheduler = this;
    rec->id = nextId_++;
    rec->owner = owner;
    rec->bound = bound;
    rec->root = std::move(routine);
    // Must be set before the first resume, since the awaiters reach the scheduler through it.
    rec->root.native().promise().record = rec.get();
    rec->resumePoint = rec->root.native();
    RoutineRecord& r = *rec;
    // Ended records are otherwise dropped once a frame; many starts and stops within one
    // frame must not leave every later stop scanning all of them.
    if (runDepth_ == 0 && records_.size() >= 16 && dead_ * 2 > records_.size()) {
        // With 16 records, 9 dead ones trigger this and 8 do not. Inside a running routine it is
        // skipped, because callers up the stack still hold indexes and references into the list.
        std::erase_if(records_, [](const std::unique_ptr<RoutineRecord>& d) { return d->dead; });
        dead_ = 0;
    }
    records_.push_back(std::move(rec));
    Resume(r);
    return {r.id};
}

void Scheduler::Resume(RoutineRecord& r) {
    // An awaiter sets this again if the routine suspends; None is never due.
    r.wait = RoutineRecord::Wait::None;
    r.running = true;
    ++runDepth_;
    r.resumePoint.resume();
    --runDepth_;
    r.running = false;
    if (r.root.done()) {
        // Only the root's error arrives here; an awaited routine's error is rethrown into the one
        // awaiting it.
        if (auto err = r.root.native().promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& e) {
                PlatformLog(LogSeverity::Error,
                            std::string("routine ended by an exception: ") + e.what());
            } catch (...) {
                PlatformLog(LogSeverity::Error, "routine ended by an unknown exception");
            }
        }
        Kill(r);
    } else if (r.stopRequested) {
        Kill(r);
    }
}

// A coroutine cannot be destroyed while it executes, so a routine that stops itself is only
// flagged and Resume finishes the job. Otherwise the frame goes now, along with any awaited
// routines it holds, while the record stays listed as dead until a sweep.
void Scheduler::Kill(RoutineRecord& r) {
    if (r.running) {
        r.stopRequested = true;  // destroyed once it suspends
        return;
    }
    r.dead = true;
    ++dead_;
    r.root.reset();
}

RoutineRecord* Scheduler::Find(std::uint64_t id) const {
    for (auto& r : records_) {
        if (r->id == id && !r->dead) return r.get();
    }
    return nullptr;
}

void Scheduler::Stop(RoutineHandle handle) {
    if (RoutineRecord* r = Find(handle.id)) Kill(*r);
}

void Scheduler::StopOwnedBy(ObjectId id) {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        RoutineRecord& r = *records_[i];
        // An unset `bound` has index UINT32_MAX, so it does not match a registered object.
        if (!r.dead && (r.owner == id || r.bound == id)) Kill(r);
    }
}

void Scheduler::StopAll() {
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (!records_[i]->dead) Kill(*records_[i]);
    }
}

bool Scheduler::IsRunning(RoutineHandle handle) const {
    RoutineRecord* r = Find(handle.id);
    // A routine told to stop reads as ended even while its current step is finishing.
    return r != nullptr && !r->stopRequested;
}

void Scheduler::RunDue() {
    // Routines started during this pass are not resumed again in it.
    const std::size_t count = records_.size();
    for (std::size_t i = 0; i < count; ++i) {
        RoutineRecord& r = *records_[i];
        if (r.dead || r.running || r.stopRequested) continue;
        // A 0.25 s wait begun at 1,000,000 is due at 1,250,000: a frame at 1,240,000 skips it, one
        // at 1,256,000 resumes it.
        bool due = (r.wait == RoutineRecord::Wait::Frames && frame_ >= r.dueFrame) ||
                   (r.wait == RoutineRecord::Wait::Time && now_ >= r.dueMicros) ||
                   (r.wait == RoutineRecord::Wait::RealTime && real_ >= r.dueMicros);
        if (due) Resume(r);
    }
    // A pass nested inside a routine leaves the sweep to the outer one, which is still indexing
    // the list.
    if (runDepth_ == 0) {
        std::erase_if(records_, [](const std::unique_ptr<RoutineRecord>& r) { return r->dead; });
        dead_ = 0;
    }
}

std::optional<std::int64_t> Scheduler::NextDueMicros() const {
    std::optional<std::int64_t> best;
    for (auto& r : records_) {
        if (r->dead || r->wait != RoutineRecord::Wait::Time) continue;
        // May lie in the past if the wait began after this frame's pass.
        if (!best || r->dueMicros < *best) best = r->dueMicros;
    }
    return best;
}

std::optional<std::int64_t> Scheduler::NextRealDueMicros() const {
    std::optional<std::int64_t> best;
    for (auto& r : records_) {
        if (r->dead || r->wait != RoutineRecord::Wait::RealTime) continue;
        if (!best || r->dueMicros < *best) best = r->dueMicros;
    }
    return best;
}

std::size_t Scheduler::Count() const {
    return static_cast<std::size_t>(
        std::count_if(records_.begin(), records_.end(), [](auto& r) { return !r->dead; }));
}

}  // namespace engine

#pragma once
// Time-driven callbacks, run by the director once per frame (update(dt)).
//
// Per-frame updates: one per target, called every frame with the frame's dt,
// lower priority first; equal priorities in the order they were scheduled.
// Timers: callbacks identified by (target, key) or (target, member function),
// called after `delay` and then every `interval` seconds (0 = every frame),
// `repeat` times more after the first call (REPEAT_FOREVER: no end). A timer
// fires at most once per frame and gets the time since its previous call
// (since it was scheduled, for the first). Times are summed in double
// precision; a timer is due once the summed time is within 1e-9 s plus 1e-7
// of its deadline, so fixed steps such as 1/60 s hit round intervals
// exactly, also when they were given as floats (0.2f).
//
// Anything scheduled during update() starts with the next frame; anything
// unscheduled during it is not called again (not even later in the same
// frame). Paused targets are skipped. The time scale multiplies every dt.
// Targets are not retained: whoever schedules must unschedule before the
// target goes away (nodes do so themselves). Main thread only.

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

using SEL_SCHEDULE = void (Ref::*)(float);
using SchedulerFunc = std::function<void(float)>;
// Per-frame updates get the frame's dt in double precision.
using UpdateFunc = std::function<void(double)>;

class Scheduler {
public:
    static constexpr unsigned REPEAT_FOREVER = 0xfffffffeu;
    // Reserved for the engine's own per-frame work (the action manager), which
    // runs before every node's update.
    static constexpr int PRIORITY_SYSTEM = INT_MIN;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Per-frame update of a target; a target has at most one (scheduling it
    // again changes its priority).
    void scheduleUpdate(void* target, int priority, bool paused, UpdateFunc callback);
    // Calls target->update(float dt).
    template <typename T>
    void scheduleUpdate(T* target, int priority, bool paused) {
        scheduleUpdate(static_cast<void*>(target), priority, paused,
                       [target](double dt) { target->update(static_cast<float>(dt)); });
    }
    void unscheduleUpdate(void* target);

    // Timers. Scheduling an existing (target, key) again changes its interval only.
    void schedule(SchedulerFunc callback, void* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key);
    void schedule(SchedulerFunc callback, void* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(callback), target, interval, REPEAT_FOREVER, 0.f, paused, key);
    }
    void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned repeat, float delay, bool paused);
    void unschedule(const std::string& key, void* target);
    void unschedule(SEL_SCHEDULE selector, Ref* target);
    bool isScheduled(const std::string& key, const void* target) const;
    bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;

    // Every timer of the target (not its per-frame update).
    void unscheduleAllTimersForTarget(void* target);
    // Timers and per-frame update of the target.
    void unscheduleAllForTarget(void* target);
    // Everything except the PRIORITY_SYSTEM updates.
    void unscheduleAll();

    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    void setTimeScale(float scale) { timeScale_ = scale; }
    float getTimeScale() const { return timeScale_; }

    // One frame: per-frame updates by priority, then timers in the order
    // they were scheduled.
    void update(double dt);

    // What the next frames hold, for a frame loop that sleeps while nothing
    // is due. Paused targets and the PRIORITY_SYSTEM updates do not count.
    // Whether some per-frame update runs in the next frame.
    bool hasFrameUpdates() const;
    // Seconds of unscaled time until the first timer is due (0 when one is
    // due now), or a negative value when no timer waits.
    double getTimeUntilNextTimer() const;

private:
    struct UpdateEntry;
    struct Timer;
    void insertUpdate(std::unique_ptr<UpdateEntry> entry);
    void mergePending();
    void sweep();
    Timer* findTimer(const void* target, const std::string& key, SEL_SCHEDULE selector, bool bySelector) const;
    void addTimer(std::unique_ptr<Timer> timer);

    std::vector<std::unique_ptr<UpdateEntry>> updates_;  // sorted by priority
    std::vector<std::unique_ptr<Timer>> timers_;          // in scheduling order
    std::vector<std::unique_ptr<UpdateEntry>> pendingUpdates_;
    std::vector<std::unique_ptr<Timer>> pendingTimers_;
    float timeScale_ = 1.f;
    bool updating_ = false;
    bool needsSweep_ = false;
};

}  // namespace engine

/*
 * Runs per-frame callbacks and timers from update(), which goes through updates_ first and timers_
 * second. While it runs, new entries go to the pending lists and removed ones are only marked
 * dead, so the vectors being walked keep their size and order. After the walk sweep() erases the
 * dead entries and mergePending() moves the new ones in. Outside update() both happen at once.
 * Lookups and pause changes cover the main and the pending lists, so an entry scheduled during the
 * current frame can already be found, paused or removed.
 */
#include "engine/event/Scheduler.h"

#include <algorithm>

namespace engine {

namespace {
constexpr double kTolerance = 1e-9;
// The slack grows with the deadline to absorb float rounding. With 0.2f, stored as about
// 0.200000003, twelve steps of 1/60 sum to about 0.2, some 3e-9 short; the slack there is about
// 2.1e-8, so the timer fires on the twelfth step and not the thirteenth.
bool isDue(double clock, double deadline) { return clock + kTolerance + deadline * 1e-7 >= deadline; }
}  // namespace

// Held through unique_ptr, so a sorted insert into the vector shifts pointers and not the entries
// themselves.
struct Scheduler::UpdateEntry {
    void* target;
    int priority;
    bool paused;
    bool dead;
    UpdateFunc callback;
};

struct Scheduler::Timer {
    void* target;
    std::string key;
    SEL_SCHEDULE selector = nullptr;
    // Tells which identity counts, selector or key; timers of the two kinds never match each
    // other.
    bool bySelector = false;
    SchedulerFunc callback;
    double interval = 0.0;
    unsigned repeat = REPEAT_FOREVER;
    double clock = 0.0;      // time since scheduled
    double nextDue = 0.0;    // clock value of the next call
    double sinceCall = 0.0;  // time since the previous call
    unsigned calls = 0;
    bool paused = false;
    bool dead = false;
};

Scheduler::Scheduler() {
    updates_.reserve(64);
    timers_.reserve(64);
}

// Defined here because the vectors of unique_ptr need the complete UpdateEntry and Timer types to
// destroy their elements.
Scheduler::~Scheduler() = default;

// --- per-frame updates ----------------------------------------------------

void Scheduler::scheduleUpdate(void* target, int priority, bool paused, UpdateFunc callback) {
    if (!target || !callback) return;
    // Asked before the old entry is marked dead below, since dead entries no longer count: a
    // paused target stays paused when its priority changes.
    paused = paused || isTargetPaused(target);
    for (auto* list : {&updates_, &pendingUpdates_}) {
        for (auto& e : *list) {
            if (e->dead || e->target != target) continue;
            // With the same priority the existing entry stays as it is; the new callback and pause
            // flag are ignored.
            if (e->priority == priority) return;
            // A new priority: the old entry goes, a new one takes its place.
            e->dead = true;
            needsSweep_ = true;
        }
    }
    auto entry = std::make_unique<UpdateEntry>(UpdateEntry{target, priority, paused, false, std::move(callback)});
    if (updating_) {
        pendingUpdates_.push_back(std::move(entry));
    } else {
        sweep();
        insertUpdate(std::move(entry));
    }
}

void Scheduler::insertUpdate(std::unique_ptr<UpdateEntry> entry) {
    // upper_bound finds the place after all equal priorities, which keeps scheduling order among
    // them: adding 0 to 0, 0, 5 puts it third.
    auto it = std::upper_bound(updates_.begin(), updates_.end(), entry->priority,
                               [](int p, const std::unique_ptr<UpdateEntry>& e) { return p < e->priority; });
    updates_.insert(it, std::move(entry));
}

void Scheduler::unscheduleUpdate(void* target) {
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& e : *list)
            if (e->target == target && !e->dead) {
                e->dead = true;
                needsSweep_ = true;
            }
    if (!updating_) sweep();
}

// --- timers ---------------------------------------------------------------

Scheduler::Timer* Scheduler::findTimer(const void* target, const std::string& key, SEL_SCHEDULE selector,
                                       bool bySelector) const {
    for (const auto* list : {&timers_, &pendingTimers_}) {
        for (const auto& t : *list) {
            // Dead timers are skipped, so a key can be scheduled again in the same frame in which
            // its old timer ended.
            if (t->dead || t->target != target || t->bySelector != bySelector) continue;
            if (bySelector ? t->selector == selector : t->key == key) return t.get();
        }
    }
    return nullptr;
}

void Scheduler::addTimer(std::unique_ptr<Timer> timer) {
    // Pausing is stored in the entries, so a new timer takes over the state of what the target
    // already has scheduled.
    timer->paused = timer->paused || isTargetPaused(timer->target);
    if (updating_) {
        pendingTimers_.push_back(std::move(timer));
    } else {
        sweep();
        timers_.push_back(std::move(timer));
    }
}

void Scheduler::schedule(SchedulerFunc callback, void* target, float interval, unsigned repeat, float delay,
                         bool paused, const std::string& key) {
    if (!callback || !target) return;
    if (Timer* existing = findTimer(target, key, nullptr, false)) {
        // nextDue keeps its value, so the new interval counts only from the next call on. A timer
        // due at 2 s whose interval becomes 0.5 still fires at 2 s, then at 2.5 s.
        existing->interval = std::max(0.f, interval);
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->key = key;
    timer->callback = std::move(callback);
    timer->interval = std::max(0.f, interval);
    timer->repeat = repeat;
    // Without a positive delay the first call waits one interval: interval 1 gives calls at 1, 2
    // and 3 s, while a delay of 3 gives 3, 4 and 5 s. With both at 0 the timer is due in its first
    // frame.
    timer->nextDue = delay > 0.f ? static_cast<double>(delay) : timer->interval;
    timer->paused = paused;
    addTimer(std::move(timer));
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned repeat, float delay,
                         bool paused) {
    if (!selector || !target) return;
    if (Timer* existing = findTimer(target, std::string(), selector, true)) {
        existing->interval = std::max(0.f, interval);
        return;
    }
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->selector = selector;
    timer->bySelector = true;
    timer->callback = [target, selector](float dt) { (target->*selector)(dt); };
    timer->interval = std::max(0.f, interval);
    timer->repeat = repeat;
    timer->nextDue = delay > 0.f ? static_cast<double>(delay) : timer->interval;
    timer->paused = paused;
    addTimer(std::move(timer));
}

void Scheduler::unschedule(const std::string& key, void* target) {
    if (Timer* t = findTimer(target, key, nullptr, false)) {
        // Marking is enough to stop further calls, even when the timer removes itself from its own
        // callback; erasing it then would destroy the running function.
        t->dead = true;
        needsSweep_ = true;
        if (!updating_) sweep();
    }
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
    if (Timer* t = findTimer(target, std::string(), selector, true)) {
        t->dead = true;
        needsSweep_ = true;
        if (!updating_) sweep();
    }
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(target, key, nullptr, false) != nullptr;
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
    return findTimer(target, std::string(), selector, true) != nullptr;
}

void Scheduler::unscheduleAllTimersForTarget(void* target) {
    for (auto* list : {&timers_, &pendingTimers_})
        for (auto& t : *list)
            if (t->target == target && !t->dead) {
                t->dead = true;
                needsSweep_ = true;
            }
    if (!updating_) sweep();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    unscheduleAllTimersForTarget(target);
    unscheduleUpdate(target);
}

void Scheduler::unscheduleAll() {
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& e : *list)
            if (e->priority != PRIORITY_SYSTEM) e->dead = true;
    for (auto* list : {&timers_, &pendingTimers_})
        for (auto& t : *list) t->dead = true;
    needsSweep_ = true;
    if (!updating_) sweep();
}

// --- pausing --------------------------------------------------------------

void Scheduler::pauseTarget(void* target) {
    // Only existing entries are marked. A target with nothing scheduled keeps no pause state, and
    // what it schedules later starts with the flag it passes.
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& e : *list)
            if (e->target == target) e->paused = true;
    for (auto* list : {&timers_, &pendingTimers_})
        for (auto& t : *list)
            if (t->target == target) t->paused = true;
}

void Scheduler::resumeTarget(void* target) {
    for (auto* list : {&updates_, &pendingUpdates_})
        for (auto& e : *list)
            if (e->target == target) e->paused = false;
    for (auto* list : {&timers_, &pendingTimers_})
        for (auto& t : *list)
            if (t->target == target) t->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    for (const auto* list : {&updates_, &pendingUpdates_})
        for (const auto& e : *list)
            if (e->target == target && !e->dead) return e->paused;
    for (const auto* list : {&timers_, &pendingTimers_})
        for (const auto& t : *list)
            if (t->target == target && !t->dead) return t->paused;
    return false;
}

// --- the frame ------------------------------------------------------------

void Scheduler::update(double dt) {
    dt *= timeScale_;
    updating_ = true;
    // By index: callbacks may schedule (into the pending lists) and
    // unschedule (marking dead) while this runs; nothing moves meanwhile.
    for (std::size_t i = 0; i < updates_.size(); ++i) {
        UpdateEntry* e = updates_[i].get();
        if (!e->dead && !e->paused) e->callback(dt);
    }
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        Timer* t = timers_[i].get();
        // A paused timer's clock stands still, so after resuming it waits only for the time that
        // was left.
        if (t->dead || t->paused) continue;
        t->clock += dt;
        t->sinceCall += dt;
        if (!isDue(t->clock, t->nextDue)) continue;
        const float passed = static_cast<float>(t->sinceCall);
        t->sinceCall = 0.0;
        ++t->calls;
        // The first call is not counted as a repeat: with repeat 2, calls 1 and 2 pass this test
        // and the third marks the timer dead, three calls in all. With repeat 0 the first call is
        // the last.
        if (t->repeat != REPEAT_FOREVER && t->calls > t->repeat) {
            t->dead = true;  // before the call, so that it may schedule its key anew
            needsSweep_ = true;
        } else if (t->interval > 0.0) {
            // At most one call per frame: a frame longer than the interval skips ahead.
            do {
                // Steps along the original grid, so lateness does not add up. With interval 0.1
                // and a first frame of 0.35 s, nextDue goes 0.2, 0.3, 0.4 and stops; the single
                // call gets 0.35.
                t->nextDue += t->interval;
            } while (isDue(t->clock, t->nextDue));
        } else {
            // Adding a zero interval would never end the loop above; the current clock makes the
            // timer due again next frame.
            t->nextDue = t->clock;
        }
        t->callback(passed);
    }
    updating_ = false;
    // Must follow the reset of updating_, since sweep() does nothing while it is set. Going before
    // the merge, it also drops entries that were both scheduled and unscheduled during this frame.
    sweep();
    mergePending();
}

bool Scheduler::hasFrameUpdates() const {
    for (const auto* list : {&updates_, &pendingUpdates_})
        for (const auto& e : *list)
            if (!e->dead && !e->paused && e->priority != PRIORITY_SYSTEM) return true;
    return false;
}

double Scheduler::getTimeUntilNextTimer() const {
    double soonest = -1.0;
    for (const auto* list : {&timers_, &pendingTimers_}) {
        for (const auto& t : *list) {
            if (t->dead || t->paused) continue;
            double left = isDue(t->clock, t->nextDue) ? 0.0 : t->nextDue - t->clock;
            // Scaled time runs faster or slower than the caller's clock; a
            // stopped clock (scale 0) never brings the timer due.
            if (timeScale_ <= 0.f) continue;
            // Converts to the caller's time: 0.5 s left at scale 2 takes 0.25 s.
            left /= timeScale_;
            if (soonest < 0.0 || left < soonest) soonest = left;
        }
    }
    return soonest;
}

void Scheduler::sweep() {
    // Erasing during update() would shift the elements under its index loops and could destroy the
    // callback being run, so the flag stays set until the frame is over.
    if (!needsSweep_ || updating_) return;
    needsSweep_ = false;
    auto dead = [](const auto& e) { return e->dead; };
    std::erase_if(updates_, dead);
    std::erase_if(timers_, dead);
    std::erase_if(pendingUpdates_, dead);
    std::erase_if(pendingTimers_, dead);
}

void Scheduler::mergePending() {
    if (!pendingUpdates_.empty()) {
        // Inserted one by one in the order they were scheduled, so equal priorities keep that
        // order.
        for (auto& e : pendingUpdates_) insertUpdate(std::move(e));
        pendingUpdates_.clear();
    }
    if (!pendingTimers_.empty()) {
        for (auto& t : pendingTimers_) timers_.push_back(std::move(t));
        pendingTimers_.clear();
    }
}

}  // namespace engine

#pragma once
// Runs actions one after the other; its duration is the sum of theirs. Each
// starts when the one before it ends, the time left over in that frame
// carrying into it; instant actions (calls) fire in their turn, several in
// one frame when they follow each other. Each step sees progress from 0 to
// 1, ending with 1; a step of no length gets 1 once. If a step stops the
// sequence (for instance a call that removes the node), the rest does not run.
// Null entries are skipped.

#include <initializer_list>

#include "engine/action/ActionInterval.h"
#include "engine/base/Vector.h"

namespace engine {

class Sequence : public ActionInterval {
public:
    // Sequence::create(a, b, c): autoreleased, or null when nothing is given.
    template <typename... Actions>
    static Sequence* create(Actions... actions) {
        return createWithActions({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* createWithActions(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* createWithActions(const Vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double progress) override;
    Sequence* clone() const override;

    const Vector<FiniteTimeAction*>& getActions() const { return actions_; }

private:
    bool initWithActions(const Vector<FiniteTimeAction*>& actions);
    Vector<FiniteTimeAction*> actions_;
    std::size_t current_ = 0;
    double currentStart_ = 0.0;  // seconds into the sequence where the current action began
    bool currentStarted_ = false;
};

}  // namespace engine

#pragma once
// Runs actions side by side; its duration is the longest of theirs, and each
// ends at its own duration. Null entries are skipped.

#include <initializer_list>
#include <vector>

#include "engine/action/ActionInterval.h"
#include "engine/base/Vector.h"

namespace engine {

class Spawn : public ActionInterval {
public:
    template <typename... Actions>
    static Spawn* create(Actions... actions) {
        return createWithActions({static_cast<FiniteTimeAction*>(actions)...});
    }
    static Spawn* createWithActions(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* createWithActions(const Vector<FiniteTimeAction*>& actions);

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(double progress) override;
    Spawn* clone() const override;

private:
    bool initWithActions(const Vector<FiniteTimeAction*>& actions);
    Vector<FiniteTimeAction*> actions_;
    std::vector<bool> finished_;
};

}  // namespace engine

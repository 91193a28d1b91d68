#pragma once
// Runs the actions of every node; the director owns one and steps it once
// per frame before the nodes' own updates. Actions run in the order their
// targets first got one, and per target in the order they were added.
//
// The manager retains its actions (not their targets: a node drops its
// actions when it is destroyed, and is kept alive while its actions step).
// An action added during a frame's update is first stepped in the next
// frame. Actions may be added or removed at any time, also from inside an
// action (a call in a sequence): a removed action is stopped at once and not
// stepped again. Paused targets are skipped. Main thread only.

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

class ActionManager {
public:
    ActionManager();
    ~ActionManager();
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Starts the action on the target (refused with a log line for a null
    // action or target, or an action that is already running).
    void addAction(Action* action, Node* target, bool paused);

    // Stops every action of every node.
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    // The first action of the target with the tag.
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);

    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    std::size_t getNumberOfRunningActions() const;
    // Whether some action of a target that is not paused will step in the
    // next frame (what keeps the frame loop drawing).
    bool hasActiveActions() const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // One frame of dt seconds.
    void update(double dt);

private:
    struct Slot {
        Action* action;  // retained; null once removed
        bool fresh;      // added during the current update
    };
    struct TargetEntry {
        Node* target;
        std::vector<Slot> slots;
        bool paused;
    };

    TargetEntry* find(const Node* target) const;
    void removeSlot(TargetEntry* entry, std::size_t index);
    void compact();

    std::vector<std::unique_ptr<TargetEntry>> entries_;  // in order of first action
    std::unordered_map<const Node*, TargetEntry*> byTarget_;
    bool updating_ = false;
    bool freshDuringUpdate_ = false;  // some slot is marked fresh
    bool needsCompact_ = false;
};

}  // namespace engine

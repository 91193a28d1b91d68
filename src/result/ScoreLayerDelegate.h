#pragma once
// What the result layer reports: the player chose replay or home (by touch,
// or by the piano's black key or mode button). Called at most once per
// layer; the layer has stopped observing the piano by then.

class ScoreLayerDelegate {
public:
    virtual void onRestartButton() = 0;
    virtual void onHomeButton() = 0;

protected:
    ~ScoreLayerDelegate() = default;
};

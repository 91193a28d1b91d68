#pragma once
// The modal message box: a translucent veil over the screen and, centred on
// the visible area, a panel with a title, a scrolling message and a row of
// text buttons. The creator sets a delegate (or none), fills the dialog with
// showTips and adds it to its layer with a tag; a touched button reports its
// index and the dialog's tag to the delegate, then the dialog removes itself.
// Without buttons the title is shown as a toast for 4 s and touches pass.
// Sizes grow by 1.65 on screens less than 5 inches high. Main thread only.
//
// The back key (released) acts on a dialog as its cancel button: by default
// the only button of a one-button dialog; setCancelButton picks another or
// none (a dialog that must be answered). A dialog takes the back key and
// wheel scrolls in any case, so nothing beneath it gets them; a toast lets
// both pass.

#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "ui/TipsLayerDelegate.h"

namespace engine {
class EventListenerTouchOneByOne;
class Ref;
}  // namespace engine

class TipsLayer : public engine::Layer {
public:
    // Layout metrics in points; `small` picks the small-screen values.
    struct Metrics {
        float margin;
        float buttonBandHeight;
        float panelWidth;
        float panelHeight;
        float panelHeightLimit;
        float fontSize;       // message and buttons
        float titleFontSize;
    };
    static Metrics metricsFor(bool small);
    // True when the GL view's frame height in pixels divided by its DPI is
    // below 5 (inches).
    static bool isSmallScreen();

    // Autoreleased, or null.
    static TipsLayer* create();
    bool init() override;

    // Not retained; may be null. The delegate must outlive the dialog.
    void setDelegate(TipsLayerDelegate* delegate) { delegate_ = delegate; }
    TipsLayerDelegate* getDelegate() const { return delegate_; }

    // Fills the dialog. The button texts follow `firstButton` and end with a
    // null pointer; a null `firstButton` means no buttons (a toast of `title`).
    void showTips(const char* title, const char* message, const char* firstButton, ...);
    // The same with the button texts in a list (empty: a toast).
    void showTipsWithButtons(const char* title, const char* message, const std::vector<std::string>& buttons);

    // The button the back key stands for: an index given to showTips, or
    // kNoCancel. kDefaultCancel: button 0 of a one-button dialog, else none.
    static constexpr int kDefaultCancel = -2;
    static constexpr int kNoCancel = -1;
    void setCancelButton(int index) { cancelButton_ = index; }
    // The back key's handler: true when the dialog took it (then it stopped
    // the event), after closing the dialog through its cancel button if it
    // has one.
    bool onBackKey(engine::Event* event);

    // Every button's callback: reports the sender's tag, then closes the dialog.
    void tipsSelect(engine::Ref* sender);
    // Removes the dialog from its parent (the toast's 4 s timer).
    void autoRemove(float dt);

    const Metrics& getMetrics() const { return metrics_; }
    // The panel (a nine-slice sprite) once a dialog with buttons is shown, else
    // null. Without its picture the panel is plain white, with the same layout.
    engine::Node* getPanel() const { return panel_; }
    engine::EventListenerTouchOneByOne* getTouchListener() const { return touchListener_; }

protected:
    TipsLayer() = default;

private:
    void showToast(const char* title);
    void showDialog(const char* title, const char* message, const std::vector<std::string>& buttons);
    void listenForBackAndWheel();

    engine::Size windowSize_;
    engine::Vec2 visibleOrigin_;
    engine::Size visibleSize_;
    TipsLayerDelegate* delegate_ = nullptr;
    engine::EventListenerTouchOneByOne* touchListener_ = nullptr;  // held by the dispatcher
    Metrics metrics_{};
    float lineThickness_ = 1.f;
    engine::Node* panel_ = nullptr;  // a child
    std::vector<engine::Node*> buttons_;  // in the panel's menu, by index
    int cancelButton_ = kDefaultCancel;
};

#pragma once
// Receiver of a tips dialog's choice: `button` counts from 0 in the order the
// texts were given to TipsLayer::showTips, `tag` is the dialog layer's own
// tag (as its creator set it when adding the dialog).

class TipsLayerDelegate {
public:
    virtual void tipSelectBtn(int button, int tag) = 0;

protected:
    ~TipsLayerDelegate() = default;
};

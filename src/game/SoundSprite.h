#pragma once
// One note start of a song: tick, channel (0-15), note number (0-127) and
// velocity (1-127). A reference-counted sprite so that an engine vector can
// hold it; it is never added to the scene graph and never drawn.

#include "engine/scene/Sprite.h"

class SoundSprite : public engine::Sprite {
public:
    // An autoreleased record with every field 0, or null; the caller fills it.
    static SoundSprite* create();
    bool init() override;

    virtual int getTick() const { return tick_; }
    virtual void setTick(int tick) { tick_ = tick; }
    virtual int getChannel() const { return channel_; }
    virtual void setChannel(int channel) { channel_ = channel; }
    virtual int getNote() const { return note_; }
    virtual void setNote(int note) { note_ = note; }
    virtual int getVelocity() const { return velocity_; }
    virtual void setVelocity(int velocity) { velocity_ = velocity; }

protected:
    SoundSprite() = default;

private:
    int tick_ = 0;
    int channel_ = 0;
    int note_ = 0;
    int velocity_ = 0;
};

/*
 * Construction in two steps: a failed init deletes the record, otherwise the autorelease pool
 * takes it.
 */
#include "game/SoundSprite.h"

SoundSprite* SoundSprite::create() {
    auto* record = new SoundSprite();
    if (!record->init()) {
        delete record;
        return nullptr;
    }
    record->autorelease();
    return record;
}

bool SoundSprite::init() { return engine::Sprite::init(); }

/*
 * Expects a reduced pitch class: 61 itself gives true, 61 % 12 = 1 gives false.
 */
#include "game/isKeyWhite.h"

bool isKeyWhite(int pitchClass) {
    switch (pitchClass) {
        case 1:
        case 3:
        case 6:
        case 8:
        case 10:
            return false;
        default:
            return true;
    }
}

#pragma once
// Whether a pitch class (a note number modulo 12, 0 = C) is a white key:
// false for 1, 3, 6, 8 and 10, true for every other value.

bool isKeyWhite(int pitchClass);

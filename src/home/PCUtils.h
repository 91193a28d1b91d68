#pragma once
// Small helpers of the home screen's code.

#include <string>

class PCUtils {
public:
    // The letter grade of a percentage: "A" from 90, "B" from 80, "C" from 70,
    // "D" from 60, else "E" (also for NaN).
    static std::string scoreToLevel(float percentage);
};

/*
 * Turns key positions of a computer keyboard into piano commands through one table of 24 usages
 * plus two button keys. A bit per usage remembers what is down, so press and release give a
 * command when that state changes and nothing for a repeat. releaseAll ends whatever is still
 * held.
 */
#include "piano/ComputerKeyboardPiano.h"

#include "piano/BlePianoEvents.h"

namespace {

constexpr int letter(char c) { return ComputerKeyboardPiano::kUsageA + (c - 'A'); }
constexpr int digit(char c) {
    // The usage of 0 follows that of 9, so plain subtraction from '1' would give 29, the usage of
    // Z.
    return c == '0' ? ComputerKeyboardPiano::kUsage0 : ComputerKeyboardPiano::kUsage1 + (c - '1');
}

// Key positions of piano keys 1 to 24, in order.
constexpr int kRows[24] = {
    letter('Z'), letter('S'), letter('X'), letter('D'), letter('C'), letter('V'),
    letter('G'), letter('B'), letter('H'), letter('N'), letter('J'), letter('M'),
    letter('Q'), digit('2'),  letter('W'), digit('3'),  letter('E'), letter('R'),
    digit('5'),  letter('T'), digit('6'),  letter('Y'), digit('7'),  letter('U'),
};

bool inRange(int usage) { return usage >= 0 && usage < ComputerKeyboardPiano::kUsageCount; }

}  // namespace

std::optional<unsigned> ComputerKeyboardPiano::commandForUsage(int usage) {
    if (usage == kUsageTab) return BlePiano::kModeCommand;
    if (usage == kUsageSpace) return BlePiano::kSelectCommand;
    for (unsigned i = 0; i < 24; ++i) {
        if (kRows[i] == usage) return i + 1;
    }
    return std::nullopt;
}

std::optional<int> ComputerKeyboardPiano::usageForKey(unsigned key) {
    if (key < 1 || key > 24) return std::nullopt;
    return kRows[key - 1];
}

std::optional<PianoCommandEvent> ComputerKeyboardPiano::press(int usage) {
    const std::optional<unsigned> command = commandForUsage(usage);
    // The range test must precede the bit test, because bitset::test throws for an index outside
    // the set.
    if (!command || !inRange(usage) || down_.test(static_cast<std::size_t>(usage))) return std::nullopt;
    down_.set(static_cast<std::size_t>(usage));
    // Button codes 135 and 136 lie above kLastKeyCommand (132) and carry value 0; keys carry the
    // fixed velocity.
    const unsigned value = *command > BlePiano::kLastKeyCommand ? 0 : kPressValue;
    return PianoCommandEvent{*command, value, 1};
}

std::optional<PianoCommandEvent> ComputerKeyboardPiano::release(int usage) {
    const std::optional<unsigned> command = commandForUsage(usage);
    if (!command || !inRange(usage) || !down_.test(static_cast<std::size_t>(usage))) return std::nullopt;
    // Cleared before the button check below, otherwise Tab or Space would work once and then count
    // as a repeat.
    down_.reset(static_cast<std::size_t>(usage));
    // The buttons have no release of their own, as on the piano.
    if (*command > BlePiano::kLastKeyCommand) return std::nullopt;
    return PianoCommandEvent{*command, 0, 0};
}

std::vector<PianoCommandEvent> ComputerKeyboardPiano::releaseAll() {
    std::vector<PianoCommandEvent> released;
    for (int key = 1; key <= 24; ++key) {
        const int usage = kRows[key - 1];
        if (down_.test(static_cast<std::size_t>(usage)))
            released.push_back(PianoCommandEvent{static_cast<unsigned>(key), 0, 0});
    }
    // Also clears Tab and Space, which the loop does not visit because they have no release
    // command.
    down_.reset();
    return released;
}

bool ComputerKeyboardPiano::isDown(int usage) const {
    return inRange(usage) && down_.test(static_cast<std::size_t>(usage));
}

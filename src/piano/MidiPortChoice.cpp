/*
 * Chooses MIDI ports by name from a list and returns an index into it, or -1 when nothing fits. A
 * wanted name part decides by itself; without one, the input is the first ordinary port, and the
 * output must belong to the same client and device as that input. Empty names and the program's
 * own ports are passed over in both cases.
 */
#include "piano/MidiPortChoice.h"

#include <algorithm>

namespace MidiPortChoice {
namespace {

// Folds ASCII letters alone; other bytes, such as those of UTF-8 names, must match exactly.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// Without a colon, find gives npos and the whole name is the client.
std::string clientOf(const std::string& portName) { return portName.substr(0, portName.find(':')); }

bool isThrough(const std::string& name) { return name.find(kMidiThrough) != std::string::npos; }

}  // namespace

bool isOwnPort(const std::string& name) { return startsWith(name, kOwnClientPrefix); }

bool containsNoCase(const std::string& text, const std::string& part) {
    if (part.empty()) return true;
    const auto found = std::search(text.begin(), text.end(), part.begin(), part.end(),
                                   [](char a, char b) { return lower(a) == lower(b); });
    return found != text.end();
}

std::string deviceOf(const std::string& portName) {
    const std::string client = clientOf(portName);
    // Under the client "a2j" the device is named after the colon: "a2j:Keys [20] (capture): Keys"
    // gives "Keys". For other clients the client name is the device.
    if (client != "a2j" || portName.size() <= client.size()) return client;
    const std::string rest = portName.substr(client.size() + 1);
    // The device name ends before its " [card]" or " (capture)" mark.
    std::size_t end = rest.find(" [");
    if (end == std::string::npos) end = rest.find(" (");
    if (end == std::string::npos) end = rest.find(':');
    return rest.substr(0, end);
}

int pickInput(const std::vector<std::string>& names, const std::string& wanted) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (name.empty() || isOwnPort(name)) continue;
        // A through port is skipped in the automatic choice but can still be asked for by name.
        if (wanted.empty() ? !isThrough(name) : containsNoCase(name, wanted)) return static_cast<int>(i);
    }
    return -1;
}

int pickOutput(const std::vector<std::string>& names, const std::string& input, const std::string& wanted) {
    const std::string client = clientOf(input);
    const std::string device = deviceOf(input);
    const bool inputIsThrough = isThrough(input);
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        if (name.empty() || isOwnPort(name)) continue;
        if (!wanted.empty()) {
            if (containsNoCase(name, wanted)) return static_cast<int>(i);
            // A wanted name that matches nothing ends in -1, without falling back to the input's
            // device.
            continue;
        }
        if (isThrough(name) && !inputIsThrough) continue;
        // The client alone cannot tell devices under "a2j" apart, hence the second test; for other
        // clients it holds whenever the first does.
        if (clientOf(name) == client && name.find(device) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace MidiPortChoice

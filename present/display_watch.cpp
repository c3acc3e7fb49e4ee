// Whether anybody can see the saver: asleep, or every window covered, decides it.
#include "present/display_watch.h"

#include <algorithm>
#include <utility>

void DisplayWatch::SetDisplayAsleep(bool asleep) {
    asleep_ = asleep;
    Update();
}

// The map is rebuilt from the list. Known windows keep their covered state, new ones start
// uncovered, and windows missing from the list are dropped.
void DisplayWatch::SetWindows(const std::vector<WatchedWindow>& windows) {
    std::map<WatchedWindow, bool> covered;
    for (WatchedWindow window : windows) {
        const auto known = covered_.find(window);
        covered[window] = known != covered_.end() && known->second;
    }
    covered_ = std::move(covered);
    Update();
}

// A report for a window not given to SetWindows is ignored rather than added.
void DisplayWatch::SetWindowCovered(WatchedWindow window, bool covered) {
    const auto known = covered_.find(window);
    if (known == covered_.end()) {
        return;
    }
    known->second = covered;
    Update();
}

void DisplayWatch::Update() {
    // An empty map never counts as all covered; all_of alone would answer true and call the saver
    // unseen with no windows.
    const bool allCovered =
        !covered_.empty() &&
        std::all_of(covered_.begin(), covered_.end(), [](const auto& w) { return w.second; });
    const bool unseen = asleep_ || allCovered;
    // OnChange fires only on a transition, so repeated updates with the same result stay silent.
    if (unseen == unseen_) {
        return;
    }
    unseen_ = unseen;
    if (OnChange) {
        OnChange(unseen_);
    }
}

// Levels 1 to 3 count as asleep, while level 0 and anything above 3 do not. Nothing counts without
// the extension present and enabled.
bool DisplayAsleep(const DpmsReading& reading) {
    constexpr uint16_t Standby = 1;
    constexpr uint16_t Off = 3;
    return reading.ExtensionPresent && reading.Enabled && reading.PowerLevel >= Standby &&
           reading.PowerLevel <= Off;
}

bool ConsoleDisplayAsleep(uint32_t state) {
    constexpr uint32_t DisplayOff = 0;
    return state == DisplayOff;
}

// The rule for the windows over other monitors when the monitors change.
#include "present/monitor_windows.h"

MonitorWindowPlan PlanMonitorWindows(const std::vector<MonitorArea>& shown,
                                     const std::vector<MonitorArea>& present) {
    MonitorWindowPlan plan;
    plan.Steps.resize(shown.size());
    // Which present areas have a window, and which shown windows found their own area again.
    std::vector<bool> covered(present.size(), false);
    std::vector<bool> kept(shown.size(), false);
    for (size_t w = 0; w < shown.size(); ++w) {
        for (size_t a = 0; a < present.size(); ++a) {
            if (!covered[a] && present[a] == shown[w]) {
                covered[a] = kept[w] = true;
                break;
            }
        }
    }
    size_t next = 0;  // the next present area without a window
    const auto nextFree = [&] {
        while (next < present.size() && covered[next]) {
            ++next;
        }
        return next;
    };
    for (size_t w = 0; w < shown.size(); ++w) {
        if (kept[w]) {
            continue;
        }
        if (const size_t a = nextFree(); a < present.size()) {
            covered[a] = true;
            plan.Steps[w].Move = true;
            plan.Steps[w].To = present[a];
        } else {
            plan.Steps[w].Destroy = true;
        }
    }
    for (size_t a = nextFree(); a < present.size(); a = nextFree()) {
        covered[a] = true;
        plan.Create.push_back(present[a]);
    }
    return plan;
}

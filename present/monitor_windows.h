// Which windows the full-screen saver keeps over the monitors other than the primary one when
// the monitors change: the rule both systems follow, given the areas shown and the areas there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/// A monitor's area in the desktop's coordinates.
struct MonitorArea {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;

    bool operator==(const MonitorArea&) const = default;
};

/// What becomes of the windows shown over other monitors.
struct MonitorWindowPlan {
    /// Per window shown, in its order: kept where it is (its own area), moved to a new area, or
    /// destroyed (no area).
    struct Step {
        bool Destroy = false;
        bool Move = false;
        MonitorArea To;

        bool operator==(const Step&) const = default;
    };
    std::vector<Step> Steps;
    /// The areas that get a new window, in the order the monitors were listed.
    std::vector<MonitorArea> Create;
};

/// The plan that takes windows over `shown` (one window per area, in order) to one window over
/// each of `present`: a window whose area is still there stays; the other windows move to the
/// areas left without a window, in order, rather than being made again; any windows still left
/// are destroyed, and any areas still left get new windows.
MonitorWindowPlan PlanMonitorWindows(const std::vector<MonitorArea>& shown,
                                     const std::vector<MonitorArea>& present);

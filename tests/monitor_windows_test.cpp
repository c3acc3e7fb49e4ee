// The windows over the monitors other than the primary one when the monitors change: kept,
// moved, destroyed or made, as a table of monitor lists before and after.
#include "present/monitor_windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <tuple>
#include <vector>

// Prints an area as its width, height, left and top, so that a failing EXPECT_EQ on vectors of
// areas shows each area in the message.
std::ostream& operator<<(std::ostream& out, const MonitorArea& a) {
    return out << a.Width << "x" << a.Height << "+" << a.Left << "+" << a.Top;
}

// A step prints only its kind, and Destroy is tested before Move, so a step with both flags set
// reads "destroy". The target is printed only for a move.
std::ostream& operator<<(std::ostream& out, const MonitorWindowPlan::Step& s) {
    return s.Destroy ? out << "destroy" : s.Move ? out << "move to " << s.To : out << "keep";
}

namespace {

using Step = MonitorWindowPlan::Step;

// Right and RightLarger share their first two values and differ in the rest. The table treats that
// pair as one monitor in a new mode, not as a new monitor.
constexpr MonitorArea Right{1024, 0, 1024, 768};
constexpr MonitorArea Left{0, 0, 1024, 768};
constexpr MonitorArea Above{0, -1080, 1920, 1080};
constexpr MonitorArea RightLarger{1024, 0, 1920, 1080};

// Keep is the value-initialised Step, with neither flag set. Destroy sets the first flag, and
// MoveTo sets the second flag and the target.
const Step Keep{};
const Step Destroy{true, false, {}};
Step MoveTo(MonitorArea area) {
    return {false, true, area};
}

// Shown holds the areas that have windows now and Present the monitors found now. Steps has one
// step per Shown entry, in Shown's order, and Create lists the areas that need a new window.
struct PlanCase {
    const char* Name;
    std::vector<MonitorArea> Shown;
    std::vector<MonitorArea> Present;
    std::vector<Step> Steps;
    std::vector<MonitorArea> Create;
};

TEST(PlanMonitorWindows, KeepsMovesDestroysAndCreates) {
    // By the rows, an exact match keeps its window whatever the order, and a window left without a
    // match moves to the first unmatched monitor in Present's order. So "one moved, one new" moves
    // Right to Above, not to RightLarger, and creates RightLarger. Surplus windows are destroyed,
    // surplus monitors get new windows, and duplicates match one to one.
    const PlanCase cases[] = {
        {"nothing before or after", {}, {}, {}, {}},
        {"a monitor plugged in", {}, {Right}, {}, {Right}},
        {"a second one plugged in", {Right}, {Right, Above}, {Keep}, {Above}},
        {"the only other one unplugged", {Right}, {}, {Destroy}, {}},
        {"the first of two unplugged", {Right, Above}, {Above}, {Destroy, Keep}, {}},
        {"unchanged, listed in another order", {Right, Above}, {Above, Right}, {Keep, Keep}, {}},
        {"a new mode on the same monitor moves its window",
         {Right},
         {RightLarger},
         {MoveTo(RightLarger)},
         {}},
        {"the primary swapped: the window moves to the old primary's place",
         {Right},
         {Left},
         {MoveTo(Left)},
         {}},
        {"one moved, one new", {Right}, {Above, RightLarger}, {MoveTo(Above)}, {RightLarger}},
        {"two monitors at the same place get a window each",
         {Right},
         {Right, Right},
         {Keep},
         {Right}},
        {"two windows at one place, one monitor left there",
         {Right, Right},
         {Right},
         {Keep, Destroy},
         {}},
    };
    // Each row's Name is streamed into the failure message, so a failing row names itself.
    for (const PlanCase& c : cases) {
        const MonitorWindowPlan plan = PlanMonitorWindows(c.Shown, c.Present);
        EXPECT_EQ(plan.Steps, c.Steps) << c.Name;
        EXPECT_EQ(plan.Create, c.Create) << c.Name;
    }
}

/// Applies a plan to the areas shown, as a toolkit does to its windows.
std::vector<MonitorArea> Apply(const std::vector<MonitorArea>& shown,
                               const MonitorWindowPlan& plan) {
    // Keeps the windows that are not destroyed, in Shown order, each at its target or its old
    // area, then appends the created ones. Steps is indexed without a check, so it needs at least
    // shown.size() entries.
    std::vector<MonitorArea> after;
    for (size_t w = 0; w < shown.size(); ++w) {
        if (!plan.Steps[w].Destroy) {
            after.push_back(plan.Steps[w].Move ? plan.Steps[w].To : shown[w]);
        }
    }
    after.insert(after.end(), plan.Create.begin(), plan.Create.end());
    return after;
}

// Each of the 36 ordered pairs from six lists is planned and applied, including the empty list and
// a duplicate. The result must equal Present as a multiset: order is ignored but counts are not,
// so {Right, Right} must end with two windows at Right.
TEST(PlanMonitorWindows, AfterThePlanEveryMonitorHasExactlyOneWindow) {
    const std::vector<MonitorArea> lists[] = {
        {}, {Right}, {Left}, {Right, Above}, {Above, RightLarger, Left}, {Right, Right}};
    for (const auto& shown : lists) {
        for (const auto& present : lists) {
            std::vector<MonitorArea> after = Apply(shown, PlanMonitorWindows(shown, present));
            std::vector<MonitorArea> expected = present;
            // The sort only lines both lists up; any strict order over all four fields would do,
            // since equality is checked element by element.
            const auto order = [](const MonitorArea& a, const MonitorArea& b) {
                return std::tie(a.Left, a.Top, a.Width, a.Height) <
                       std::tie(b.Left, b.Top, b.Width, b.Height);
            };
            std::sort(after.begin(), after.end(), order);
            std::sort(expected.begin(), expected.end(), order);
            EXPECT_EQ(after, expected) << shown.size() << " shown, " << present.size() << " there";
        }
    }
}

}  // namespace

// The settings form's controls as a user changes them: the setting each one sets and whether
// the figure's geometry is rebuilt. Shared by the tests of the form's rules and of its windows.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "config_ui/unit2.h"
#include "settings/settings.h"

/// A user's change of one control on a first-run form: slider `Index` moved to `Value`, or
/// check box `Index` clicked so that it reads `Value` (1 checked, 0 not; a first run has
/// "Random" off and "Ellipse/Circle" on). Its setting then holds `Value`.
struct ControlChangeCase {
    const char* Name;
    bool CheckBox;
    int Index;
    int32_t Value;
    int32_t (*Field)(const Settings&);
    bool Rebuilds;
};

inline const ControlChangeCase ControlChangeCases[] = {
    {"Speed", false, TrackBar1, 55, [](const Settings& s) { return s.Speed; }, false},
    {"Vennora", false, TrackBar3, 9, [](const Settings& s) { return s.Vennora; }, false},
    {"WallpaperSize", false, TrackBar2, 4, [](const Settings& s) { return s.Bright; }, false},
    {"Random", true, CheckBox1, 1, [](const Settings& s) { return s.Rands; }, false},
    {"Size", false, TrackBar4, 17, [](const Settings& s) { return s.Size; }, true},
    {"Segment", false, TrackBar5, 12, [](const Settings& s) { return s.Segment; }, true},
    {"Detailed", false, TrackBar6, 2, [](const Settings& s) { return s.Blur; }, true},
    {"Circle", true, CheckBox2, 0, [](const Settings& s) { return s.Circle; }, true},
};

inline void PrintTo(const ControlChangeCase& c, std::ostream* os) {
    *os << c.Name;
}

inline std::string ControlChangeName(const testing::TestParamInfo<ControlChangeCase>& info) {
    return info.param.Name;
}

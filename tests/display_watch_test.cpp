// Whether anybody can see the saver: the display's sleep and every window's cover, each
// window's state kept across changes of the window set, and a report only on a change.
#include "present/display_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

/// A watch with the changes it reported.
struct Watched {
    Watched() {
        Watch.OnChange = [this](bool unseen) { Reports.push_back(unseen); };
    }
    DisplayWatch Watch;
    std::vector<bool> Reports;
};

TEST(DisplayWatch, StartsSeenAndAsleepMakesItUnseenUntilAwake) {
    Watched w;
    EXPECT_FALSE(w.Watch.Unseen());
    w.Watch.SetDisplayAsleep(true);
    EXPECT_TRUE(w.Watch.Unseen());
    w.Watch.SetDisplayAsleep(true);  // read again a second later: no new report
    w.Watch.SetDisplayAsleep(false);
    EXPECT_FALSE(w.Watch.Unseen());
    EXPECT_EQ(w.Reports, (std::vector<bool>{true, false}));
}

TEST(DisplayWatch, UnseenOnlyWhenEveryWindowIsCovered) {
    Watched w;
    w.Watch.SetWindows({11, 22, 33});
    w.Watch.SetWindowCovered(11, true);
    w.Watch.SetWindowCovered(22, true);
    EXPECT_FALSE(w.Watch.Unseen()) << "window 33 is still seen";
    w.Watch.SetWindowCovered(33, true);
    EXPECT_TRUE(w.Watch.Unseen());
    w.Watch.SetWindowCovered(22, false);
    EXPECT_FALSE(w.Watch.Unseen());
    EXPECT_EQ(w.Reports, (std::vector<bool>{true, false}));
}

TEST(DisplayWatch, NoWindowsIsNotCoveredAndStrangeWindowsAreIgnored) {
    Watched w;
    w.Watch.SetWindowCovered(99, true);  // not one of the saver's
    EXPECT_FALSE(w.Watch.Unseen());
    w.Watch.SetWindows({});
    EXPECT_FALSE(w.Watch.Unseen());
    EXPECT_FALSE(w.Watch.Watches(99));
    EXPECT_TRUE(w.Reports.empty());
}

TEST(DisplayWatch, WindowsKeepTheirCoverAcrossChangesOfTheSet) {
    Watched w;
    w.Watch.SetWindows({1, 2});
    w.Watch.SetWindowCovered(1, true);
    // A monitor added: its new window is seen, the first one stays covered.
    w.Watch.SetWindows({1, 2, 3});
    w.Watch.SetWindowCovered(2, true);
    EXPECT_FALSE(w.Watch.Unseen());
    // The new monitor removed again: the rest are all covered.
    w.Watch.SetWindows({1, 2});
    EXPECT_TRUE(w.Watch.Unseen());
    // A window gone and back counts as seen.
    w.Watch.SetWindows({1});
    w.Watch.SetWindows({1, 2});
    EXPECT_FALSE(w.Watch.Unseen());
    EXPECT_EQ(w.Reports, (std::vector<bool>{true, false}));
}

TEST(DisplayWatch, AsleepWinsOverUncoveredWindows) {
    Watched w;
    w.Watch.SetWindows({5});
    w.Watch.SetDisplayAsleep(true);
    w.Watch.SetWindowCovered(5, true);
    w.Watch.SetWindowCovered(5, false);
    EXPECT_TRUE(w.Watch.Unseen());
    w.Watch.SetDisplayAsleep(false);
    EXPECT_FALSE(w.Watch.Unseen());
    EXPECT_EQ(w.Reports, (std::vector<bool>{true, false}));
}

struct DpmsCase {
    DpmsReading Reading;
    bool Asleep;
};

TEST(DisplayAsleep, DpmsStandbySuspendAndOffSleepOnlyWhenEnabled) {
    const DpmsCase cases[] = {
        {{false, false, 0}, false},  // no extension: Xvfb, Xephyr, Xorg's dummy driver
        {{false, true, 3}, false},   // no extension, whatever else is said
        {{true, true, 0}, false},    // on
        {{true, true, 1}, true},     // standby
        {{true, true, 2}, true},     // suspend
        {{true, true, 3}, true},     // off
        {{true, false, 3}, false},   // disabled: the level means nothing
        {{true, true, 4}, false},    // no level the extension defines
        {{true, true, 0xFFFF}, false},
    };
    for (const DpmsCase& c : cases) {
        EXPECT_EQ(DisplayAsleep(c.Reading), c.Asleep)
            << "present " << c.Reading.ExtensionPresent << " enabled " << c.Reading.Enabled
            << " level " << c.Reading.PowerLevel;
    }
}

TEST(ConsoleDisplayAsleep, OnlyOffSleepsNotDimmed) {
    EXPECT_TRUE(ConsoleDisplayAsleep(0));
    EXPECT_FALSE(ConsoleDisplayAsleep(1));
    EXPECT_FALSE(ConsoleDisplayAsleep(2));
    EXPECT_FALSE(ConsoleDisplayAsleep(7));
}

}  // namespace

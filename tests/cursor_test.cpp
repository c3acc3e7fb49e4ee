// The cursor stand-in: the ShowCursor display counter and the pointer query hook.
#include "platform/cursor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each handler call, in order: '+' for shown, '-' for hidden.
std::string changes;

void Record(bool visible) {
    changes += visible ? '+' : '-';
}

bool FixedPosition(POINT* point) {
    *point = POINT{12, -3};
    return true;
}

// The counter is shared process state, so it is reset first; from 0 the calls trace 1, 0, -1, -2,
// -1, 0, hidden only below zero.
TEST(ShowCursor, CountsLikeTheHostAndHidesBelowZero) {
    ResetCursorCounter();
    changes.clear();
    SetCursorVisibilityHandler(&Record);
    EXPECT_EQ(ShowCursor(true), 1);
    EXPECT_FALSE(CursorHidden());
    EXPECT_EQ(ShowCursor(false), 0);
    EXPECT_FALSE(CursorHidden());
    EXPECT_EQ(ShowCursor(false), -1);
    EXPECT_TRUE(CursorHidden());
    EXPECT_EQ(ShowCursor(false), -2);
    EXPECT_EQ(ShowCursor(true), -1);
    EXPECT_TRUE(CursorHidden());
    EXPECT_EQ(ShowCursor(true), 0);
    EXPECT_FALSE(CursorHidden());
    // The handler hears only the turns between visible and hidden.
    EXPECT_EQ(changes, "-+");
    // Removed so this test's recorder hears no later test's calls.
    SetCursorVisibilityHandler(nullptr);
}

// Without a source the query fails and leaves the point as it was; a null point fails even with a
// source installed.
TEST(GetCursorPos, AsksTheInstalledSourceOnly) {
    POINT point{7, 7};
    SetCursorPositionSource(nullptr);
    EXPECT_FALSE(GetCursorPos(&point));
    EXPECT_EQ(point.x, 7);
    SetCursorPositionSource(&FixedPosition);
    EXPECT_TRUE(GetCursorPos(&point));
    EXPECT_EQ(point.x, 12);
    EXPECT_EQ(point.y, -3);
    EXPECT_FALSE(GetCursorPos(nullptr));
    SetCursorPositionSource(nullptr);
}

}  // namespace

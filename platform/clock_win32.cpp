// System clocks on Windows: the time of day in UTC for the random seed (GetTickCount is the
// system's own).
#include "platform/clock.h"

uint32_t MillisecondsSinceMidnightUtc() {
    SYSTEMTIME now;
    GetSystemTime(&now);
    return ((uint32_t{now.wHour} * 60 + now.wMinute) * 60 + now.wSecond) * 1000 + now.wMilliseconds;
}

// System clocks on POSIX.
#include "platform/clock.h"

#include <ctime>

uint32_t GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds are combined in 64 bits, then cut to 32 bits, which gives the wrap
    // at 2^32.
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

uint32_t MillisecondsSinceMidnightUtc() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // POSIX time counts every day as 86400 seconds, so the remainder is the seconds since UTC
    // midnight.
    const uint64_t secondsToday = static_cast<uint64_t>(now.tv_sec) % 86400u;
    return static_cast<uint32_t>(secondsToday * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

// The system clocks: the millisecond tick counter (GetTickCount, on Windows the system's own)
// and the UTC time of day.
#pragma once

#include <cstdint>

#ifdef _WIN32
#include <windows.h>  // GetTickCount
#else
/// Milliseconds since an arbitrary start, wrapping at 2^32 (about 49.7 days), as Windows' own.
uint32_t GetTickCount();
#endif

/// ((hour * 60 + minute) * 60 + second) * 1000 + milliseconds of the current UTC time.
uint32_t MillisecondsSinceMidnightUtc();

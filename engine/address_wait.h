// Sleeping until another thread changes a word: the system's wait on an address, for threads
// that have spun long enough.
#pragma once

#include <atomic>
#include <cstdint>

/// Returns once `word` no longer holds `old`; sleeps meanwhile. A thread that changes the word
/// calls WakeAllWaiting after the change.
void WaitWhileEqual(const std::atomic<uint32_t>& word, uint32_t old);
void WaitWhileEqual(const std::atomic<int32_t>& word, int32_t old);

/// Wakes every thread sleeping in WaitWhileEqual on `word`.
void WakeAllWaiting(std::atomic<uint32_t>& word);
void WakeAllWaiting(std::atomic<int32_t>& word);

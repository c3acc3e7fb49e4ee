// Waiting on an address with the C++ library's atomic wait, which sleeps on a futex on Linux.
#include "engine/address_wait.h"

void WaitWhileEqual(const std::atomic<uint32_t>& word, uint32_t old) {
    word.wait(old, std::memory_order_seq_cst);
}

void WaitWhileEqual(const std::atomic<int32_t>& word, int32_t old) {
    word.wait(old, std::memory_order_seq_cst);
}

void WakeAllWaiting(std::atomic<uint32_t>& word) {
    word.notify_all();
}

void WakeAllWaiting(std::atomic<int32_t>& word) {
    word.notify_all();
}

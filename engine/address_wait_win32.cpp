// Waiting on an address on Windows with WaitOnAddress. The C++ library's own atomic wait is not
// used there: without a futex it checks the value and then sleeps on a condition variable
// without holding the lock that the notifying thread takes, so a wake-up can be lost.
#include <windows.h>

#include "engine/address_wait.h"

namespace {

template <class Word>
void WaitOnWord(const std::atomic<Word>& word, Word old) {
    static_assert(sizeof(std::atomic<Word>) == sizeof(Word) &&
                  std::atomic<Word>::is_always_lock_free);
    // WaitOnAddress may return before the word changes; check again each time.
    while (word.load(std::memory_order_seq_cst) == old) {
        WaitOnAddress(const_cast<std::atomic<Word>*>(&word), &old, sizeof(Word), INFINITE);
    }
}

}  // namespace

void WaitWhileEqual(const std::atomic<uint32_t>& word, uint32_t old) {
    WaitOnWord(word, old);
}

void WaitWhileEqual(const std::atomic<int32_t>& word, int32_t old) {
    WaitOnWord(word, old);
}

void WakeAllWaiting(std::atomic<uint32_t>& word) {
    WakeByAddressAll(&word);
}

void WakeAllWaiting(std::atomic<int32_t>& word) {
    WakeByAddressAll(&word);
}

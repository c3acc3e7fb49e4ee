// The host's "screen saver running" flag, kept for the process.
#include "platform/screen_saver_running.h"

#include <atomic>

namespace {

// A function-local static is set up on first call, so the flag is ready even when used during
// other files' static initialisation.
std::atomic<bool>& RunningFlag() {
    static std::atomic<bool> running{false};
    return running;
}

}  // namespace

bool SystemParametersInfo(uint32_t uiAction, uint32_t uiParam, void* pvParam,
                          uint32_t /*fWinIni*/) {
    if (uiAction != SPI_SCREENSAVERRUNNING) {
        return false;
    }
    // One atomic exchange both stores the new state and yields the one it replaces; any nonzero
    // uiParam, such as 5, counts as running.
    const bool previous = RunningFlag().exchange(uiParam != 0);
    if (pvParam != nullptr) {
        *static_cast<int32_t*>(pvParam) = previous ? 1 : 0;
    }
    return true;
}

bool ScreenSaverRunning() {
    return RunningFlag().load();
}

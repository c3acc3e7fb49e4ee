// The ShowCursor display counter and the pointer query, as the host keeps them per process.
#include "platform/cursor.h"

namespace {

/// The emulated host's cursor state for this process.
struct CursorHost {
    int32_t DisplayCounter = 0;
    CursorPositionSource PositionSource = nullptr;
    CursorVisibilityHandler VisibilityHandler = nullptr;
};

CursorHost& Host() {
    static CursorHost host;
    return host;
}

}  // namespace

int32_t ShowCursor(bool show) {
    CursorHost& host = Host();
    const bool wasHidden = host.DisplayCounter < 0;
    host.DisplayCounter += show ? 1 : -1;
    const bool hidden = host.DisplayCounter < 0;
    if (hidden != wasHidden && host.VisibilityHandler != nullptr) {
        host.VisibilityHandler(!hidden);
    }
    return host.DisplayCounter;
}

bool CursorHidden() {
    return Host().DisplayCounter < 0;
}

bool GetCursorPos(POINT* point) {
    CursorPositionSource source = Host().PositionSource;
    return point != nullptr && source != nullptr && source(point);
}

void SetCursorPositionSource(CursorPositionSource source) {
    Host().PositionSource = source;
}

void SetCursorVisibilityHandler(CursorVisibilityHandler handler) {
    Host().VisibilityHandler = handler;
}

void ResetCursorCounter() {
    Host().DisplayCounter = 0;
}

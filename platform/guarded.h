// The rule for errors raised inside an event handler: shown, swallowed, and the program goes on.
#pragma once

#include <exception>

/// Runs `f`; any std::exception it throws goes to `show` and is swallowed, so the program goes
/// on with the next event.
template <class F, class Show>
void Guarded(F&& f, Show&& show) {
    try {
        f();
    } catch (const std::exception& error) {
        show(error);
    }
}

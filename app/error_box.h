// Shows errors raised inside event handlers in a message box; the program goes on.
#pragma once

#include <exception>
#include <utility>

/// Shows `error.what()` in a modal message box titled "Dorivir_Vennora Screensaver".
void ShowErrorBox(const std::exception& error);

/// Runs `f`; any std::exception it throws goes to `show` and is swallowed, so the program goes
/// on with the next event: the rule for errors inside an event handler.
template <class F, class Show>
void Guarded(F&& f, Show&& show) {
    try {
        f();
    } catch (const std::exception& error) {
        show(error);
    }
}

/// Runs `f`; any std::exception it throws is shown with ShowErrorBox and swallowed.
template <class F>
void Guarded(F&& f) {
    Guarded(std::forward<F>(f), ShowErrorBox);
}

// Shows errors raised inside event handlers in a message box; the program goes on.
#pragma once

#include <exception>

/// Shows `error.what()` in a modal message box titled "Dorivir_Vennora Screensaver".
void ShowErrorBox(const std::exception& error);

/// Runs `f`; any std::exception it throws is shown with ShowErrorBox and swallowed.
template <class F>
void Guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& error) {
        ShowErrorBox(error);
    }
}

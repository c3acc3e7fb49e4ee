// The application's error box: the message of an error raised inside an event handler, shown
// by the system's own message box.
#pragma once

#include <exception>
#include <utility>

#include "platform/guarded.h"

/// The application title shown in the task list and on message boxes.
constexpr const char* ApplicationTitle = "Dorivir_Vennora Screensaver";

/// Shows `error.what()` in a modal message box titled ApplicationTitle.
void ShowErrorBox(const std::exception& error);

/// Runs `f`; any std::exception it throws is shown with ShowErrorBox and swallowed.
template <class F>
void Guarded(F&& f) {
    Guarded(std::forward<F>(f), ShowErrorBox);
}

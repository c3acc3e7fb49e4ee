// What every window of the Windows program needs: its ownership, and the object of ours that a
// window stands for.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

/// Owns a window and destroys it with the owner.
struct WindowDestroyer {
    void operator()(HWND window) const { DestroyWindow(window); }
};
using OwnedWindow = std::unique_ptr<std::remove_pointer_t<HWND>, WindowDestroyer>;

/// The object a window stands for, for its window procedure: the creation parameter given to
/// CreateWindowExA, kept with the window from WM_NCCREATE on. Null for the messages that come
/// before, and after ForgetWindowObject.
template <class T>
T* WindowObject(HWND window, UINT message, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    return reinterpret_cast<T*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

/// The window's messages find no object any more.
inline void ForgetWindowObject(HWND window) {
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
}

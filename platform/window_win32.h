// What every window of the Windows program needs: its ownership, the object of ours that a
// window stands for, window handles from the command line, and the fonts it draws with.
#pragma once

#include <windows.h>

#include <cstdint>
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

/// The window a command-line handle names. Window handles have 32 significant bits and are
/// sign-extended to the 64-bit handle, as the system does for handles from 32-bit programs.
inline HWND WindowFromNumber(uint32_t number) {
    return reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(number)));
}

/// Owns a GDI object and deletes it with the owner.
struct GdiObjectDeleter {
    void operator()(HGDIOBJ object) const { DeleteObject(object); }
};
using OwnedFont = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiObjectDeleter>;

/// A font of the named face with the given character height (not cell height) in pixels.
inline OwnedFont MakeFont(const char* face, int pixelHeight, int weight) {
    return OwnedFont(CreateFontA(-pixelHeight, 0, 0, 0, weight, FALSE, FALSE, FALSE,
                                 DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                                 DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, face));
}

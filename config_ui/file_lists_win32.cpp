// The file-system lists of the wallpaper save dialog on Windows: the drives, subfolders and the
// files that match a mask, read with the wide-character calls and handed on in the ANSI code page.
#include <string.h>
#include <windows.h>

#include <memory>
#include <string>

#include "config_ui/file_lists.h"
#include "platform/native_path.h"

namespace {

struct FindCloser {
    void operator()(HANDLE find) const { FindClose(find); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

/// `wide` in the ANSI code page; false when a character has no exact counterpart there, as the
/// program's ANSI file calls could then not reach the entry by that name.
bool AnsiFromWide(const wchar_t* wide, std::string& text) {
    BOOL lossy = FALSE;
    const int length =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, nullptr, 0, nullptr, &lossy);
    if (length <= 0 || lossy) {
        return false;
    }
    text.assign(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, text.data(), length, nullptr,
                        nullptr);
    text.pop_back();  // the terminating zero
    return true;
}

/// The names of the visible entries of `directory` that `keep` accepts, sorted ignoring case;
/// hidden and system entries, "." and "..", and names the ANSI code page cannot hold are left out.
template <class Keep>
std::vector<std::string> ListEntries(const std::string& directory, Keep keep) {
    std::vector<std::string> names;
    std::wstring pattern = PathFromNative(directory).native();
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') {
        pattern += L'\\';
    }
    pattern += L'*';
    WIN32_FIND_DATAW entry;
    FindHandle find(FindFirstFileW(pattern.c_str(), &entry));
    if (find.get() == INVALID_HANDLE_VALUE) {
        find.release();
        return names;
    }
    do {
        const std::wstring_view wideName(entry.cFileName);
        if (wideName == L"." || wideName == L".." ||
            (entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0) {
            continue;
        }
        std::string name;
        if (AnsiFromWide(entry.cFileName, name) &&
            keep(name, (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)) {
            names.push_back(name);
        }
    } while (FindNextFileW(find.get(), &entry));
    SortIgnoringCase(names);
    return names;
}

}  // namespace

std::string SystemMessage(unsigned long code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length > 0 ? std::string(text, length) : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    return message;
}

std::string ProcessDirectory() {
    std::string path(GetCurrentDirectoryA(0, nullptr), '\0');
    path.resize(GetCurrentDirectoryA(static_cast<DWORD>(path.size()), path.data()));
    return path;
}

void EnterDirectory(const std::string& path) {
    if (!SetCurrentDirectoryA(path.c_str())) {
        throw CannotOpenFolder(path, SystemMessage(GetLastError()));
    }
}

std::vector<std::string> ListDrives() {
    std::vector<std::string> drives;
    const DWORD length = GetLogicalDriveStringsW(0, nullptr);
    std::wstring roots(length, L'\0');
    if (length == 0 || GetLogicalDriveStringsW(length, roots.data()) == 0) {
        return drives;
    }
    // "C:\", "D:\", ... each ended by a zero, the list by one more.
    for (const wchar_t* root = roots.c_str(); *root != L'\0'; root += wcslen(root) + 1) {
        std::string drive;
        if (AnsiFromWide(root, drive)) {
            drives.push_back(drive);
        }
    }
    return drives;
}

std::string DriveOf(const std::vector<std::string>& drives, const std::string& directory) {
    std::string best;
    for (const std::string& drive : drives) {
        // "C:\" holds "c:\x" and "C:" itself.
        std::string root = drive;
        while (!root.empty() && (root.back() == '\\' || root.back() == '/')) {
            root.pop_back();
        }
        const bool holds = directory.size() >= root.size() &&
                           _strnicmp(directory.c_str(), root.c_str(), root.size()) == 0 &&
                           (directory.size() == root.size() || directory[root.size()] == '\\' ||
                            directory[root.size()] == '/');
        if (holds && drive.size() > best.size()) {
            best = drive;
        }
    }
    return best;
}

std::vector<std::string> ListSubdirectories(const std::string& directory) {
    return ListEntries(directory, [](const std::string&, bool isFolder) { return isFolder; });
}

std::vector<std::string> ListMatchingFiles(const std::string& directory, const std::string& mask) {
    // The system's own mask matching also tries the short 8.3 names ("*.bmp" would find
    // "x.bmpx"): every name is matched here instead.
    return ListEntries(directory, [&mask](const std::string& name, bool isFolder) {
        return !isFolder && MatchesMask(name, mask);
    });
}

// Replacing a file as a whole on Windows: a temporary file in the same folder, flushed and moved
// over the old one in one step. A file with the read-only attribute is never replaced.
#include "platform/atomic_file.h"

#include <windows.h>

#include <string>

namespace {

/// The folder part of `path` ("." when it has none), keeping a trailing separator out.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

/// What the place `path` allows before anything is written there.
FileReplaceStatus Precheck(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return FileReplaceStatus::Replaced;  // nothing there yet
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return FileReplaceStatus::CannotCreate;
    }
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        return FileReplaceStatus::ReadOnly;
    }
    return FileReplaceStatus::Replaced;
}

/// A uniquely named empty file in `folder`; empty text when none can be made.
std::string MakeTemporaryFile(const std::string& folder) {
    char name[MAX_PATH];
    if (GetTempFileNameA(folder.c_str(), "vn", 0, name) == 0) {
        return {};
    }
    return name;
}

bool WriteParts(HANDLE file, std::initializer_list<std::string_view> parts) {
    for (std::string_view part : parts) {
        while (!part.empty()) {
            const DWORD chunk =
                part.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(part.size());
            DWORD written = 0;
            if (!WriteFile(file, part.data(), chunk, &written, nullptr) || written == 0) {
                return false;
            }
            part.remove_prefix(written);
        }
    }
    return FlushFileBuffers(file) != 0;
}

}  // namespace

FileReplaceStatus ReplaceWholeFile(const std::string& path,
                                   std::initializer_list<std::string_view> parts,
                                   mode_t /*newFileMode*/) {
    const FileReplaceStatus allowed = Precheck(path);
    if (allowed != FileReplaceStatus::Replaced) {
        return allowed;
    }
    const std::string temporary = MakeTemporaryFile(FolderOf(path));
    if (temporary.empty()) {
        return FileReplaceStatus::CannotCreate;
    }
    HANDLE file = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DeleteFileA(temporary.c_str());
        return FileReplaceStatus::CannotCreate;
    }
    const bool written = WriteParts(file, parts);
    CloseHandle(file);
    if (!written) {
        DeleteFileA(temporary.c_str());
        return FileReplaceStatus::WriteFailed;
    }
    if (!MoveFileExA(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(temporary.c_str());
        return FileReplaceStatus::CannotCreate;
    }
    return FileReplaceStatus::Replaced;
}

FileReplaceStatus CheckFileReplaceable(const std::string& path) {
    const FileReplaceStatus allowed = Precheck(path);
    if (allowed != FileReplaceStatus::Replaced) {
        return allowed;
    }
    const std::string temporary = MakeTemporaryFile(FolderOf(path));
    if (temporary.empty()) {
        return FileReplaceStatus::CannotCreate;
    }
    DeleteFileA(temporary.c_str());
    return FileReplaceStatus::Replaced;
}

bool FolderAcceptsNewFiles(const std::string& folder) {
    // The folder's access rules are the system's to apply: a file made there and removed again
    // is the one sure answer.
    const std::string temporary = MakeTemporaryFile(folder);
    if (temporary.empty()) {
        return false;
    }
    DeleteFileA(temporary.c_str());
    return true;
}

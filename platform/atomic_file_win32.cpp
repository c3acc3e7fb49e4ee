// Replacing a file as a whole on Windows: a temporary file in the same folder, flushed and moved
// over the old one in one step. A file with the read-only attribute is never replaced.
#include "platform/atomic_file.h"

#include <windows.h>

#include <memory>
#include <string>

namespace {

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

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

/// Checks the place and makes a uniquely named empty file beside it, named in `temporary`.
FileReplaceStatus MakeTemporaryFile(const std::string& path, std::string& temporary) {
    const FileReplaceStatus allowed = Precheck(path);
    if (allowed != FileReplaceStatus::Replaced) {
        return allowed;
    }
    char name[MAX_PATH];
    if (GetTempFileNameA(FolderOf(path).c_str(), "vn", 0, name) == 0) {
        return FileReplaceStatus::CannotCreate;
    }
    temporary = name;
    return FileReplaceStatus::Replaced;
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
    std::string temporary;
    const FileReplaceStatus made = MakeTemporaryFile(path, temporary);
    if (made != FileReplaceStatus::Replaced) {
        return made;
    }
    bool written = false;
    {
        const HANDLE opened = CreateFileA(temporary.c_str(), GENERIC_WRITE, 0, nullptr,
                                          TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (opened == INVALID_HANDLE_VALUE) {
            DeleteFileA(temporary.c_str());
            return FileReplaceStatus::CannotCreate;
        }
        const FileHandle file(opened);
        written = WriteParts(file.get(), parts);
    }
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
    std::string temporary;
    const FileReplaceStatus made = MakeTemporaryFile(path, temporary);
    if (made == FileReplaceStatus::Replaced) {
        DeleteFileA(temporary.c_str());
    }
    return made;
}

bool FolderAcceptsNewFiles(const std::string& folder) {
    // The folder's access rules are the system's to apply: a file made there and removed again
    // is the one sure answer.
    char name[MAX_PATH];
    if (GetTempFileNameA(folder.c_str(), "vn", 0, name) == 0) {
        return false;
    }
    DeleteFileA(name);
    return true;
}

// The registry calls on top of one export file: every query reads the file afresh, every change
// is a read-modify-write under an exclusive flock, replacing the file atomically.
#include "platform/registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

#include "platform/atomic_file.h"
#include "platform/registry_file.h"

/// An open key: its full path ("HKEY_CURRENT_USER\...") and the access it was opened with.
/// The data live in the file only, so another process's changes are seen at once.
struct RegistryKey {
    std::string Path;
    REGSAM Access = 0;
};

namespace {

constexpr const char* RootName = "HKEY_CURRENT_USER";

// The emulated host's process-wide state: the root key and the set of handles now open (so
// that a stale or doubly closed handle is refused instead of used).
struct OpenKeys {
    std::mutex Lock;
    std::unordered_set<const RegistryKey*> Handles;
    std::string LastFilePath;
};

RegistryKey CurrentUserRoot;
OpenKeys Keys;

// ---- Where the file lives ----

std::string ConfigHome() {
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome != nullptr && configHome[0] == '/') {
        return configHome;
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    return home != nullptr && home[0] == '/' ? std::string(home) + "/.config" : std::string();
}

std::string FolderOf(const std::string& file) {
    return file.substr(0, file.rfind('/'));
}

std::string FilePath() {
    const std::string configHome = ConfigHome();
    return configHome.empty() ? std::string() : configHome + "/Dorivir_Vennora/registry.reg";
}

// ---- File access ----

enum class FileState { Missing, Unreadable, Read };

FileState ReadWholeFile(const std::string& path, std::string& bytes) {
    const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT && !path.empty() ? FileState::Missing : FileState::Unreadable;
    }
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    char buffer[16384];
    while (ok) {
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        ok = count >= 0;
        if (count <= 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(count));
    }
    close(fd);
    return ok ? FileState::Read : FileState::Unreadable;
}

// Keeps the unreadable original beside the file as registry.reg.bad (or .bad.1, .bad.2, ...
// when earlier copies are there: none is ever replaced; the caller holds the write lock).
// Returns the name used, "" on failure.
std::string KeepBadCopy(const std::string& path, const std::string& bytes) {
    for (int number = 0; number < 1000; ++number) {
        std::string name = path + ".bad";
        if (number > 0) {
            name += '.';
            name += std::to_string(number);
        }
        struct stat info {};
        if (lstat(name.c_str(), &info) == 0) {
            continue;
        }
        if (errno != ENOENT) {
            break;
        }
        return ReplaceWholeFile(name, {bytes}, 0600) == FileReplaceStatus::Replaced ? name : "";
    }
    return {};
}

/// The registry's answer to a failed replacement of its file.
LONG WriteFailure(FileReplaceStatus status) {
    return status == FileReplaceStatus::ReadOnly ? ERROR_ACCESS_DENIED : ERROR_WRITE_FAULT;
}

bool MakeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// An exclusive flock on registry.reg.lock, held for one read-modify-write. The lock file is
// never removed: removing it would let two writers lock two different files.
struct WriteLock {
    int Fd = -1;
    explicit WriteLock(const std::string& path) {
        Fd = open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        while (Fd >= 0 && flock(Fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                close(Fd);
                Fd = -1;
            }
        }
    }
    ~WriteLock() {
        if (Fd >= 0) {
            close(Fd);
        }
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
};

// ---- Documents ----

/// The document as the file holds it now; nothing when it is missing or unreadable.
std::optional<RegistryDocument> LoadDocument() {
    std::string bytes;
    if (ReadWholeFile(FilePath(), bytes) != FileState::Read) {
        return std::nullopt;
    }
    return ParseRegistryExport(bytes);
}

// A change to the document. Returns whether the file must be rewritten.
using DocumentChange = std::function<bool(RegistryDocument&)>;

// Locked read-modify-write. The folder is made when missing; a file that exists but cannot be
// read is never replaced, nor is a read-only one (ERROR_ACCESS_DENIED, nothing written); a
// damaged file is first kept as registry.reg.bad. A link is followed: the file it names is
// rewritten and the link stays.
LONG ChangeDocument(const DocumentChange& change) {
    const std::string path = FilePath();
    if (path.empty() || !MakeFolders(FolderOf(path))) {
        return ERROR_ACCESS_DENIED;
    }
    const WriteLock lock(path);
    std::string bytes;
    const FileState state = lock.Fd < 0 ? FileState::Unreadable : ReadWholeFile(path, bytes);
    if (state == FileState::Unreadable) {
        return ERROR_ACCESS_DENIED;
    }
    RegistryDocument document = ParseRegistryExport(bytes);
    if (!change(document)) {
        return ERROR_SUCCESS;
    }
    if (document.Malformed) {
        const FileReplaceStatus possible = CheckFileReplaceable(path);
        if (possible != FileReplaceStatus::Replaced) {
            return WriteFailure(possible);
        }
        const std::string kept = KeepBadCopy(path, bytes);
        if (kept.empty()) {
            return ERROR_WRITE_FAULT;
        }
        std::fprintf(stderr,
                     "registry: %s could not be read completely; its original is kept as %s\n",
                     path.c_str(), kept.c_str());
    }
    const FileReplaceStatus status = ReplaceWholeFile(path, {WriteRegistryExport(document)}, 0600);
    return status == FileReplaceStatus::Replaced ? ERROR_SUCCESS : WriteFailure(status);
}

// Whether the file could be replaced now (the folder is made if needed).
bool FileIsWritable() {
    const std::string path = FilePath();
    return !path.empty() && MakeFolders(FolderOf(path)) &&
           CheckFileReplaceable(path) == FileReplaceStatus::Replaced;
}

// ---- Handles ----

bool IsOpen(HKEY key) {
    if (key == &CurrentUserRoot) {
        return true;
    }
    std::lock_guard guard(Keys.Lock);
    return key != nullptr && Keys.Handles.contains(key);
}

std::string PathOf(HKEY key) {
    return key == &CurrentUserRoot ? RootName : key->Path;
}

// The full path of `subKey` below `root`, or nothing for a path the file could not hold.
std::optional<std::string> FullPath(HKEY root, const char* subKey) {
    const std::string sub = subKey != nullptr ? subKey : "";
    if (sub.find_first_of("\r\n") != std::string::npos) {
        return std::nullopt;
    }
    const std::string normal = NormalRegistryPath(sub);
    return normal.empty() ? PathOf(root) : PathOf(root) + "\\" + normal;
}

HKEY NewHandle(std::string path, REGSAM access) {
    auto* key = new RegistryKey{std::move(path), access};
    std::lock_guard guard(Keys.Lock);
    Keys.Handles.insert(key);
    return key;
}

}  // namespace

HKEY const HKEY_CURRENT_USER = &CurrentUserRoot;

LONG RegOpenKeyExA(HKEY root, const char* subKey, DWORD /*options*/, REGSAM access, HKEY* result) {
    if (result == nullptr || !IsOpen(root)) {
        return result == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE;
    }
    *result = nullptr;
    const std::optional<std::string> path = FullPath(root, subKey);
    if (!path) {
        return ERROR_INVALID_PARAMETER;
    }
    const std::optional<RegistryDocument> document = LoadDocument();
    if (!document || !RegistryKeyExists(*document, *path)) {
        return ERROR_FILE_NOT_FOUND;
    }
    *result = NewHandle(*path, access);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY root, const char* subKey, DWORD /*reserved*/, char* /*className*/,
                     DWORD /*options*/, REGSAM access, SECURITY_ATTRIBUTES* /*security*/,
                     HKEY* result, DWORD* disposition) {
    if (result == nullptr || !IsOpen(root)) {
        return result == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE;
    }
    *result = nullptr;
    const std::optional<std::string> path = FullPath(root, subKey);
    if (!path) {
        return ERROR_INVALID_PARAMETER;
    }
    bool written = false;
    const LONG status = ChangeDocument([&](RegistryDocument& document) {
        written = !RegistryKeyExists(document, *path);
        if (written) {
            AddRegistryKey(document, *path);
        }
        return written;
    });
    // A key that already exists still needs a file that can be written, as its user will.
    if (status != ERROR_SUCCESS || (!written && !FileIsWritable())) {
        return status != ERROR_SUCCESS ? status : ERROR_ACCESS_DENIED;
    }
    *result = NewHandle(*path, access);
    if (disposition != nullptr) {
        *disposition = written ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    }
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* valueName, DWORD* /*reserved*/, DWORD* type, BYTE* data,
                      DWORD* dataSize) {
    if (!IsOpen(key)) {
        return ERROR_INVALID_HANDLE;
    }
    if (data != nullptr && dataSize == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    if ((key->Access & KEY_QUERY_VALUE) == 0 && key != &CurrentUserRoot) {
        return ERROR_ACCESS_DENIED;
    }
    const std::optional<RegistryDocument> document = LoadDocument();
    const RegistryKeyBlock* block = document ? FindRegistryKey(*document, PathOf(key)) : nullptr;
    const RegistryValue* value =
        block ? FindRegistryValue(*block, valueName != nullptr ? valueName : "") : nullptr;
    if (value == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    if (type != nullptr) {
        *type = value->Type;
    }
    if (dataSize == nullptr) {
        return ERROR_SUCCESS;
    }
    const auto size = static_cast<DWORD>(value->Data.size());
    const bool fits = data == nullptr || *dataSize >= size;
    if (data != nullptr && fits) {
        std::memcpy(data, value->Data.data(), size);
    }
    *dataSize = size;
    return fits ? ERROR_SUCCESS : ERROR_MORE_DATA;
}

LONG RegSetValueExA(HKEY key, const char* valueName, DWORD /*reserved*/, DWORD type,
                    const BYTE* data, DWORD dataSize) {
    if (!IsOpen(key)) {
        return ERROR_INVALID_HANDLE;
    }
    const std::string name = valueName != nullptr ? valueName : "";
    if ((data == nullptr && dataSize != 0) || name.find_first_of("\r\n") != std::string::npos) {
        return ERROR_INVALID_PARAMETER;
    }
    if ((key->Access & KEY_SET_VALUE) == 0 && key != &CurrentUserRoot) {
        return ERROR_ACCESS_DENIED;
    }
    RegistryValue value{name, type, {}};
    if (data != nullptr) {
        value.Data.assign(reinterpret_cast<const char*>(data), dataSize);
    }
    const std::string path = PathOf(key);
    return ChangeDocument([&](RegistryDocument& document) {
        SetRegistryValue(AddRegistryKey(document, path), value);
        return true;
    });
}

LONG RegCloseKey(HKEY key) {
    if (key == &CurrentUserRoot) {
        return ERROR_SUCCESS;
    }
    {
        std::lock_guard guard(Keys.Lock);
        if (key == nullptr || Keys.Handles.erase(key) == 0) {
            return ERROR_INVALID_HANDLE;
        }
    }
    delete key;
    return ERROR_SUCCESS;
}

const char* RegistryFilePath() {
    std::lock_guard guard(Keys.Lock);
    Keys.LastFilePath = FilePath();
    return Keys.LastFilePath.c_str();
}

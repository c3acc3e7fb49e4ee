// Whole-file replacement through a flushed temporary file and a rename, following links and
// keeping the replaced file's mode.
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

namespace {

/// As many links as the system itself follows before it reports a loop.
constexpr int MaxLinkHops = 40;

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::optional<std::string> ReadLink(const std::string& path) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) {
            return std::nullopt;
        }
        if (static_cast<size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

/// The file a write to `path` lands in: the end of its chain of symbolic links, which need not
/// exist. Nothing for a loop or a link that cannot be read.
std::optional<std::string> FinalTarget(const std::string& path) {
    std::string target = path;
    for (int hop = 0; hop <= MaxLinkHops; ++hop) {
        struct stat info {};
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return target;
        }
        const std::optional<std::string> link = ReadLink(target);
        if (!link || link->empty()) {
            return std::nullopt;
        }
        target = link->front() == '/' ? *link : FolderOf(target) + "/" + *link;
    }
    return std::nullopt;
}

/// Whether the file's permission bits keep this process from writing it. Root may write any
/// file, so a file without any write bit counts as read-only for everyone.
bool IsReadOnly(const std::string& file, const struct stat& info) {
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return true;
    }
    return faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0 &&
           (errno == EACCES || errno == EROFS);
}

/// Where a replacement goes and what it must keep of the file it replaces.
struct Destination {
    std::string Target;
    std::optional<mode_t> OldMode;
};

/// Resolves `path` and checks the file there; Replaced when a new file may be put in its place.
FileReplaceStatus Examine(const std::string& path, Destination& destination) {
    const std::optional<std::string> target = FinalTarget(path);
    if (!target) {
        return FileReplaceStatus::CannotCreate;
    }
    destination.Target = *target;
    struct stat info {};
    if (lstat(target->c_str(), &info) != 0) {
        return errno == ENOENT ? FileReplaceStatus::Replaced : FileReplaceStatus::CannotCreate;
    }
    if (!S_ISREG(info.st_mode)) {
        return FileReplaceStatus::CannotCreate;
    }
    if (IsReadOnly(*target, info)) {
        return FileReplaceStatus::ReadOnly;
    }
    destination.OldMode = info.st_mode & 07777;
    return FileReplaceStatus::Replaced;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = write(fd, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(count));
    }
    return true;
}

/// Makes a rename in the folder durable; a folder that cannot be synced still holds the file.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

/// A new hidden file in a folder, removed again unless it is moved into place.
class TemporaryFile {
  public:
    TemporaryFile(const std::string& folder, mode_t mode) {
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
            path_ = folder + "/.vennora-" + std::to_string(getpid()) + "-" + std::to_string(stamp) +
                    "-" + std::to_string(attempt) + ".tmp";
            fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd_ < 0 && errno != EEXIST) {
                break;
            }
        }
        pending_ = fd_ >= 0;
    }
    ~TemporaryFile() {
        if (fd_ >= 0) {
            close(fd_);
        }
        if (pending_) {
            unlink(path_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool Created() const { return pending_; }
    int Fd() const { return fd_; }

    /// Flushes and closes the file; false when either fails.
    bool Finish() {
        const int fd = std::exchange(fd_, -1);
        const bool flushed = fsync(fd) == 0;
        return close(fd) == 0 && flushed;
    }

    bool MoveTo(const std::string& target) {
        pending_ = rename(path_.c_str(), target.c_str()) != 0;
        return !pending_;
    }

  private:
    std::string path_;
    int fd_ = -1;
    bool pending_ = false;  // the file exists under path_ and is ours to remove
};

}  // namespace

FileReplaceStatus ReplaceWholeFile(const std::string& path,
                                   std::initializer_list<std::string_view> parts,
                                   mode_t newFileMode) {
    Destination destination;
    const FileReplaceStatus status = Examine(path, destination);
    if (status != FileReplaceStatus::Replaced) {
        return status;
    }
    const std::string folder = FolderOf(destination.Target);
    TemporaryFile file(folder, newFileMode);
    if (!file.Created() || (destination.OldMode && fchmod(file.Fd(), *destination.OldMode) != 0)) {
        return FileReplaceStatus::CannotCreate;
    }
    for (const std::string_view part : parts) {
        if (!WriteAll(file.Fd(), part)) {
            return FileReplaceStatus::WriteFailed;
        }
    }
    if (!file.Finish()) {
        return FileReplaceStatus::WriteFailed;
    }
    if (!file.MoveTo(destination.Target)) {
        return FileReplaceStatus::CannotCreate;
    }
    SyncFolder(folder);
    return FileReplaceStatus::Replaced;
}

FileReplaceStatus CheckFileReplaceable(const std::string& path) {
    Destination destination;
    const FileReplaceStatus status = Examine(path, destination);
    if (status != FileReplaceStatus::Replaced) {
        return status;
    }
    const TemporaryFile probe(FolderOf(destination.Target), 0600);
    return probe.Created() ? FileReplaceStatus::Replaced : FileReplaceStatus::CannotCreate;
}

bool FolderAcceptsNewFiles(const std::string& folder) {
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

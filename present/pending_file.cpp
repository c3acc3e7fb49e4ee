// Atomic file writing: a temporary file in the target's folder, synced and renamed into place.
#include "present/pending_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <utility>

// Names carry the process id, a steady-clock reading and the attempt number; O_EXCL never opens an
// existing file, only a taken name moves on to the next attempt, and after 100 it gives up.
PendingFile::PendingFile(const std::string& target) : target_(target) {
    const std::filesystem::path folder = std::filesystem::path(target).parent_path();
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        const std::string name = ".vennora-" + std::to_string(getpid()) + "-" +
                                 std::to_string(stamp) + "-" + std::to_string(attempt) + ".tmp";
        path_ = (folder / name).string();
        fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        throw std::runtime_error("Cannot create file " + target);
    }
}

// Commit always sets fd_ to -1, so the descriptor is never closed twice; any file not renamed into
// place is removed.
PendingFile::~PendingFile() {
    if (fd_ >= 0) {
        close(fd_);
    }
    if (!committed_) {
        unlink(path_.c_str());
    }
}

// Short writes resume where they stopped; EINTR retries, and a zero or failed write throws.
void PendingFile::Write(const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd_, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            throw std::runtime_error("Stream write error");
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

// Clearing fd_ first keeps the destructor from closing it again; the data is synced before the
// rename, and a failed rename leaves committed_ false, so the temporary file is removed.
void PendingFile::Commit() {
    const int fd = std::exchange(fd_, -1);
    const bool flushed = fsync(fd) == 0;
    if (close(fd) != 0 || !flushed) {
        throw std::runtime_error("Stream write error");
    }
    if (rename(path_.c_str(), target_.c_str()) != 0) {
        throw std::runtime_error("Cannot create file " + target_);
    }
    committed_ = true;
    SyncFolder();
}

void PendingFile::SyncFolder() const {
    std::filesystem::path folder = std::filesystem::path(target_).parent_path();
    // An empty parent means the target is a bare name in the current folder.
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

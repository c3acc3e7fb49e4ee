// Files written beside their final name and moved into place only once complete, so that a
// reader never sees half a file and a failed write leaves nothing behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/// A file being written beside its final name; removed unless committed.
class PendingFile {
  public:
    /// Creates a hidden temporary file in the target's folder. Throws "Cannot create file
    /// <target>" when it cannot be made.
    explicit PendingFile(const std::string& target);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    /// Appends the bytes; throws "Stream write error" when they cannot all be written.
    void Write(const uint8_t* data, size_t size);

    /// Flushes the contents to the disk and moves the file over the target. Throws "Stream
    /// write error" or "Cannot create file <target>"; the temporary file is then removed.
    void Commit();

  private:
    /// Makes the rename itself durable; a folder that cannot be synced still holds the file.
    void SyncFolder() const;

    std::string target_;
    std::string path_;
    int fd_ = -1;
    bool committed_ = false;
};

// The frame image: its pixel store, row access and bitmap file writer.
#include "present/frame_image.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

/// Bytes per row of a 24-bit image `width` pixels wide.
int64_t StrideFor(int32_t width) {
    // The row's bits rounded up to whole 32-bit words, in bytes: width 3 gives 72 bits, (72 + 31)
    // / 32 = 3 words, so 12 bytes hold 9 pixel bytes. The 64-bit product keeps large widths from
    // overflowing.
    return (int64_t{24} * width + 31) / 32 * 4;
}

}  // namespace

// Only BitsPerPixel is accepted; an image without pixels then becomes 1 by 1, which also replaces
// an asked size that had a zero in it.
void TDIB::SetBitCount(int32_t bitCount) {
    if (bitCount != BitsPerPixel) {
        throw std::invalid_argument("TDIB supports only 24 bits per pixel");
    }
    if (store_.empty()) {
        Resize(1, 1);
    }
}

// Negative widths count as 0. The test is against the asked width, not width_, which is 0 whenever
// either side is 0; an unchanged width keeps the pixels, while any change makes a new zeroed
// store.
void TDIB::SetWidth(int32_t width) {
    width = std::max(width, 0);
    if (width != askedWidth_) {
        Resize(width, askedHeight_);
    }
}

void TDIB::SetHeight(int32_t height) {
    height = std::max(height, 0);
    if (height != askedHeight_) {
        Resize(askedWidth_, height);
    }
}

// The new store is built before any member changes, so a throw leaves the image as it was.
// Dividing the limit by the height compares stride * height with MaxPixelStoreBytes without the
// product overflowing. A zero side leaves the store empty.
void TDIB::Resize(int32_t width, int32_t height) {
    std::vector<uint8_t> store;
    int64_t stride = 0;
    if (width > 0 && height > 0) {
        stride = StrideFor(width);
        if (stride > static_cast<int64_t>(MaxPixelStoreBytes) / height) {
            throw std::runtime_error("DIB cannot be made");
        }
        try {
            store.resize(static_cast<size_t>(stride * height));
        } catch (const std::bad_alloc&) {
            throw std::runtime_error("DIB cannot be made");
        }
    }
    const bool empty = store.empty();
    store_.swap(store);
    askedWidth_ = width;
    askedHeight_ = height;
    // An empty store shows as 0 by 0, while the asked sizes stay, so setting the missing side
    // later still makes the image.
    width_ = empty ? 0 : width;
    height_ = empty ? 0 : height;
    rowStride_ = static_cast<int32_t>(stride);
}

// Rows are kept bottom-up, as a bitmap file holds them: with height 4, row 0 is stored last, at
// index 3. Every row of an empty image is out of range.
int32_t TDIB::RowIndex(int32_t row) const {
    if (row < 0 || row >= height_) {
        throw std::runtime_error("Index of the scanning line exceeded the range. (" +
                                 std::to_string(row) + ")");
    }
    return height_ - 1 - row;
}

uint8_t* TDIB::RowData(int32_t row) {
    return store_.data() + static_cast<size_t>(RowIndex(row)) * rowStride_;
}

const uint8_t* TDIB::RowData(int32_t row) const {
    return store_.data() + static_cast<size_t>(RowIndex(row)) * rowStride_;
}

#ifndef _WIN32  // the bitmap file writer is POSIX only so far

namespace {

constexpr size_t BmpHeaderBytes = 54;

void PutLittleEndian(uint8_t* at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

/// File header and 40-byte information header of an uncompressed bottom-up 24-bit bitmap.
std::array<uint8_t, BmpHeaderBytes> BmpHeader(const TDIB& image) {
    // Fields left zero mean no compression, no resolution and no palette; the positive height
    // marks the rows as bottom-up, matching RowIndex.
    std::array<uint8_t, BmpHeaderBytes> header{};
    const auto pixelBytes = static_cast<uint32_t>(image.PixelStoreSize());
    header[0] = 'B';
    header[1] = 'M';
    PutLittleEndian(&header[2], BmpHeaderBytes + pixelBytes, 4);
    PutLittleEndian(&header[10], BmpHeaderBytes, 4);
    PutLittleEndian(&header[14], 40, 4);
    PutLittleEndian(&header[18], static_cast<uint32_t>(image.Width()), 4);
    PutLittleEndian(&header[22], static_cast<uint32_t>(image.Height()), 4);
    PutLittleEndian(&header[26], 1, 2);
    PutLittleEndian(&header[28], TDIB::BitsPerPixel, 2);
    PutLittleEndian(&header[34], pixelBytes, 4);
    return header;
}

/// A file being written beside its final name; removed unless renamed into place.
class PendingFile {
  public:
    explicit PendingFile(const std::string& target) : target_(target) {
        const std::filesystem::path folder = std::filesystem::path(target).parent_path();
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        // O_EXCL never opens an existing file; only a name already taken moves on to the next
        // attempt, any other error stops at once, and 100 taken names also give up.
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

    ~PendingFile() {
        if (fd_ >= 0) {
            close(fd_);
        }
        // Commit always sets fd_ to -1, so nothing is closed twice; any file not renamed into
        // place is removed.
        if (!committed_) {
            unlink(path_.c_str());
        }
    }

    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    void Write(const uint8_t* data, size_t size) {
        while (size > 0) {
            // Short writes go on from where they stopped; EINTR retries, and a zero or failed
            // write throws.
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

    /// Flushes the contents to the disk and moves the file over the target.
    void Commit() {
        // fd_ is cleared first so the destructor cannot close it again when this throws; fsync
        // comes before the rename so the target never names unwritten data, and a failed rename
        // leaves committed_ false, so the temporary file is removed.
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

  private:
    /// Makes the rename itself durable; a folder that cannot be synced still holds the file.
    void SyncFolder() const {
        // A bare file name has an empty parent, which means the current folder.
        std::filesystem::path folder = std::filesystem::path(target_).parent_path();
        const int fd =
            open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            fsync(fd);
            close(fd);
        }
    }

    std::string target_;
    std::string path_;
    int fd_ = -1;
    bool committed_ = false;
};

}  // namespace

void TDIB::SaveAsBmp(const std::string& fileName) const {
    PendingFile file(fileName);
    // An image without pixels is saved as an empty file, with no header.
    if (!store_.empty()) {
        const auto header = BmpHeader(*this);
        file.Write(header.data(), header.size());
        file.Write(store_.data(), store_.size());
    }
    file.Commit();
}

#endif  // _WIN32

// The frame image: its pixel store, row access and bitmap file writer.
#include "engine/frame_image.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/atomic_file.h"

namespace {

/// Bytes per row of a 24-bit image `width` pixels wide.
int64_t StrideFor(int32_t width) {
    // Rounds 24 bits per pixel up to whole 32-bit words: width 5 gives (120 + 31) / 32 * 4 = 16
    // bytes, which is 15 of pixels and 1 of padding; width 4 gives exactly 12. The int64_t product
    // keeps large widths from overflowing.
    return (int64_t{24} * width + 31) / 32 * 4;
}

}  // namespace

void TDIB::SetBitCount(int32_t bitCount) {
    if (bitCount != BitsPerPixel) {
        throw std::invalid_argument("TDIB supports only 24 bits per pixel");
    }
    // Only an empty store is resized, so an image that already has pixels keeps them; 1 x 1 gets a
    // stride of 4.
    if (store_.empty()) {
        Resize(1, 1);
    }
}

void TDIB::SetWidth(int32_t width) {
    // A negative width counts as 0; asking again for the current width returns before Resize and
    // keeps the pixels.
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

void TDIB::Resize(int32_t width, int32_t height) {
    std::vector<uint8_t> store;
    int64_t stride = 0;
    if (width > 0 && height > 0) {
        stride = StrideFor(width);
        // Comparing the stride with the limit divided by the height avoids computing stride *
        // height before it is known to fit; width 1600 (stride 4800) allows at most 223696 rows.
        if (stride > static_cast<int64_t>(MaxPixelStoreBytes) / height) {
            throw std::runtime_error("DIB cannot be made");
        }
        try {
            // The new store is built aside and only swapped in below, so a throw here leaves
            // pixels, sizes and stride as they were.
            store.resize(static_cast<size_t>(stride * height));
        } catch (const std::bad_alloc&) {
            throw std::runtime_error("DIB cannot be made");
        }
    }
    const bool empty = store.empty();
    store_.swap(store);
    askedWidth_ = width;
    askedHeight_ = height;
    // With either side 0 the store is empty, so Width, Height and RowStride all read 0 while the
    // asked sizes are kept.
    width_ = empty ? 0 : width;
    height_ = empty ? 0 : height;
    rowStride_ = static_cast<int32_t>(stride);
}

int32_t TDIB::RowIndex(int32_t row) const {
    if (row < 0 || row >= height_) {
        throw std::runtime_error("Index of the scanning line exceeded the range. (" +
                                 std::to_string(row) + ")");
    }
    // Rows are stored bottom-up: with height 3, row 0 (the top) maps to stored index 2.
    return height_ - 1 - row;
}

uint8_t* TDIB::RowData(int32_t row) {
    return store_.data() + static_cast<size_t>(RowIndex(row)) * rowStride_;
}

const uint8_t* TDIB::RowData(int32_t row) const {
    return store_.data() + static_cast<size_t>(RowIndex(row)) * rowStride_;
}

namespace {

constexpr size_t BmpHeaderBytes = 54;

void PutLittleEndian(uint8_t* at, uint32_t value, int bytes) {
    // Least significant byte first, as the bitmap header fields are little-endian.
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

/// File header and 40-byte information header of an uncompressed bottom-up 24-bit bitmap.
std::array<uint8_t, BmpHeaderBytes> BmpHeader(const TDIB& image) {
    // Zero-initialised, so compression (uncompressed), resolution and colour-count fields stay 0;
    // offsets 2, 10, 14, 18, 22, 26, 28 and 34 hold file size, pixel offset, info size, width,
    // height, planes, bit count and image size.
    std::array<uint8_t, BmpHeaderBytes> header{};
    // The store never exceeds MaxPixelStoreBytes (2^30), so its size fits the 32-bit field.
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

}  // namespace

void TDIB::SaveAsBmp(const std::string& fileName) const {
    const auto bytes = [](const uint8_t* data, size_t size) {
        return std::string_view(reinterpret_cast<const char*>(data), size);
    };
    const auto header = BmpHeader(*this);
    // An empty image writes an empty file, without a header.
    const size_t headerBytes = store_.empty() ? 0 : header.size();
    WriteImageFile(fileName,
                   {bytes(header.data(), headerBytes), bytes(store_.data(), store_.size())});
}

std::runtime_error CannotCreateFile(const std::string& fileName) {
    return std::runtime_error("Cannot create file " + fileName);
}

void WriteImageFile(const std::string& fileName, std::initializer_list<std::string_view> parts) {
    const FileReplaceStatus status = ReplaceWholeFile(fileName, parts, 0666);
    // WriteFailed is tested first so it reports "Stream write error"; every other status except
    // Replaced becomes CannotCreateFile.
    if (status == FileReplaceStatus::WriteFailed) {
        throw std::runtime_error("Stream write error");
    }
    if (status != FileReplaceStatus::Replaced) {
        throw CannotCreateFile(fileName);
    }
}

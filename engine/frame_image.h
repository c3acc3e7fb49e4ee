// The frame image TDIB: a 24-bit pixel buffer of bottom-up rows padded to 4 bytes, reached row
// by row, and its writer to a Windows bitmap file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

/// A 24-bit image. Rows are stored bottom-up (row 0, the top of the picture, comes last in
/// memory), each RowStride bytes long: blue, green, red per pixel, then zero padding.
class TDIB {
  public:
    /// An empty image: Width and Height 0, no pixels.
    TDIB() = default;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    /// Bits per pixel; the only format there is.
    int32_t BitCount() const { return BitsPerPixel; }
    /// Bytes per stored row: three per pixel, rounded up to a multiple of 4.
    int32_t RowStride() const { return rowStride_; }

    /// 24 on an empty image makes it 1 x 1; on an image with pixels it changes nothing.
    /// Other bit counts are not supported (std::invalid_argument).
    void SetBitCount(int32_t bitCount);
    /// A new width: new pixels (contents zero), the old ones are discarded. The current width
    /// keeps the pixels. A width of 0 or less makes the image empty. Throws
    /// "DIB cannot be made" when the pixel store cannot be had; the image is then unchanged.
    void SetWidth(int32_t width);
    /// The same for the height.
    void SetHeight(int32_t height);

    /// First byte of pixel row `row` (0 = top); 3 x Width bytes of pixels follow. Throws
    /// "Index of the scanning line exceeded the range. (row)" outside 0 .. Height - 1.
    uint8_t* RowData(int32_t row);
    const uint8_t* RowData(int32_t row) const;

    /// The stored rows, bottom row first, as they go to a file.
    const uint8_t* PixelStore() const { return store_.data(); }
    size_t PixelStoreSize() const { return store_.size(); }

    /// Writes a bitmap file (54 header bytes, then the pixel store). An existing file is
    /// replaced only once the new one is complete, keeps its mode, and is written through a
    /// symbolic link (the link stays). Throws "Cannot create file <name>" when no file can be
    /// made there or the existing one is read-only (it is then left as it is), "Stream write
    /// error" when writing fails (the old file stays).
    void SaveAsBmp(const std::string& fileName) const;

    static constexpr int32_t BitsPerPixel = 24;
    /// Largest pixel store made; a bigger image is refused as "DIB cannot be made".
    static constexpr size_t MaxPixelStoreBytes = size_t{1} << 30;

  private:
    void Resize(int32_t width, int32_t height);
    int32_t RowIndex(int32_t row) const;

    // The size last asked for, per dimension: an empty image remembers the width it was given
    // until it gets a height, so setting width then height always yields that size.
    int32_t askedWidth_ = 0;
    int32_t askedHeight_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t rowStride_ = 0;
    std::vector<uint8_t> store_;
};

/// The error a file that cannot be made gives: "Cannot create file <name>".
std::runtime_error CannotCreateFile(const std::string& fileName);

/// Replaces `fileName` by the parts written one after the other, as the image files are saved:
/// once complete, keeping the old file's mode and any symbolic link. Throws CannotCreateFile
/// when no file can be made there or the existing one is read-only (it is then left as it is),
/// "Stream write error" when writing fails (the old file stays).
void WriteImageFile(const std::string& fileName, std::initializer_list<std::string_view> parts);

// PNG writer: signature, IHDR, the deflated filtered rows in IDAT chunks, IEND.
#include "present/png_file.h"

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/frame_image.h"

namespace {

constexpr std::array<uint8_t, 8> Signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

/// Deflated data is handed on in IDAT chunks of at most this many bytes.
constexpr size_t ChunkBytes = 256 * 1024;

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

/// One chunk: length, type, data, CRC of type and data.
void WriteChunk(std::string& file, const char (&type)[5], const uint8_t* data, size_t size) {
    std::vector<uint8_t> head;
    PutBigEndian(head, static_cast<uint32_t>(size));
    head.insert(head.end(), type, type + 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    if (size > 0) {
        crc = crc32(crc, data, static_cast<uInt>(size));
    }
    std::vector<uint8_t> tail;
    PutBigEndian(tail, static_cast<uint32_t>(crc));
    file.append(head.begin(), head.end());
    file.append(reinterpret_cast<const char*>(data), size);
    file.append(tail.begin(), tail.end());
}

uint8_t Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return static_cast<uint8_t>(a);
    }
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

/// Rows turned into filtered scanlines: a filter type byte, then the row's RGB bytes minus the
/// filter's prediction from the pixel to the left (a), above (b) and above left (c).
class RowFilter {
  public:
    explicit RowFilter(size_t rowBytes)
        : previous_(rowBytes, 0), current_(rowBytes), best_(rowBytes + 1), trial_(rowBytes + 1) {}

    /// The scanline of `bgr` (one row of the image, blue, green, red per pixel).
    const std::vector<uint8_t>& Next(const uint8_t* bgr) {
        const size_t bytes = current_.size();
        for (size_t i = 0; i < bytes; i += 3) {
            current_[i] = bgr[i + 2];
            current_[i + 1] = bgr[i + 1];
            current_[i + 2] = bgr[i];
        }
        uint64_t bestCost = UINT64_MAX;
        for (uint8_t type = 0; type < 5; ++type) {
            const uint64_t cost = Filter(type, trial_);
            if (cost < bestCost) {
                bestCost = cost;
                best_.swap(trial_);
            }
        }
        previous_.swap(current_);
        return best_;
    }

  private:
    /// Filters the current row with `type` into `out`; answers the sum of the filtered bytes
    /// taken as signed magnitudes.
    uint64_t Filter(uint8_t type, std::vector<uint8_t>& out) const {
        out[0] = type;
        uint64_t cost = 0;
        for (size_t i = 0; i < current_.size(); ++i) {
            const int a = i >= 3 ? current_[i - 3] : 0;
            const int b = previous_[i];
            const int c = i >= 3 ? previous_[i - 3] : 0;
            int prediction = 0;
            switch (type) {
                case 1:
                    prediction = a;
                    break;
                case 2:
                    prediction = b;
                    break;
                case 3:
                    prediction = (a + b) / 2;
                    break;
                case 4:
                    prediction = Paeth(a, b, c);
                    break;
                default:
                    break;
            }
            const auto value = static_cast<uint8_t>(current_[i] - prediction);
            out[i + 1] = value;
            cost += value < 128 ? value : 256 - value;
        }
        return cost;
    }

    std::vector<uint8_t> previous_;
    std::vector<uint8_t> current_;
    std::vector<uint8_t> best_;
    std::vector<uint8_t> trial_;
};

/// A zlib stream whose output goes to IDAT chunks.
class IdatStream {
  public:
    explicit IdatStream(std::string& file) : file_(file), out_(ChunkBytes) {
        if (deflateInit(&stream_, Z_DEFAULT_COMPRESSION) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~IdatStream() { deflateEnd(&stream_); }
    IdatStream(const IdatStream&) = delete;
    IdatStream& operator=(const IdatStream&) = delete;

    void Add(const std::vector<uint8_t>& bytes) { Deflate(bytes.data(), bytes.size(), Z_NO_FLUSH); }
    void Finish() { Deflate(nullptr, 0, Z_FINISH); }

  private:
    void Deflate(const uint8_t* data, size_t size, int flush) {
        stream_.next_in = const_cast<Bytef*>(data);
        stream_.avail_in = static_cast<uInt>(size);
        for (;;) {
            stream_.next_out = out_.data() + used_;
            stream_.avail_out = static_cast<uInt>(out_.size() - used_);
            const int result = deflate(&stream_, flush);
            if (result == Z_STREAM_ERROR) {
                throw std::runtime_error("Stream write error");
            }
            used_ = out_.size() - stream_.avail_out;
            if (used_ == out_.size() || (result == Z_STREAM_END && used_ > 0)) {
                WriteChunk(file_, "IDAT", out_.data(), used_);
                used_ = 0;
            }
            if (result == Z_STREAM_END ||
                (flush == Z_NO_FLUSH && stream_.avail_in == 0 && stream_.avail_out > 0)) {
                return;
            }
        }
    }

    std::string& file_;
    z_stream stream_{};
    std::vector<uint8_t> out_;
    size_t used_ = 0;
};

}  // namespace

void SaveAsPng(const TDIB& image, const std::string& fileName) {
    if (image.Width() <= 0 || image.Height() <= 0) {
        throw std::invalid_argument("an empty image has no PNG form");
    }
    // The whole file is made in memory (a few megabytes for the largest stills) and then
    // replaced as the bitmap files are.
    std::string file(Signature.begin(), Signature.end());
    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(image.Width()));
    PutBigEndian(header, static_cast<uint32_t>(image.Height()));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filters, no interlace
    WriteChunk(file, "IHDR", header.data(), header.size());
    {
        IdatStream idat(file);
        RowFilter filter(3 * static_cast<size_t>(image.Width()));
        for (int32_t y = 0; y < image.Height(); ++y) {
            idat.Add(filter.Next(image.RowData(y)));
        }
        idat.Finish();
    }
    WriteChunk(file, "IEND", nullptr, 0);
    WriteImageFile(fileName, {file});
}

// Tests of the frame image TDIB: sizes, row layout, row access errors, and its bitmap files.
#include "present/frame_image.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

TDIB MakeImage(int32_t width, int32_t height) {
    TDIB image;
    image.SetBitCount(24);
    image.SetWidth(width);
    image.SetHeight(height);
    return image;
}

void SetPixel(TDIB& image, int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue) {
    uint8_t* row = image.RowData(y);
    row[3 * x] = blue;
    row[3 * x + 1] = green;
    row[3 * x + 2] = red;
}

std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t LittleEndianAt(const std::vector<uint8_t>& bytes, size_t offset, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | bytes[offset + i];
    }
    return value;
}

/// A fresh folder for one test, removed afterwards.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "vennora-bmp-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    fs::path path_;
};

std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return output;
    }
    std::array<char, 256> buffer;
    while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
        output += buffer.data();
    }
    pclose(pipe);
    return output;
}

}  // namespace

TEST(FrameImage, StartsEmptyAndBitCountMakesItOneByOne) {
    TDIB image;
    EXPECT_EQ(image.Width(), 0);
    EXPECT_EQ(image.Height(), 0);
    EXPECT_EQ(image.PixelStoreSize(), 0u);
    image.SetBitCount(24);
    EXPECT_EQ(image.Width(), 1);
    EXPECT_EQ(image.Height(), 1);
    EXPECT_EQ(image.BitCount(), 24);
    EXPECT_EQ(image.RowStride(), 4);
    EXPECT_EQ(image.PixelStoreSize(), 4u);
}

TEST(FrameImage, RowStrideRoundsThreeBytesPerPixelUpToFour) {
    const struct {
        int32_t Width;
        int32_t Stride;
    } cases[] = {{1, 4}, {2, 8}, {3, 12}, {4, 12}, {5, 16}, {1024, 3072}, {1366, 4100}};
    for (const auto& c : cases) {
        TDIB image = MakeImage(c.Width, 2);
        EXPECT_EQ(image.RowStride(), c.Stride) << "width " << c.Width;
        EXPECT_EQ(image.PixelStoreSize(), static_cast<size_t>(2 * c.Stride));
    }
}

TEST(FrameImage, RowsAreStoredBottomUp) {
    TDIB image = MakeImage(5, 3);
    ASSERT_EQ(image.RowStride(), 16);
    ASSERT_EQ(image.PixelStoreSize(), 48u);
    EXPECT_EQ(image.RowData(0), image.PixelStore() + 32);
    EXPECT_EQ(image.RowData(1), image.PixelStore() + 16);
    EXPECT_EQ(image.RowData(2), image.PixelStore());
    const TDIB& constImage = image;
    EXPECT_EQ(constImage.RowData(0), image.PixelStore() + 32);
}

TEST(FrameImage, RowOutsideTheImageIsAnError) {
    TDIB image = MakeImage(5, 3);
    const TDIB& constImage = image;
    for (int32_t row : {-1, 3, 1000}) {
        const std::string expected =
            "Index of the scanning line exceeded the range. (" + std::to_string(row) + ")";
        EXPECT_EQ(ErrorOf([&] { image.RowData(row); }), expected);
        EXPECT_EQ(ErrorOf([&] { constImage.RowData(row); }), expected);
    }
    TDIB empty;
    EXPECT_EQ(ErrorOf([&] { empty.RowData(0); }),
              "Index of the scanning line exceeded the range. (0)");
}

TEST(FrameImage, SameSizeKeepsThePixelsAnotherSizeMakesNewOnes) {
    TDIB image = MakeImage(5, 3);
    SetPixel(image, 4, 2, 1, 2, 3);
    image.SetWidth(5);
    image.SetHeight(3);
    EXPECT_EQ(image.RowData(2)[12], 3);
    EXPECT_EQ(image.RowData(2)[14], 1);

    image.SetWidth(6);
    EXPECT_EQ(image.Width(), 6);
    EXPECT_EQ(image.Height(), 3);
    EXPECT_EQ(image.RowStride(), 20);
    const std::vector<uint8_t> zeros(image.PixelStoreSize(), 0);
    EXPECT_EQ(std::memcmp(image.PixelStore(), zeros.data(), zeros.size()), 0);
}

TEST(FrameImage, SizeOfZeroOrLessEmptiesTheImageUntilBothSidesAreGiven) {
    for (int32_t side : {0, -5}) {
        TDIB image = MakeImage(40, 30);
        image.SetWidth(side);
        EXPECT_EQ(image.Width(), 0);
        EXPECT_EQ(image.Height(), 0);
        EXPECT_EQ(image.RowStride(), 0);
        EXPECT_EQ(image.PixelStoreSize(), 0u);
        image.SetHeight(side);
        image.SetWidth(200);
        EXPECT_EQ(image.Width(), 0) << "still no height";
        image.SetHeight(150);
        EXPECT_EQ(image.Width(), 200);
        EXPECT_EQ(image.Height(), 150);
        EXPECT_EQ(image.PixelStoreSize(), 150u * 600u);
    }
}

TEST(FrameImage, AbsurdSizeCannotBeMadeAndLeavesTheImageAsItWas) {
    TDIB image = MakeImage(5, 3);
    SetPixel(image, 0, 0, 9, 8, 7);
    EXPECT_EQ(ErrorOf([&] { image.SetWidth(2000000000); }), "DIB cannot be made");
    EXPECT_EQ(ErrorOf([&] { image.SetHeight(2000000000); }), "DIB cannot be made");
    image.SetWidth(100000);
    EXPECT_EQ(ErrorOf([&] { image.SetHeight(100000); }), "DIB cannot be made");
    EXPECT_EQ(image.Width(), 100000);
    EXPECT_EQ(image.Height(), 3);
}

TEST(FrameImage, OnlyTwentyFourBitsPerPixel) {
    TDIB image;
    EXPECT_THROW(image.SetBitCount(8), std::invalid_argument);
    EXPECT_EQ(image.Width(), 0);
}

TEST(BmpFile, HeaderFollowsTheBitmapLayout) {
    const struct {
        int32_t Width;
        int32_t Height;
        uint32_t Stride;
        size_t FileSize;
    } cases[] = {{1024, 768, 3072, 2359350}, {1366, 768, 4100, 3148854}, {5, 3, 16, 102}};
    TempFolder folder;
    for (const auto& c : cases) {
        TDIB image = MakeImage(c.Width, c.Height);
        const fs::path path = folder.Path() / "still.bmp";
        image.SaveAsBmp(path.string());
        const std::vector<uint8_t> bytes = ReadFile(path);
        ASSERT_EQ(bytes.size(), c.FileSize) << c.Width << " x " << c.Height;
        std::vector<uint8_t> expected = {'B', 'M', 0,  0, 0, 0, 0, 0, 0, 0, 54, 0, 0,
                                         0,   40,  0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 0,
                                         1,   0,   24, 0, 0, 0, 0, 0, 0, 0, 0,  0};
        expected.resize(54, 0);
        const auto put = [&](size_t at, uint32_t value) {
            for (int i = 0; i < 4; ++i) {
                expected[at + i] = static_cast<uint8_t>(value >> (8 * i));
            }
        };
        put(2, static_cast<uint32_t>(c.FileSize));
        put(18, static_cast<uint32_t>(c.Width));
        put(22, static_cast<uint32_t>(c.Height));
        put(34, c.Stride * c.Height);
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 54), expected);
        EXPECT_EQ(LittleEndianAt(bytes, 2, 4), c.FileSize);
    }
}

TEST(BmpFile, PixelsFollowTheHeaderBottomRowFirstWithZeroPadding) {
    TempFolder folder;
    TDIB image = MakeImage(5, 3);
    SetPixel(image, 0, 2, 0x11, 0x22, 0x33);  // bottom row, leftmost
    SetPixel(image, 4, 0, 0xAA, 0xBB, 0xCC);  // top row, rightmost
    const fs::path path = folder.Path() / "small.bmp";
    image.SaveAsBmp(path.string());
    const std::vector<uint8_t> bytes = ReadFile(path);
    ASSERT_EQ(bytes.size(), 102u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 54, bytes.begin() + 57),
              (std::vector<uint8_t>{0x33, 0x22, 0x11}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 86 + 12, bytes.end()),
              (std::vector<uint8_t>{0xCC, 0xBB, 0xAA, 0}));
    for (size_t row = 0; row < 3; ++row) {
        EXPECT_EQ(bytes[54 + 16 * row + 15], 0) << "padding of stored row " << row;
    }
}

TEST(BmpFile, ImageMagickReadsSizeAndColours) {
    if (RunCommand("command -v identify").empty()) {
        GTEST_SKIP() << "ImageMagick's identify is not installed";
    }
    TempFolder folder;
    TDIB image = MakeImage(7, 5);
    SetPixel(image, 0, 0, 0xFF, 0x00, 0x00);
    SetPixel(image, 6, 0, 0x00, 0xFF, 0x00);
    SetPixel(image, 3, 2, 0x12, 0x34, 0x56);
    SetPixel(image, 6, 4, 0xFE, 0xDC, 0xBA);
    const std::string path = (folder.Path() / "colours.bmp").string();
    image.SaveAsBmp(path);
    EXPECT_EQ(RunCommand("identify -format '%m %w %h %z %[channels]' '" + path + "'"),
              "BMP3 7 5 8 srgb");
    const struct {
        int X;
        int Y;
        const char* Colour;
    } pixels[] = {{0, 0, "#FF0000"},
                  {6, 0, "#00FF00"},
                  {3, 2, "#123456"},
                  {6, 4, "#FEDCBA"},
                  {1, 1, "#000000"}};
    for (const auto& p : pixels) {
        const std::string text = RunCommand("convert '" + path + "[1x1+" + std::to_string(p.X) +
                                            "+" + std::to_string(p.Y) + "]' txt:");
        EXPECT_NE(text.find(p.Colour), std::string::npos) << p.X << "," << p.Y << ": " << text;
    }
}

TEST(BmpFile, EmptyImageWritesAnEmptyFile) {
    TempFolder folder;
    TDIB image;
    const fs::path path = folder.Path() / "empty.bmp";
    image.SaveAsBmp(path.string());
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST(BmpFile, ReplacesAnExistingFileWithOrdinaryPermissions) {
    TempFolder folder;
    const fs::path path = folder.Path() / "old.bmp";
    std::ofstream(path) << "an older, longer file than the new one will be........";
    const mode_t previous = umask(027);
    MakeImage(1, 1).SaveAsBmp(path.string());
    umask(previous);
    EXPECT_EQ(fs::file_size(path), 58u);
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"old.bmp"});
}

TEST(BmpFile, FolderThatCannotHoldTheFileIsReportedWithTheNameAsGiven) {
    TempFolder folder;
    std::ofstream(folder.Path() / "plain") << "x";
    fs::create_directory(folder.Path() / "taken.bmp");
    const TDIB image = MakeImage(2, 2);
    const std::string names[] = {(folder.Path() / "missing" / "a.bmp").string(),
                                 (folder.Path() / "plain" / "a.bmp").string(),
                                 (folder.Path() / "taken.bmp").string()};
    for (const std::string& name : names) {
        EXPECT_EQ(ErrorOf([&] { image.SaveAsBmp(name); }), "Cannot create file " + name);
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"plain", "taken.bmp"}));
}

TEST(BmpFile, FailedWriteLeavesNoPartialFileAndKeepsTheOldOne) {
    TempFolder folder;
    const fs::path path = folder.Path() / "kept.bmp";
    const std::string oldContents = "the previous wallpaper";
    std::ofstream(path) << oldContents;
    const TDIB image = MakeImage(100, 100);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file-size limit stands in for a full disk: writes past it fail with EFBIG.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string error = ErrorOf([&] { image.SaveAsBmp(path.string()); });
        _exit(error == "Stream write error" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not fail with \"Stream write error\"";
    const std::vector<uint8_t> bytes = ReadFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), oldContents);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"kept.bmp"});
}

// Tests of the frame image TDIB: sizes, row layout, row access errors, and its bitmap files.
#include "engine/frame_image.h"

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

// Bit count comes first because setting it turns an empty image into 1 x 1; width and height then
// resize it, and 24 is the only bit count the image accepts.
TDIB MakeImage(int32_t width, int32_t height) {
    TDIB image;
    image.SetBitCount(24);
    image.SetWidth(width);
    image.SetHeight(height);
    return image;
}

// Row y counts from the top, since RowData(0) is the last stored row; each pixel takes three bytes
// in blue, green, red order at offset 3x, and x is not checked against the width.
void SetPixel(TDIB& image, int32_t x, int32_t y, uint8_t red, uint8_t green, uint8_t blue) {
    uint8_t* row = image.RowData(y);
    row[3 * x] = blue;
    row[3 * x + 1] = green;
    row[3 * x + 2] = red;
}

// Returns the message of a std::runtime_error thrown by the action, or "" when nothing is thrown;
// other exception types, such as std::invalid_argument, pass through and fail the test.
std::string ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "";
}

// The file's bytes, or an empty vector when it cannot be opened.
std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads `size` bytes starting at `offset`, least significant first, by shifting in from the
// highest byte down; e.g. bytes 102, 0, 0, 0 give 102. A size above 4 would overflow the 32-bit
// value.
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
    // mkdtemp fills in the XXXXXX in place and creates the folder, so it needs the string's own
    // writable buffer.
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "vennora-bmp-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    // remove_all deletes links themselves without following them, so files a link points to
    // outside the folder stay.
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& Path() const { return path_; }
    // Sorted so that comparisons do not depend on the order the directory lists its entries in.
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

// Runs the command through the shell and collects its standard output in 256-byte chunks; returns
// "" when the pipe cannot be opened, which callers cannot tell apart from a command that printed
// nothing.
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

// The stride of a one-pixel row is 4: three bytes of colour rounded up to a multiple of four.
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

// Stride is 3 x width rounded up to a multiple of 4; e.g. 1366 x 3 = 4098 becomes 4100, while 4 x
// 3 = 12 is already aligned.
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

// Row 0 lies at offset (height − 1) x stride = 2 x 16 = 32, and the last row at the start of the
// store.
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

// A negative row, the row equal to the height, and one far past it all give the same message with
// the index; an empty image has no rows, so even row 0 is out of range.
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

// SetPixel(4, 2) writes bytes 12 to 14 of row 2: blue 3 at 12, red 1 at 14. Widening to 6 gives 18
// bytes per row, rounded to 20, and a zero-filled store.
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

// A side of zero or less clears both sides, and the size only returns once both are given again:
// 200 x 3 = 600 bytes per row, times 150 rows.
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

// A failed resize leaves the image as it was, but an earlier resize that succeeded stays: width
// 100000 (300000 bytes per row) is kept, and 100000 rows of it would need 3 x 10^10 bytes, so the
// height stays 3.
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

// std::invalid_argument is not a std::runtime_error, so EXPECT_THROW is used here instead of
// ErrorOf.
TEST(FrameImage, OnlyTwentyFourBitsPerPixel) {
    TDIB image;
    EXPECT_THROW(image.SetBitCount(8), std::invalid_argument);
    EXPECT_EQ(image.Width(), 0);
}

// File size is 54 header bytes plus stride x height; e.g. 5 x 3 gives 54 + 16 x 3 = 102, and 1024
// x 768 gives 54 + 3072 x 768 = 2359350.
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
        // Writes a 32-bit value into four bytes of the expected header, least significant first,
        // at offsets 2 (file size), 18 (width), 22 (height) and 34 (pixel data size).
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

// The bottom row is stored first, right after the 54-byte header, so pixel (0, 2) sits at bytes 54
// to 56. The top row starts at 54 + 2 x 16 = 86, so pixel (4, 0) is at 98, followed by the row's
// single padding byte (5 x 3 = 15 colour bytes per 16-byte row).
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

// The crop geometry 1x1+X+Y counts from the top-left corner, matching SetPixel's y; pixel (1, 1)
// was never set and stays black.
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

// An empty image gives a zero-byte file, not a header without pixels.
TEST(BmpFile, EmptyImageWritesAnEmptyFile) {
    TempFolder folder;
    TDIB image;
    const fs::path path = folder.Path() / "empty.bmp";
    image.SaveAsBmp(path.string());
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
}

// Permission bits, including set-id and sticky bits, of the file a link leads to; 0 when stat
// fails.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A new file gets the usual mode (0666 less the umask); a replaced file keeps its own.
TEST(BmpFile, NewFileFollowsTheUmaskAndReplacedFileKeepsItsMode) {
    // With umask 027 a new file gets 0666 & ~027 = 0640. The older, longer file is cut to 58 bytes
    // (54 + a 4-byte row), and the listing shows that no temporary file is left beside them.
    TempFolder folder;
    const fs::path fresh = folder.Path() / "new.bmp";
    const fs::path old = folder.Path() / "old.bmp";
    std::ofstream(old) << "an older, longer file than the new one will be........";
    ASSERT_EQ(chmod(old.c_str(), 0604), 0);
    const mode_t previous = umask(027);
    MakeImage(1, 1).SaveAsBmp(fresh.string());
    MakeImage(1, 1).SaveAsBmp(old.string());
    umask(previous);
    EXPECT_EQ(ModeOf(fresh), 0640u);
    EXPECT_EQ(ModeOf(old), 0604u);
    EXPECT_EQ(fs::file_size(old), 58u);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"new.bmp", "old.bmp"}));
}

// Saving over a link writes the file at the end of its chain (relative links taken from their
// own folder); the links stay links. A link to a file not there yet creates that file.
TEST(BmpFile, LinkStaysALinkAndTheFileItNamesIsWritten) {
    // chain.bmp leads through link.bmp to pictures/wall.bmp, resolved from the folder the link is
    // in. The 2 x 2 image is 54 + 2 x 8 = 70 bytes; the 3 x 1 image has a 9-byte row rounded up to
    // 12, giving 66 bytes.
    TempFolder folder;
    const fs::path pictures = folder.Path() / "pictures";
    fs::create_directory(pictures);
    const fs::path target = pictures / "wall.bmp";
    std::ofstream(target) << "old";
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    fs::create_symlink("pictures/wall.bmp", folder.Path() / "link.bmp");
    fs::create_symlink(folder.Path() / "link.bmp", folder.Path() / "chain.bmp");
    fs::create_symlink("pictures/new.bmp", folder.Path() / "dangling.bmp");

    MakeImage(2, 2).SaveAsBmp((folder.Path() / "chain.bmp").string());
    MakeImage(3, 1).SaveAsBmp((folder.Path() / "dangling.bmp").string());

    EXPECT_EQ(fs::read_symlink(folder.Path() / "chain.bmp"), folder.Path() / "link.bmp");
    EXPECT_EQ(fs::read_symlink(folder.Path() / "link.bmp"), "pictures/wall.bmp");
    EXPECT_EQ(fs::read_symlink(folder.Path() / "dangling.bmp"), "pictures/new.bmp");
    EXPECT_EQ(fs::file_size(target), 70u);
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_EQ(fs::file_size(pictures / "new.bmp"), 66u);
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"chain.bmp", "dangling.bmp", "link.bmp", "pictures"}));
    std::vector<std::string> inPictures;
    for (const auto& entry : fs::directory_iterator(pictures)) {
        inPictures.push_back(entry.path().filename().string());
    }
    std::sort(inPictures.begin(), inPictures.end());
    EXPECT_EQ(inPictures, (std::vector<std::string>{"new.bmp", "wall.bmp"}));
}

// A read-only file (no write permission, which root would ignore) is not replaced, as Windows
// refuses to replace a file with the read-only attribute; nor is what is not a plain file,
// reached through a link, or a link loop.
TEST(BmpFile, ReadOnlyFileOrNoPlainFileIsNotReplaced) {
    // Comparing the listing with the one taken before shows that no file was created beside the
    // ones refused, and the read-only file keeps both its contents and its mode.
    TempFolder folder;
    const fs::path readOnly = folder.Path() / "kept.bmp";
    std::ofstream(readOnly) << "kept";
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    fs::create_symlink("kept.bmp", folder.Path() / "to-kept.bmp");
    const fs::path pipe = folder.Path() / "pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0666), 0);
    fs::create_symlink("pipe", folder.Path() / "to-pipe.bmp");
    fs::create_symlink("loop.bmp", folder.Path() / "loop.bmp");
    const std::vector<std::string> before = folder.Names();

    const TDIB image = MakeImage(2, 2);
    for (const char* name : {"kept.bmp", "to-kept.bmp", "to-pipe.bmp", "loop.bmp"}) {
        const std::string path = (folder.Path() / name).string();
        EXPECT_EQ(ErrorOf([&] { image.SaveAsBmp(path); }), "Cannot create file " + path);
    }
    const std::vector<uint8_t> bytes = ReadFile(readOnly);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "kept");
    EXPECT_EQ(ModeOf(readOnly), 0444u);
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_TRUE(fs::is_symlink(folder.Path() / "to-kept.bmp"));
    EXPECT_EQ(folder.Names(), before);
}

// Covers a missing parent folder, a parent that is a plain file, and a name already taken by a
// directory; the message repeats the name exactly as it was passed.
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

// The file is 54 + 300 x 100 = 30054 bytes, well past the child's 4096-byte limit, so the write
// must fail partway through.
TEST(BmpFile, FailedWriteLeavesNoPartialFileAndKeepsTheOldOne) {
    TempFolder folder;
    const fs::path path = folder.Path() / "kept.bmp";
    const std::string oldContents = "the previous wallpaper";
    std::ofstream(path) << oldContents;
    const TDIB image = MakeImage(100, 100);

    // The limit is set only in a forked child, so the test process and the other tests can still
    // write files of any size.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A file-size limit stands in for a full disk: writes past it fail with EFBIG.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string error = ErrorOf([&] { image.SaveAsBmp(path.string()); });
        // _exit ends the child without unwinding its stack, so the TempFolder destructor does not
        // remove the folder the parent still checks; the exit status carries the result back to
        // the parent.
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

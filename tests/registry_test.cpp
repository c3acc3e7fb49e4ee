// Tests of the registry stand-in: the export format (reading the registry editor's exports,
// faithful round trips), the registry calls, concurrent writers and damaged or missing files.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/registry_file.h"

namespace {

using namespace std::string_literals;
namespace fs = std::filesystem;

// Tests pass this as a subkey of HKEY_CURRENT_USER; the calls under test accept its leading and
// trailing backslashes and reach the same key as "Software\\..." spellings.
constexpr const char* SettingsKey = "\\Software\\Dorivir_Vennora\\";
// Every 8-bit export the writer produces starts with this line and a blank line, so expected files
// are built as Header plus key blocks.
const std::string Header = "Windows Registry Editor Version 5.00\n\n";

std::string ReadFile(const fs::path& path) {
    // A file that cannot be opened gives an empty string, which is why the fixture tests assert
    // that the bytes are not empty.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // Parent folders are made first so a test can place a file anywhere under Root.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Valid UTF-8 text as UTF-16LE bytes.
std::string Utf16Le(const std::string& text) {
    // Each lead byte sets the sequence length (below 0x80 one, below 0xE0 two, below 0xF0 three,
    // else four) and the mask keeps its payload bits; each continuation adds six bits. "ü" (C3 BC)
    // gives (0xC3 & 0x1F) << 6 | 0x3C = 0xFC, written FC 00.
    std::string out;
    auto unit = [&](uint32_t u) {
        // Each 16-bit unit is written low byte first, as UTF-16LE requires.
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<uint8_t>(text[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        uint32_t codePoint = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k) {
            codePoint = codePoint << 6 | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        }
        i += static_cast<size_t>(length);
        // Code points above the 16-bit range become a surrogate pair: U+1F600 minus 0x10000 is
        // 0xF600, giving 0xD800 + 0x3D = D83D and 0xDC00 + 0x200 = DE00.
        if (codePoint >= 0x10000) {
            unit(0xD800 + ((codePoint - 0x10000) >> 10));
            unit(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            unit(codePoint);
        }
    }
    return out;
}

// UTF-8 text as the registry editor saves it: UTF-16LE with a byte-order mark, CRLF lines.
std::string EditorExport(const std::string& text) {
    // Every "\n" becomes "\r\n" before encoding, and the bytes FF FE in front are the UTF-16LE
    // byte-order mark.
    std::string crlf;
    for (char c : text) {
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    return "\xFF\xFE" + Utf16Le(crlf);
}

// An export the registry editor made (every type, non-ASCII text, continued hex lines, keys of
// other programs), imported into a registry editor and exported again without a difference.
const fs::path EditorExportFixture = fs::path(VENNORA_REGISTRY_FIXTURES) / "editor_export.reg";

DWORD Dword(const std::string& data) {
    // Reads the first four bytes little-endian, so "\x0a\0\0\0" gives 10; data.at throws on a
    // value shorter than four bytes.
    DWORD number = 0;
    for (int i = 3; i >= 0; --i) {
        number = number << 8 | static_cast<uint8_t>(data.at(i));
    }
    return number;
}

// Each test gets its own configuration folder.
class RegistryTest : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the string's own buffer must be writable;
        // pointing XDG_CONFIG_HOME at Root puts each test's registry file inside its folder.
        std::string pattern = (fs::temp_directory_path() / "registry_test.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Root = pattern;
        ASSERT_EQ(setenv("XDG_CONFIG_HOME", Root.c_str(), 1), 0);
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        // Owner rights are added back to Root before removal, and removal errors are ignored so
        // cleanup never fails a test.
        fs::permissions(Root, fs::perms::owner_all, fs::perm_options::add);
        std::error_code ignored;
        fs::remove_all(Root, ignored);
    }

    // Computed on each call from the current environment, so it follows a test that changes
    // XDG_CONFIG_HOME.
    fs::path File() const { return RegistryFilePath(); }

    // The value's type and bytes through the registry calls, or nothing when it cannot be read.
    static std::optional<RegistryValue> Query(const char* keyPath, const char* name) {
        // The first query passes no buffer to learn the size, the second reads into a string of
        // exactly that size; a failure to open or at either query gives nullopt, and a null name
        // is reported as "".
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        RegistryValue value{name ? name : "", REG_NONE, {}};
        DWORD size = 0;
        LONG status = RegQueryValueExA(key, name, nullptr, &value.Type, nullptr, &size);
        if (status == ERROR_SUCCESS) {
            value.Data.resize(size);
            status = RegQueryValueExA(key, name, nullptr, &value.Type,
                                      reinterpret_cast<BYTE*>(value.Data.data()), &size);
        }
        RegCloseKey(key);
        return status == ERROR_SUCCESS ? std::optional(value) : std::nullopt;
    }

    static LONG Set(const char* keyPath, const char* name, DWORD type, const std::string& data) {
        HKEY key = nullptr;
        // Creates the key or opens an existing one with full access, then writes; the first
        // failing status is returned as it is, so a refused create comes back as
        // ERROR_ACCESS_DENIED.
        LONG status =
            RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (status == ERROR_SUCCESS) {
            status = RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                                    static_cast<DWORD>(data.size()));
            RegCloseKey(key);
        }
        return status;
    }

    // The temporary folder this test owns, removed in TearDown.
    fs::path Root;
};

// ---- The export format ----

TEST(RegistryExport, ReadsUtf16EditorExport) {
    // The export holds a comment line, a value continued with a backslash and an indented line,
    // escaped quotes and backslashes, a default value and non-ASCII text, all passed through
    // EditorExport so it is read as UTF-16LE with CRLF.
    const std::string text =
        "Windows Registry Editor Version 5.00\n"
        "\n"
        "; saved by the registry editor\n"
        "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
        "\"ScreenSaveUsePassword\"=\"1\"\n"
        "\"Pattern\"=hex:00,01,02,03,04,05,06,07,08,09,0a,0b,0c,0d,0e,0f,10,11,12,13,14,15,16,\\\n"
        "  17,18,19\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Dorivir_Vennora]\n"
        "@=\"default\"\n"
        "\"Speed\"=dword:0000000a\n"
        "\"Path_Wall\"=hex(2):43,00,3a,00,5c,00,4d,00,fc,00,6c,00,6c,00,65,00,72,00,00,00\n"
        "\"Title\"=\"Say \\\"hi\\\" in C:\\\\Users\\\\M\xC3\xBCller\"\n"
        "\n";
    const RegistryDocument document = ParseRegistryExport(EditorExport(text));

    std::string pattern;
    // The 26 bytes 0x00 to 0x19 that the continued Pattern line lists across its two lines.
    for (char c = 0; c < 26; ++c) {
        pattern += c;
    }
    // Strings are expected with their terminating null, and the hex(2) data, UTF-16LE in the file,
    // comes back as UTF-8: fc,00 becomes the two bytes C3 BC.
    const RegistryDocument expected{
        {{"HKEY_CURRENT_USER\\Control Panel\\Desktop",
          {{"ScreenSaveUsePassword", REG_SZ, "1\0"s}, {"Pattern", REG_BINARY, pattern}}},
         {"HKEY_CURRENT_USER\\Software\\Dorivir_Vennora",
          {{"", REG_SZ, "default\0"s},
           {"Speed", REG_DWORD, "\x0a\0\0\0"s},
           {"Path_Wall", REG_EXPAND_SZ, "C:\\M\xC3\xBCller\0"s},
           {"Title", REG_SZ, "Say \"hi\" in C:\\Users\\M\xC3\xBCller\0"s}}}},
        false,
        true};
    EXPECT_EQ(document, expected);
}

TEST(RegistryExport, AppliesDeletionsAndMergesRepeatedBlocks) {
    // Old and its subkey Old\Sub are deleted by a differently cased [-...OLD] line while Older
    // stays; the later [hkey_current_user\a\] block merges into A, so "X" replaces x as a DWORD of
    // 3 under the first spelling and "y"=- deletes y.
    const RegistryDocument document = ParseRegistryExport(
        "REGEDIT4\n"
        "[HKEY_CURRENT_USER\\A]\n\"x\"=\"1\"\n\"y\"=\"2\"\n"
        "[HKEY_CURRENT_USER\\Old]\n[HKEY_CURRENT_USER\\Old\\Sub]\n[HKEY_CURRENT_USER\\Older]\n"
        "[-HKEY_CURRENT_USER\\OLD]\n"
        "[hkey_current_user\\a\\]\n\"X\"=dword:00000003\n\"y\"=-\n");
    const RegistryDocument expected{{{"HKEY_CURRENT_USER\\A", {{"x", REG_DWORD, "\3\0\0\0"s}}},
                                     {"HKEY_CURRENT_USER\\Older", {}}},
                                    false};
    EXPECT_EQ(document, expected);
}

struct FormatCase {
    // A line in export syntax for a value named "v", or the default value when it starts with "@".
    const char* Line;       // as read
    const char* Canonical;  // as written back ("" when the same)
    DWORD Type;
    std::string Data;
};

// Runs ReadsAndWritesValueLine once per FormatCase listed below.
class RegistryFormat : public testing::TestWithParam<FormatCase> {};

// Reading a value line gives the type and bytes; writing them gives the canonical line, which
// reads back to the same value.
TEST_P(RegistryFormat, ReadsAndWritesValueLine) {
    const FormatCase& c = GetParam();
    const std::string keyLine = "[HKEY_CURRENT_USER\\Software\\Test]\n";
    // Each case is wrapped in the header, one key line and the blank line that ends a block.
    const RegistryDocument document = ParseRegistryExport(Header + keyLine + c.Line + "\n\n");
    // "@" denotes the default value, whose name is empty.
    const std::string name = c.Line[0] == '@' ? "" : "v";
    const RegistryDocument expected{
        {{"HKEY_CURRENT_USER\\Software\\Test", {{name, c.Type, c.Data}}}}, false};
    EXPECT_EQ(document, expected);

    // The first character decides: an empty Canonical means the line must be written back exactly
    // as read.
    const std::string canonical = *c.Canonical ? c.Canonical : c.Line;
    const std::string written = WriteRegistryExport(document);
    // The writer must give the canonical line, and reading that back must give the same document
    // again.
    EXPECT_EQ(written, Header + keyLine + canonical + "\n\n");
    EXPECT_EQ(ParseRegistryExport(written), expected);
}

// Forty bytes of 0xAB, too long for one line, so its written form continues onto a second one.
const std::string LongBinary(40, '\xAB');

// The cases cover dword text in either case normalized to eight lowercase digits, spaces and a
// trailing comment dropped, hex(3) written as hex, hex(4) becoming dword only with exactly four
// bytes, hex(1) kept unless the data is one terminated string without line breaks, and unknown
// type numbers such as 0x12345678 kept with their bytes.
INSTANTIATE_TEST_SUITE_P(
    Values, RegistryFormat,
    testing::Values(
        FormatCase{"\"v\"=dword:0000000a", "", REG_DWORD, "\x0a\0\0\0"s},
        FormatCase{"\"v\"=dword:ffffffff", "", REG_DWORD, "\xff\xff\xff\xff"s},
        FormatCase{"\"v\"=DWORD:A", "\"v\"=dword:0000000a", REG_DWORD, "\x0a\0\0\0"s},
        FormatCase{"\"v\"=\"C:\\\\Windows \\\"x\\\"\"", "", REG_SZ, "C:\\Windows \"x\"\0"s},
        FormatCase{"\"v\" = \"a\"  ; note", "\"v\"=\"a\"", REG_SZ, "a\0"s},
        FormatCase{"\"v\"=\"\"", "", REG_SZ, "\0"s}, FormatCase{"@=\"d\"", "", REG_SZ, "d\0"s},
        FormatCase{"\"v\"=hex(2):25,41,25,00", "", REG_EXPAND_SZ, "%A%\0"s},
        FormatCase{"\"v\"=hex:00,ff,10", "", REG_BINARY, "\x00\xff\x10"s},
        FormatCase{"\"v\"=hex(3):01", "\"v\"=hex:01", REG_BINARY, "\x01"s},
        FormatCase{"\"v\"=hex:", "", REG_BINARY, ""},
        FormatCase{"\"v\"=hex(7):61,00,62,63,00,00", "", REG_MULTI_SZ, "a\0bc\0\0"s},
        FormatCase{"\"v\"=hex(b):01,02,03,04,05,06,07,08", "", REG_QWORD, "\1\2\3\4\5\6\7\x08"s},
        FormatCase{"\"v\"=hex(0):", "", REG_NONE, ""},
        FormatCase{"\"v\"=hex(12345678):7f", "", 0x12345678, "\x7f"},
        FormatCase{"\"v\"=hex(4):01,02,03", "", REG_DWORD, "\1\2\3"},
        FormatCase{"\"v\"=hex(4):01,02,03,04", "\"v\"=dword:04030201", REG_DWORD, "\1\2\3\4"},
        // REG_SZ that a quoted string could not give back: kept as hex(1).
        FormatCase{"\"v\"=hex(1):61,62", "", REG_SZ, "ab"},
        FormatCase{"\"v\"=hex(1):61,00,62,00", "", REG_SZ, "a\0b\0"s},
        FormatCase{"\"v\"=hex(1):61,0a,00", "", REG_SZ, "a\n\0"s},
        FormatCase{"\"v\"=hex(1):62,00", "\"v\"=\"b\"", REG_SZ, "b\0"s},
        FormatCase{"\"v\"=hex:ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,"
                   "ab,\\\n  ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab",
                   "", REG_BINARY, LongBinary},
        // The registry editor breaks the line once it reaches 77 characters after a comma, so
        // here the first line ends at 79 characters before its backslash.
        FormatCase{"@=hex(12):ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,"
                   "ab,\\\n  ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab,ab",
                   "", 0x12, LongBinary}));

TEST(RegistryExport, NamesAndPathsRoundTrip) {
    // A key path with brackets and quotes, a name with a backslash and a quote, a value literally
    // named "@" beside the default value ""; the round trip must keep "@" and "" apart.
    const RegistryDocument document{
        {{"HKEY_CURRENT_USER\\Software\\[x] \"y\"",
          {{"a\\\"b", REG_SZ, "\\\0"s}, {"@", REG_DWORD, "\0\0\0\0"s}, {"", REG_SZ, "d\0"s}}}},
        false};
    EXPECT_EQ(ParseRegistryExport(WriteRegistryExport(document)), document);
}

TEST(RegistryExport, EditorExportReadsExactlyAndIsWrittenBackUnchanged) {
    const std::string bytes = ReadFile(EditorExportFixture);
    // ReadFile gives "" for a missing fixture, so this stops the test before misleading
    // comparisons and names the path.
    ASSERT_FALSE(bytes.empty()) << EditorExportFixture;
    const RegistryDocument document = ParseRegistryExport(bytes);

    std::string ascending;
    // The 40 bytes 0x00 to 0x27 that the fixture's Binary value holds.
    for (char c = 0; c < 0x28; ++c) {
        ascending += c;
    }
    const RegistryDocument expected{
        {{"HKEY_CURRENT_USER\\Control Panel\\Desktop",
          {{"ScreenSaveActive", REG_SZ, "1\0"s},
           {"ScreenSaveTimeOut", REG_SZ, "600\0"s},
           {"ScreenSaveUsePassword", REG_DWORD, "\1\0\0\0"s},
           {"UserPreferencesMask", REG_BINARY, "\x9e\x1e\x07\x80\x12\0\0\0"s},
           {"Wallpaper", REG_SZ, "C:\\Users\\Zoë\\Pictures\\Grüße.bmp\0"s}}},
         {"HKEY_CURRENT_USER\\Software\\Dorivir_Vennora",
          {{"Blur", REG_DWORD, "\7\0\0\0"s},
           {"Bright", REG_DWORD, "\x64\0\0\0"s},
           {"Circle", REG_DWORD, "\1\0\0\0"s},
           {"Path_Wall", REG_SZ, "/home/ana/Изображения\0"s},
           {"Rands", REG_DWORD, "\0\0\0\0"s},
           {"Segment", REG_DWORD, "\5\0\0\0"s},
           {"Size", REG_DWORD, "\x0a\0\0\0"s},
           {"Speed", REG_DWORD, "\x0a\0\0\0"s},
           {"Vennora", REG_DWORD, "\1\0\0\0"s}}},
         {"HKEY_CURRENT_USER\\Software\\Grüße & Co\\Редактор",
          {{"", REG_SZ, "значение по умолчанию\0"s},
           {"Binary", REG_BINARY, ascending},
           {"Emoji", REG_SZ, "😀 ☃\0"s},
           {"Empty", REG_SZ, "\0"s},
           {"Expand", REG_EXPAND_SZ, "%USERPROFILE%\\Документы\\Bilder und Fotos\0"s},
           {"Greeting", REG_SZ, "Grüße, \"Welt\" \\ C:\\Temp\\\0"s},
           {"Max", REG_DWORD, "\xff\xff\xff\xff"s},
           {"Multi", REG_MULTI_SZ, "Erste Zeile\0zweite Zeile äöü\0\0"s},
           {"None", REG_NONE, ""},
           {"Qword", REG_QWORD, "\x08\x07\x06\x05\x04\x03\x02\x01"s},
           {"Ünïcödé", REG_BINARY, "\1\2"s}}},
         {"HKEY_CURRENT_USER\\Software\\Microsoft\\Notepad",
          {{"fWrap", REG_DWORD, "\1\0\0\0"s},
           {"iPointSize", REG_DWORD, "\xdc\0\0\0"s},
           {"lfFaceName", REG_SZ, "Consolas\0"s}}}},
        false,
        true};
    EXPECT_EQ(document, expected);

    const std::string written = WriteRegistryExport(document);
    // Writing the parsed document must reproduce the fixture byte for byte, BOM, CRLF and line
    // breaks in hex included.
    EXPECT_EQ(written, bytes);
    EXPECT_EQ(ParseRegistryExport(written), document);
}

struct EncodingCase {
    // The value names what the trace shows when a case fails.
    const char* Name;
    RegistryValue Value;
    const char* Line;  // as the registry editor exports it (UTF-8 here, UTF-16LE in the file)
};

// Text that an 8-bit file cannot hold exactly makes the whole file UTF-16LE with CRLF, with
// text in hex data as UTF-16LE too; it reads back as it was.
TEST(RegistryExport, NonAsciiTextIsWrittenAsTheEditorExportsIt) {
    // In a UTF-16 file hex(2) and hex(7) data hold UTF-16LE units, so "ä" is e4,00 and "€" is
    // ac,20; an unterminated REG_SZ is kept as hex(1) without a final 00,00; the byte 0xFF becomes
    // U+DCFF, written ff,dc.
    const std::vector<EncodingCase> cases = {
        {"text", {"v", REG_SZ, "Grüße\0"s}, "\"v\"=\"Grüße\""},
        {"path",
         {"Path_Wall", REG_SZ, "/home/ana/Изображения\0"s},
         "\"Path_Wall\"=\"/home/ana/Изображения\""},
        {"name", {"Größe", REG_DWORD, "\1\0\0\0"s}, "\"Größe\"=dword:00000001"},
        {"expandable",
         {"v", REG_EXPAND_SZ, "%A%\\ä\0"s},
         "\"v\"=hex(2):25,00,41,00,25,00,5c,00,e4,00,00,00"},
        {"multiple",
         {"v", REG_MULTI_SZ, "ä\0€\0\0"s},
         "\"v\"=hex(7):e4,00,00,00,ac,20,00,00,00,00"},
        {"unterminated", {"v", REG_SZ, "Grü"}, "\"v\"=hex(1):47,00,72,00,fc,00"},
        // Bytes that are not UTF-8 go into UTF-16 as unpaired surrogates U+DC80..U+DCFF.
        {"not UTF-8", {"v", REG_SZ, "a\xff\0"s}, "\"v\"=hex(1):61,00,ff,dc,00,00"},
    };
    for (const EncodingCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string keyLine = "[HKEY_CURRENT_USER\\Software\\Test]\n";
        const RegistryDocument document{{{"HKEY_CURRENT_USER\\Software\\Test", {c.Value}}}};
        const std::string written = WriteRegistryExport(document);
        // The expected line is given as UTF-8 and encoded with EditorExport, so the writer's
        // output must be UTF-16LE with CRLF.
        EXPECT_EQ(written, EditorExport(Header + keyLine + c.Line + "\n\n"));
        RegistryDocument expected = document;
        // Reading a UTF-16 file sets Utf16, the only field in which the result differs from the
        // written document.
        expected.Utf16 = true;
        EXPECT_EQ(ParseRegistryExport(written), expected);
    }
}

// An 8-bit file stays 8-bit while all its text is ASCII (whatever its binary data), and a file
// read as UTF-16 stays UTF-16.
TEST(RegistryExport, AsciiStaysEightBitAndUtf16StaysUtf16) {
    // A REG_BINARY holding bytes above 0x7F does not force UTF-16, since only text decides the
    // encoding.
    RegistryDocument document{{{"HKEY_CURRENT_USER\\Software\\Test",
                                {{"Text", REG_SZ, "plain\0"s},
                                 {"Expand", REG_EXPAND_SZ, "%A%\0"s},
                                 {"Binary", REG_BINARY, "\xe4\xff"s}}}}};
    const std::string text = Header +
                             "[HKEY_CURRENT_USER\\Software\\Test]\n"
                             "\"Text\"=\"plain\"\n"
                             "\"Expand\"=hex(2):25,41,25,00\n"
                             "\"Binary\"=hex:e4,ff\n\n";
    EXPECT_EQ(WriteRegistryExport(document), text);
    EXPECT_EQ(ParseRegistryExport(text), document);

    // The same values in a document flagged UTF-16 are written UTF-16, and its hex(2) data as
    // UTF-16LE units, while binary bytes stay as they are.
    document.Utf16 = true;
    const std::string wide = Header +
                             "[HKEY_CURRENT_USER\\Software\\Test]\n"
                             "\"Text\"=\"plain\"\n"
                             "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\n"
                             "\"Binary\"=hex:e4,ff\n\n";
    EXPECT_EQ(WriteRegistryExport(document), EditorExport(wide));
    EXPECT_EQ(ParseRegistryExport(EditorExport(wide)), document);
}

// Files written before, 8-bit with UTF-8 text (hex(2) data as UTF-8 bytes), still read as
// they were meant, and are rewritten as UTF-16 holding the same values.
TEST(RegistryExport, ReadsOlderUtf8Files) {
    // hex(2):c3,a4,00 is taken as UTF-8 and gives "ä" with its null, and hex(1):ff,00 keeps the
    // raw byte 0xFF.
    const std::string older = Header +
                              "[HKEY_CURRENT_USER\\Software\\Dorivir_Vennora]\n"
                              "\"Path_Wall\"=\"/home/ana/Изображения\"\n"
                              "\"Expand\"=hex(2):c3,a4,00\n"
                              "\"Raw\"=hex(1):ff,00\n\n";
    const RegistryDocument expected{{{"HKEY_CURRENT_USER\\Software\\Dorivir_Vennora",
                                      {{"Path_Wall", REG_SZ, "/home/ana/Изображения\0"s},
                                       {"Expand", REG_EXPAND_SZ, "ä\0"s},
                                       {"Raw", REG_SZ, "\xff\0"s}}}}};
    const RegistryDocument document = ParseRegistryExport(older);
    EXPECT_EQ(document, expected);
    const std::string written = WriteRegistryExport(document);
    // The rewritten file starts with the UTF-16LE byte-order mark; only Keys are compared, since
    // the parsed copy is now flagged UTF-16.
    EXPECT_EQ(written.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(ParseRegistryExport(written).Keys, expected.Keys);
}

// Key paths, names and text that are not UTF-8 (any bytes a caller passed) come back byte
// for byte from a UTF-16 file.
TEST(RegistryExport, BytesThatAreNotUtf8SurviveUtf16) {
    // Whatever bytes a caller stored, including a REG_SZ "Odd" without a terminator, parsing the
    // UTF-16 output must return them unchanged; only the Utf16 flag differs.
    const RegistryDocument document{{{"HKEY_CURRENT_USER\\Software\\K\xe9",
                                      {{"caf\xe9", REG_SZ, "\xc3\0"s},
                                       {"Expand", REG_EXPAND_SZ, "\xed\xa0\x80\0"s},
                                       {"Multi", REG_MULTI_SZ, "\xf5\x80\0\xc3\xa9\0\0"s},
                                       {"Mixed", REG_SZ, "\xc3\xa9\xa9 \xe2\x82\0"s},
                                       {"Odd", REG_SZ, "a"}}}}};
    const std::string written = WriteRegistryExport(document);
    RegistryDocument expected = document;
    expected.Utf16 = true;
    EXPECT_EQ(ParseRegistryExport(written), expected);
}

// ---- Where the file is ----

TEST(RegistryLocation, FollowsXdgConfigHomeElseHome) {
    // Both variables are saved and restored because every test in the process reads them; this
    // test has no fixture, so nothing else restores them.
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string xdg = savedXdg ? savedXdg : "";
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_STREQ(RegistryFilePath(), "/cfg/Dorivir_Vennora/registry.reg");
    // A relative XDG_CONFIG_HOME gives the same path as an unset one, under HOME/.config.
    setenv("XDG_CONFIG_HOME", "relative/cfg", 1);  // not absolute: ignored, as XDG says
    EXPECT_STREQ(RegistryFilePath(), "/home/someone/.config/Dorivir_Vennora/registry.reg");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_STREQ(RegistryFilePath(), "/home/someone/.config/Dorivir_Vennora/registry.reg");
    setenv("HOME", home.c_str(), 1);
    if (savedXdg) {
        setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    }
}

// ---- The registry calls ----

TEST_F(RegistryTest, ReadsEditorExportThroughCalls) {
    // The file is written directly in the editor's UTF-16 format, then read only through the
    // registry calls.
    WriteFile(File(), EditorExport("Windows Registry Editor Version 5.00\n\n"
                                   "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"
                                   "\"ScreenSaveUsePassword\"=\"1\"\n\n"
                                   "[HKEY_CURRENT_USER\\Software\\Dorivir_Vennora]\n"
                                   "\"Path_Wall\"=hex(2):43,00,3a,00,5c,00,00,00\n\n"));
    HKEY key = nullptr;
    // The subkey path has no leading backslash, unlike SettingsKey, and opens all the same.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key),
              ERROR_SUCCESS);
    BYTE buffer[4] = {0, 0, 0, 0};
    DWORD size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExA(key, "ScreenSaveUsePassword", nullptr, nullptr, buffer, &size),
              ERROR_SUCCESS);
    // The size counts the character and its terminating null, and no type pointer is needed for
    // the call to succeed.
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(buffer[0], '1');
    EXPECT_EQ(buffer[1], 0);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(Query(SettingsKey, "Path_Wall"),
              (RegistryValue{"Path_Wall", REG_EXPAND_SZ, "C:\\\0"s}));
}

TEST_F(RegistryTest, SetKeepsUnknownKeysAndEveryValueType) {
    // Unknown keys, an HKEY_LOCAL_MACHINE key, the custom type 0x4242 and an unterminated string
    // must all survive writes to other values.
    const RegistryDocument original{
        {{"HKEY_CURRENT_USER\\Software\\Other",
          {{"Dword", REG_DWORD, "\1\0\0\0"s},
           {"Text", REG_SZ, "a \"b\" \\c\0"s},
           {"Expand", REG_EXPAND_SZ, "%HOME%\0"s},
           {"Binary", REG_BINARY, "\0\xff"s},
           {"Multi", REG_MULTI_SZ, "a\0b\0\0"s},
           {"Qword", REG_QWORD, "\1\2\3\4\5\6\7\x08"s},
           {"Custom", 0x4242, "\x99"},
           {"Unterminated", REG_SZ, "xyz"}}},
         {"HKEY_CURRENT_USER\\Software\\Dorivir_Vennora",
          {{"Speed", REG_DWORD, "\x0a\0\0\0"s}, {"Private", REG_BINARY, "\7"}}},
         {"HKEY_LOCAL_MACHINE\\Software\\Elsewhere", {{"", REG_SZ, "x\0"s}}}},
        false};
    WriteFile(File(), WriteRegistryExport(original));

    ASSERT_EQ(Set(SettingsKey, "Speed", REG_DWORD, "\x0c\0\0\0"s), ERROR_SUCCESS);
    ASSERT_EQ(Set(SettingsKey, "Path_Wall", REG_SZ, "/home/u\0"s), ERROR_SUCCESS);
    ASSERT_EQ(Set("Control Panel\\Desktop", "ScreenSaveUsePassword", REG_SZ, "0\0"s),
              ERROR_SUCCESS);

    RegistryDocument expected = original;
    // Key 1 is the settings key and its value 0 is Speed, changed in place; the new Path_Wall goes
    // to the end of that key and the new Desktop key to the end of the document.
    expected.Keys[1].Values[0].Data = "\x0c\0\0\0"s;
    expected.Keys[1].Values.push_back({"Path_Wall", REG_SZ, "/home/u\0"s});
    expected.Keys.push_back(
        {"HKEY_CURRENT_USER\\Control Panel\\Desktop", {{"ScreenSaveUsePassword", REG_SZ, "0\0"s}}});
    EXPECT_EQ(ParseRegistryExport(ReadFile(File())), expected);
    // Each value of Software\Other also reads back through Query with its type and bytes
    // unchanged.
    for (const RegistryValue& value : original.Keys[0].Values) {
        EXPECT_EQ(Query("Software\\Other", value.Name.c_str()), value) << value.Name;
    }
}

struct BufferCase {
    DWORD Type;
    std::string Data;
    // ERROR_SUCCESS when the value fits in four bytes, else ERROR_MORE_DATA.
    LONG Status;  // of a query into a four-byte buffer
};

// A four-byte buffer takes values of up to four bytes; a longer one leaves the buffer alone
// and reports ERROR_MORE_DATA with its type and size.
TEST_F(RegistryTest, FourByteBufferRule) {
    const std::vector<BufferCase> cases = {
        {REG_DWORD, "\x2a\0\0\0"s, ERROR_SUCCESS},
        {REG_SZ, "1\0"s, ERROR_SUCCESS},
        {REG_BINARY, "", ERROR_SUCCESS},
        {REG_SZ, "abcdef\0"s, ERROR_MORE_DATA},
        {REG_QWORD, "\1\2\3\4\5\6\7\x08"s, ERROR_MORE_DATA},
        {REG_BINARY, "12345", ERROR_MORE_DATA},
    };
    for (const BufferCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.Type << ", " << c.Data.size() << " bytes");
        ASSERT_EQ(Set(SettingsKey, "Value", c.Type, c.Data), ERROR_SUCCESS);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_ALL_ACCESS, &key),
                  ERROR_SUCCESS);
        // 0xEE marks bytes the call did not touch, and the type starts at 0xFFFF so that a
        // reported type is seen to be written.
        BYTE buffer[4] = {0xEE, 0xEE, 0xEE, 0xEE};
        DWORD size = sizeof buffer;
        DWORD type = 0xFFFF;
        EXPECT_EQ(RegQueryValueExA(key, "Value", nullptr, &type, buffer, &size), c.Status);
        EXPECT_EQ(type, c.Type);
        // The size is the value's own length in both outcomes, so after ERROR_MORE_DATA a caller
        // knows how big a buffer to pass.
        EXPECT_EQ(size, c.Data.size());
        if (c.Status == ERROR_SUCCESS) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size), c.Data);
        } else {
            EXPECT_EQ(buffer[0], 0xEE);
        }
        DWORD sizeOnly = 0;
        // With no buffer the call only reports the size, and succeeds even for values longer than
        // four bytes.
        EXPECT_EQ(RegQueryValueExA(key, "Value", nullptr, nullptr, nullptr, &sizeOnly),
                  ERROR_SUCCESS);
        EXPECT_EQ(sizeOnly, c.Data.size());
        RegCloseKey(key);
    }
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepFirstSpelling) {
    // The second Set reaches the same key and value through another spelling and overwrites it;
    // Query copies the name it was asked for into the result, hence "speed".
    ASSERT_EQ(Set(SettingsKey, "Speed", REG_DWORD, "\1\0\0\0"s), ERROR_SUCCESS);
    ASSERT_EQ(Set("SOFTWARE\\dorivir_vennora", "SPEED", REG_DWORD, "\2\0\0\0"s), ERROR_SUCCESS);
    EXPECT_EQ(Query("\\software\\DORIVIR_VENNORA", "speed"),
              (RegistryValue{"speed", REG_DWORD, "\2\0\0\0"s}));
    const std::string written = ReadFile(File());
    // The file keeps the first spelling of key and value, and only one line for the value.
    EXPECT_EQ(written, Header + "[HKEY_CURRENT_USER\\Software\\Dorivir_Vennora]\n"s +
                           "\"Speed\"=dword:00000002\n\n");
}

TEST_F(RegistryTest, ParentsExistThroughTheirChildren) {
    ASSERT_EQ(Set(SettingsKey, "Speed", REG_DWORD, "\1\0\0\0"s), ERROR_SUCCESS);
    HKEY key = nullptr;
    // Software has no block of its own in the file yet opens, because a key below it exists.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &key), ERROR_SUCCESS);
    HKEY child = nullptr;
    EXPECT_EQ(RegOpenKeyExA(key, "Dorivir_Vennora", 0, KEY_READ, &child), ERROR_SUCCESS);
    DWORD size = 4;
    BYTE data[4] = {};
    EXPECT_EQ(RegQueryValueExA(child, "Speed", nullptr, nullptr, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(RegCloseKey(child), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A handle closed once is invalid, and so is a null one.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(nullptr), ERROR_INVALID_HANDLE);
    for (const char* missing : {"Softwar", "Software\\Dorivir", "Software\\Dorivir_Vennora\\X"}) {
        // The handle is preset to non-null so the check sees a failed open set it to null;
        // "Softwar" shows that a prefix of a key name does not match.
        key = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, missing, 0, KEY_READ, &key),
                  ERROR_FILE_NOT_FOUND)
            << missing;
        EXPECT_EQ(key, nullptr);
    }
}

TEST_F(RegistryTest, ReadOnlyHandleRefusesWrites) {
    ASSERT_EQ(Set(SettingsKey, "Speed", REG_DWORD, "\1\0\0\0"s), ERROR_SUCCESS);
    const std::string before = ReadFile(File());
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    const DWORD two = 2;
    EXPECT_EQ(RegSetValueExA(key, "Speed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4),
              ERROR_ACCESS_DENIED);
    RegCloseKey(key);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_SET_VALUE, &key), ERROR_SUCCESS);
    DWORD size = 4;
    // A handle opened only to set values cannot read, even the size.
    EXPECT_EQ(RegQueryValueExA(key, "Speed", nullptr, nullptr, nullptr, &size),
              ERROR_ACCESS_DENIED);
    // A value name containing a line break is refused as an invalid parameter.
    EXPECT_EQ(
        RegSetValueExA(key, "Bad\nName", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4),
        ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
    // None of the refused calls changed a byte of the file.
    EXPECT_EQ(ReadFile(File()), before);
}

// Two processes (a running saver and a settings dialog) writing to one key at the same time.
TEST_F(RegistryTest, ConcurrentWritersLoseNothing) {
    constexpr int Writes = 40;
    // Two forked children each write 40 values with their own prefix; a child's four data bytes
    // all equal i, so A3 must read back as 0x03030303.
    std::vector<pid_t> children;
    for (const char prefix : {'A', 'B'}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            for (int i = 0; i < Writes; ++i) {
                const std::string name = prefix + std::to_string(i);
                const std::string data(4, static_cast<char>(i));
                // The comparison adds 1 for each failed write.
                failures += Set(SettingsKey, name.c_str(), REG_DWORD, data) != ERROR_SUCCESS;
            }
            // _exit leaves the child at once, without running the parent's test framework
            // teardown, and reports through the exit code whether any write failed.
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const RegistryDocument document = ParseRegistryExport(ReadFile(File()));
    // Every write of both children must be in one key: 80 values, none lost to the other writer.
    ASSERT_EQ(document.Keys.size(), 1u);
    EXPECT_EQ(document.Keys[0].Values.size(), 2u * Writes);
    for (const char prefix : {'A', 'B'}) {
        for (int i = 0; i < Writes; ++i) {
            const std::string name = prefix + std::to_string(i);
            const RegistryValue* value = FindRegistryValue(document.Keys[0], name);
            ASSERT_NE(value, nullptr) << name;
            EXPECT_EQ(Dword(value->Data), static_cast<DWORD>(i * 0x01010101u));
        }
    }
    // Only the registry file and its lock may remain in the folder, so no write left another file
    // behind.
    for (const fs::directory_entry& entry : fs::directory_iterator(File().parent_path())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "registry.reg" || name == "registry.reg.lock") << name;
    }
}

// ---- Damaged, missing and unwritable files ----

// A value the program writes into the registry editor's own export changes only its line.
TEST_F(RegistryTest, WritingIntoAnEditorExportKeepsItsFormat) {
    // The fixture is written as it stands, then one value it already holds is changed through the
    // calls.
    const std::string fixture = ReadFile(EditorExportFixture);
    ASSERT_FALSE(fixture.empty());
    WriteFile(File(), fixture);
    ASSERT_EQ(Set(SettingsKey, "Speed", REG_DWORD, "\x0c\0\0\0"s), ERROR_SUCCESS);

    std::string expected = fixture;
    // The expected file is the fixture with only the Speed line's UTF-16LE bytes swapped for the
    // new ones, CRLF included.
    const std::string before = Utf16Le("\"Speed\"=dword:0000000a\r\n");
    const size_t at = expected.find(before);
    ASSERT_NE(at, std::string::npos);
    expected.replace(at, before.size(), Utf16Le("\"Speed\"=dword:0000000c\r\n"));
    EXPECT_EQ(ReadFile(File()), expected);
}

// The program's own UTF-8 text turns an 8-bit file into the registry editor's UTF-16 export,
// which stays UTF-16 when the text is ASCII again.
TEST_F(RegistryTest, NonAsciiValueMakesTheFileAnEditorExport) {
    ASSERT_EQ(Set(SettingsKey, "Speed", REG_DWORD, "\x0a\0\0\0"s), ERROR_SUCCESS);
    const std::string key = "[HKEY_CURRENT_USER\\Software\\Dorivir_Vennora]\n";
    // A file holding only ASCII is written 8-bit, without BOM or CRLF.
    EXPECT_EQ(ReadFile(File()), Header + key + "\"Speed\"=dword:0000000a\n\n");

    ASSERT_EQ(Set(SettingsKey, "Path_Wall", REG_SZ, "/home/ana/Изображения\0"s), ERROR_SUCCESS);
    // The Cyrillic path turns the whole file into the UTF-16 format, and Query still returns the
    // path as UTF-8.
    EXPECT_EQ(ReadFile(File()), EditorExport(Header + key +
                                             "\"Speed\"=dword:0000000a\n"
                                             "\"Path_Wall\"=\"/home/ana/Изображения\"\n\n"));
    EXPECT_EQ(Query(SettingsKey, "Path_Wall"),
              (RegistryValue{"Path_Wall", REG_SZ, "/home/ana/Изображения\0"s}));

    ASSERT_EQ(Set(SettingsKey, "Path_Wall", REG_SZ, "/srv\0"s), ERROR_SUCCESS);
    // Replacing the path with ASCII text does not take the file back to 8-bit.
    EXPECT_EQ(ReadFile(File()), EditorExport(Header + key +
                                             "\"Speed\"=dword:0000000a\n"
                                             "\"Path_Wall\"=\"/srv\"\n\n"));
}

// A file whose last line lacks its line end but reads completely is not damaged: no copy is
// kept and nothing is reported when it is rewritten.
TEST_F(RegistryTest, LastLineWithoutItsEndIsNotDamage) {
    // The last line, "y"="b", has no line end; the loop tries this once as 8-bit and once as
    // UTF-16.
    const std::string text = Header + "[HKEY_CURRENT_USER\\A]\n\"x\"=dword:00000001\n\"y\"=\"b\"";
    for (const std::string& bytes : {text, EditorExport(text)}) {
        // The folder is removed each round so the second run starts without the first one's file.
        fs::remove_all(File().parent_path());
        WriteFile(File(), bytes);
        EXPECT_EQ(Query("A", "y"), (RegistryValue{"y", REG_SZ, "b\0"s}));
        testing::internal::CaptureStderr();
        ASSERT_EQ(Set("A", "New", REG_SZ, "n\0"s), ERROR_SUCCESS);
        // No report on stderr and no .bad copy, and the rewrite holds all three values x, y and
        // New.
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_FALSE(fs::exists(File().string() + ".bad"));
        const RegistryDocument rewritten = ParseRegistryExport(ReadFile(File()));
        ASSERT_EQ(rewritten.Keys.size(), 1u);
        EXPECT_EQ(rewritten.Keys[0].Values.size(), 3u);
    }
}

// The files in a folder, sorted.
std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    // Sorted so comparisons do not depend on the order the folder is listed in.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A registry file that is a link (here a relative link to an absolute one) stays a link: the
// file at the end of the chain is rewritten and keeps its mode.
TEST_F(RegistryTest, LinkedFileStaysALinkAndKeepsItsMode) {
    // File() sits one folder below Root, so its link "../middle.reg" resolves to Root/middle.reg,
    // which links to the absolute path of kept.
    const fs::path kept = Root / "dotfiles" / "vennora.reg";
    WriteFile(kept, Header + "[HKEY_CURRENT_USER\\A]\n\"x\"=dword:00000001\n\n");
    // A mode other than the default, so keeping it can be checked after the rewrite.
    ASSERT_EQ(chmod(kept.c_str(), 0640), 0);
    fs::create_directories(File().parent_path());
    fs::create_symlink(kept, Root / "middle.reg");
    fs::create_symlink("../middle.reg", File());

    ASSERT_EQ(Set("A", "y", REG_SZ, "b\0"s), ERROR_SUCCESS);
    // Both links remain links with the same target, and the write went to the file at the end of
    // the chain.
    EXPECT_TRUE(fs::is_symlink(File()));
    EXPECT_EQ(fs::read_symlink(File()), "../middle.reg");
    EXPECT_TRUE(fs::is_symlink(Root / "middle.reg"));
    EXPECT_EQ(Query("A", "y"), (RegistryValue{"y", REG_SZ, "b\0"s}));
    EXPECT_EQ(ReadFile(kept),
              Header + "[HKEY_CURRENT_USER\\A]\n\"x\"=dword:00000001\n\"y\"=\"b\"\n\n");
    struct stat info {};
    ASSERT_EQ(stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The rewrite left no other file beside kept, and the settings folder holds only the link and
    // the lock.
    EXPECT_EQ(FolderNames(kept.parent_path()), std::vector<std::string>{"vennora.reg"});
    EXPECT_EQ(FolderNames(File().parent_path()),
              (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
}

// A registry file the user made read-only (directly or behind a link) is read but never
// replaced, also by root: writes are refused as access denied and leave it as it was, even
// when it is damaged (no copy is kept then either).
TEST_F(RegistryTest, ReadOnlyFileIsReadButNeverWritten) {
    const std::string text = Header +
                             "[HKEY_CURRENT_USER\\Software\\Dorivir_Vennora]\n"
                             "\"Speed\"=dword:0000000a\n\n";
    const fs::path target = Root / "elsewhere.reg";
    // Four runs: a plain or a linked file, each intact or with a damaged garbage line appended.
    for (const bool linked : {false, true}) {
        for (const std::string& bytes : {text, text + "garbage\n"}) {
            SCOPED_TRACE(testing::Message()
                         << (linked ? "linked" : "plain") << ", " << bytes.size() << " bytes");
            fs::remove_all(File().parent_path());
            // The target from an earlier round is removed; removing a path that does not exist is
            // not an error.
            fs::remove(target);
            const fs::path file = linked ? target : File();
            WriteFile(file, bytes);
            if (linked) {
                fs::create_directories(File().parent_path());
                fs::create_symlink(target, File());
            }
            // The mode is set on the file itself; behind a link, chmod follows it to the target.
            ASSERT_EQ(chmod(file.c_str(), 0444), 0);
            struct stat before {};
            ASSERT_EQ(stat(file.c_str(), &before), 0);

            EXPECT_EQ(Query(SettingsKey, "Speed"),
                      (RegistryValue{"Speed", REG_DWORD, "\x0a\0\0\0"s}));
            // Writing an existing value and creating a new key are both refused, and a refused
            // create leaves the handle null.
            EXPECT_EQ(Set(SettingsKey, "Speed", REG_DWORD, "\x0c\0\0\0"s), ERROR_ACCESS_DENIED);
            EXPECT_EQ(Set("Software\\New", "x", REG_DWORD, "\1\0\0\0"s), ERROR_ACCESS_DENIED);
            HKEY key = nullptr;
            EXPECT_EQ(
                RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_ALL_ACCESS, nullptr, &key, nullptr),
                ERROR_ACCESS_DENIED);
            EXPECT_EQ(key, nullptr);
            // Opening with full access still succeeds; the refusal comes only when a value is
            // written.
            ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_ALL_ACCESS, &key),
                      ERROR_SUCCESS);
            const DWORD two = 2;
            EXPECT_EQ(
                RegSetValueExA(key, "Speed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4),
                ERROR_ACCESS_DENIED);
            RegCloseKey(key);

            struct stat after {};
            ASSERT_EQ(stat(file.c_str(), &after), 0);
            // Same inode and same mode show the file was neither replaced nor changed, and no .bad
            // copy appeared.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(ReadFile(file), bytes);
            EXPECT_EQ(FolderNames(File().parent_path()),
                      (std::vector<std::string>{"registry.reg", "registry.reg.lock"}));
        }
    }
}

struct DamageCase {
    const char* Name;
    std::string Bytes;
    // The value names that must read back despite the damage.
    std::vector<std::string> Readable;  // value names of HKCU\A read all the same
};

TEST_F(RegistryTest, DamagedFileIsReadAsFarAsPossibleAndKeptOnRewrite) {
    const std::string good = "[HKEY_CURRENT_USER\\A]\n\"x\"=dword:00000001\n";
    // A value cut at the end is lost but the lines before it stay; a garbage line or an unreadable
    // type loses only that line; a value before any key line is dropped; a missing header still
    // reads; a stray byte after the UTF-16 text still lets the rest read.
    const std::vector<DamageCase> cases = {
        {"cut in continued hex", Header + good + "\"y\"=hex:01,02,\\\n", {"x"}},
        {"cut inside a byte", Header + good + "\"y\"=hex:01,0\n", {"x"}},
        {"cut inside a string", Header + good + "\"y\"=\"abc\n", {"x"}},
        {"garbage line", Header + good + "garbage\n\"y\"=\"b\"\n", {"x", "y"}},
        {"bad type", Header + good + "\"y\"=hex(zz):01\n\"z\"=\"c\"\n", {"x", "z"}},
        {"no header", good + "\"y\"=\"b\"\n", {"x", "y"}},
        {"value outside a key", Header + "\"w\"=\"a\"\n" + good, {"x"}},
        {"odd UTF-16 length", EditorExport(Header + good) + "\x41", {"x"}},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from an empty folder, so the .bad copy from the previous case cannot
        // interfere.
        fs::remove_all(File().parent_path());
        WriteFile(File(), c.Bytes);
        for (const std::string& name : c.Readable) {
            EXPECT_TRUE(Query("A", name.c_str())) << name;
        }

        testing::internal::CaptureStderr();
        // The first write after damage keeps the damaged bytes in registry.reg.bad exactly and
        // reports it in one stderr line that names that path.
        ASSERT_EQ(Set("A", "New", REG_SZ, "n\0"s), ERROR_SUCCESS);
        const std::string message = testing::internal::GetCapturedStderr();
        const fs::path bad = File().string() + ".bad";
        EXPECT_EQ(ReadFile(bad), c.Bytes);
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
        EXPECT_NE(message.find(bad.string()), std::string::npos) << message;

        // The rewritten file is no longer damaged and holds the readable values plus New, still
        // readable through the calls.
        const RegistryDocument rewritten = ParseRegistryExport(ReadFile(File()));
        EXPECT_FALSE(rewritten.Malformed);
        ASSERT_EQ(rewritten.Keys.size(), 1u);
        EXPECT_EQ(rewritten.Keys[0].Values.size(), c.Readable.size() + 1);
        for (const std::string& name : c.Readable) {
            EXPECT_TRUE(Query("A", name.c_str())) << name;
        }

        // A second write finds a sound file, so nothing is reported and no further copy is made.
        testing::internal::CaptureStderr();
        ASSERT_EQ(Set("A", "Newer", REG_SZ, "n\0"s), ERROR_SUCCESS);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

TEST_F(RegistryTest, EarlierBadCopyIsNeverReplaced) {
    // Both the damaged file and an older .bad copy exist before the first write.
    WriteFile(File(), "garbage one\n");
    WriteFile(File().string() + ".bad", "older copy\n");
    testing::internal::CaptureStderr();
    ASSERT_EQ(Set("A", "x", REG_SZ, "1\0"s), ERROR_SUCCESS);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(File().string() + ".bad"), "older copy\n");
    // The older copy stays and the new one takes the next free name, ".bad.1".
    EXPECT_EQ(ReadFile(File().string() + ".bad.1"), "garbage one\n");
}

TEST_F(RegistryTest, MissingFileIsAnUnopenableKey) {
    HKEY key = nullptr;
    // With no file every open fails as not found, even of the empty path, and opening does not
    // create the folder.
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_ALL_ACCESS, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(fs::exists(File().parent_path()));
}

TEST_F(RegistryTest, CreateMakesTheFolderAndTheKey) {
    // The configuration folder does not exist yet, two levels deep.
    const fs::path deeper = Root / "not" / "yet";
    setenv("XDG_CONFIG_HOME", deeper.c_str(), 1);
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // The create makes both folders and a file with only the header and the key's line, and
    // reports a new key.
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_EQ(File(), deeper / "Dorivir_Vennora" / "registry.reg");
    EXPECT_EQ(ReadFile(File()), Header + "[HKEY_CURRENT_USER\\Software\\Dorivir_Vennora]\n\n"s);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Creating Software, a parent that exists through its child, reports an existing key.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software", 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
}

// Places where no file can be written: the configuration "folder" is a file, or the file's
// place is taken by a folder. These hold for root too, which ignores permission bits.
TEST_F(RegistryTest, UnwritablePlaceRefusesCreate) {
    // First case: the configuration "folder" is a plain file; the create fails, leaves the handle
    // null and does not touch that file.
    const fs::path notAFolder = Root / "plain_file";
    WriteFile(notAFolder, "x");
    setenv("XDG_CONFIG_HOME", notAFolder.c_str(), 1);
    HKEY key = nullptr;
    EXPECT_NE(RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(ReadFile(notAFolder), "x");

    setenv("XDG_CONFIG_HOME", Root.c_str(), 1);
    // Second case: a folder sits where the registry file would be; opening reports not found,
    // creating fails, and the folder's content stays.
    fs::create_directories(File());
    WriteFile(File() / "inside", "kept");
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_READ, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_NE(RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(ReadFile(File() / "inside"), "kept");
}

// Writes to a registry in a folder without write permission; "" when every write is refused
// and the file is left alone, else what went wrong.
std::string CheckReadOnlyFolder(const fs::path& file) {
    // The checks run in this order: create must fail, open with full access must succeed, the
    // write must fail and the file must be byte-for-byte unchanged; the first one that does not
    // hold is returned.
    const std::string before = ReadFile(file);
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        return "create succeeded";
    }
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        return "the key did not open for reading";
    }
    const DWORD two = 2;
    const LONG status =
        RegSetValueExA(key, "Speed", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4);
    RegCloseKey(key);
    if (status == ERROR_SUCCESS) {
        return "set succeeded";
    }
    return ReadFile(file) == before ? "" : "the file changed";
}

// A folder without write permission: the key still opens, but neither creating it nor writing
// to it succeeds. Root ignores permission bits, so root runs the check as nobody in a child.
TEST_F(RegistryTest, ReadOnlyFolderRefusesWrites) {
    // The first write makes the folder, the file and its lock, so all three exist before
    // permissions change.
    ASSERT_EQ(Set(SettingsKey, "Speed", REG_DWORD, "\1\0\0\0"s), ERROR_SUCCESS);
    const fs::path folder = File().parent_path();
    if (geteuid() != 0) {
        // Only read and search rights stay on the folder, owner write removed.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(CheckReadOnlyFolder(File()), "");
        return;
    }
    constexpr uid_t Nobody = 65534;
    // Root and everything the registry uses is handed to Nobody, so the child as that user owns
    // them but is held back by the folder's 0500 mode.
    for (const fs::path& path : {Root, folder, File(), fs::path(File().string() + ".lock")}) {
        ASSERT_EQ(chown(path.c_str(), Nobody, Nobody), 0) << path;
    }
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(channel[0]);
        // setgid comes before setuid because after setuid the process can no longer change its
        // group; the result text, empty on success, goes to the parent through the pipe.
        const std::string failure = setgid(Nobody) != 0 || setuid(Nobody) != 0
                                        ? "could not become nobody"
                                        : CheckReadOnlyFolder(File());
        const bool sent = write(channel[1], failure.data(), failure.size()) ==
                          static_cast<ssize_t>(failure.size());
        // Exit code 0 only when the whole message was written.
        _exit(sent ? 0 : 1);
    }
    // The parent closes its write end so that read sees the end of the data once the child has
    // exited.
    close(channel[1]);
    std::string failure;
    char buffer[256];
    // Reads until the end of data (0) or an error (-1), collecting the child's message in pieces
    // of up to 256 bytes.
    for (ssize_t count; (count = read(channel[0], buffer, sizeof buffer)) > 0;) {
        failure.append(buffer, static_cast<size_t>(count));
    }
    close(channel[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // An empty message means every check in the child held.
    EXPECT_EQ(failure, "");
}

}  // namespace

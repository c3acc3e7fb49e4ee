// The settings store against the registry (the real one on Windows, the stand-in's file
// elsewhere): first runs of both modes, stored values, read and write failures, the random
// choice and the wallpaper folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <shlobj.h>

#include <filesystem>
#endif
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#endif

#include "engine/random.h"
#include "platform/registry.h"
#include "platform/screen_metrics.h"
#include "registry_sandbox.h"
#include "settings/settings.h"

namespace {

// Every helper below opens this path under HKEY_CURRENT_USER, so what the tests put and read back
// is the key named by the settings header.
constexpr const char* Key = SettingsKeyPath;
// Kept in the same order as Integers() returns its fields, so index i names the field at position
// i; StoredIntegers reads in this order, and the read-error and refused-write tests use it to find
// the slot a value name belongs to.
const std::vector<std::string> IntegerNames = {"Speed",   "Bright", "Vennora", "Size",
                                               "Segment", "Blur",   "Rands",   "Circle"};

/// The integers in registry order, for comparing a whole record at once.
std::vector<int32_t> Integers(const Settings& s) {
    // Returning a braced list lets EXPECT_EQ compare all eight fields against one literal vector
    // and print both whole records on a mismatch.
    return {s.Speed, s.Bright, s.Vennora, s.Size, s.Segment, s.Blur, s.Rands, s.Circle};
}

using StoredValue = std::pair<DWORD, std::vector<BYTE>>;

/// The settings form's first-run wallpaper size for a screen `width` pixels wide.
int32_t FirstRunBright(int32_t width) {
    // Only these exact widths have a size; any other width, such as 1366 or 1920, is missing from
    // the map and gives 0, as the first-run table expects.
    static const std::map<int32_t, int32_t> offered = {{640, 1},  {800, 2},  {1024, 3},
                                                       {1152, 4}, {1280, 5}, {1600, 6}};
    const auto found = offered.find(width);
    return found != offered.end() ? found->second : 0;
}

// Each test constructs its own RegistrySandbox member, and the Clear, PutAll, Take and
// MakeKeyUnopenable helpers go through it; Put and Stored instead call the registry API directly
// on Key, so they see the same store the settings code reads.
class SettingsStore : public testing::Test {
  protected:
    /// Removes everything stored, for the next case of a table.
    void ClearRegistry() { sandbox.Clear(); }

    // Creates the key when it is missing. An ASSERT in a void helper returns only from the helper,
    // so a failed create skips the write while the calling test carries on with the failure
    // recorded.
    static void Put(const char* name, DWORD type, const std::vector<BYTE>& data) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, Key, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExA(key, name, 0, type, data.data(), static_cast<DWORD>(data.size())),
                  ERROR_SUCCESS)
            << name;
        RegCloseKey(key);
    }
    static void PutDword(const std::string& name, int32_t value) {
        const auto raw = static_cast<uint32_t>(value);
        // Little-endian byte order, the layout a REG_DWORD holds; for -1 the cast gives all bits
        // set and four 0xFF bytes.
        Put(name.c_str(), REG_DWORD, {BYTE(raw), BYTE(raw >> 8), BYTE(raw >> 16), BYTE(raw >> 24)});
    }
    static void PutText(const char* name, const std::string& text, DWORD type = REG_SZ) {
        // The range runs to size()+1, so the terminating zero is stored too, which StoredPath
        // expects as the last byte; an empty text stores a single zero byte.
        Put(name, type, std::vector<BYTE>(text.c_str(), text.c_str() + text.size() + 1));
    }
    /// Stores a key holding just the eight integers (all but `skipped`) and, when given, the
    /// path, as an earlier run would have left them.
    void PutAll(const std::vector<int32_t>& values,
                const std::optional<std::string>& path = std::nullopt,
                const std::string& skipped = "") {
        sandbox.PutAll(values, path, skipped);
    }

    /// A value as stored: its type and bytes, or nothing when the key or value is missing.
    static std::optional<StoredValue> Stored(const char* name) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, Key, 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        // The 4096-byte buffer bounds what can be read: a larger value makes RegQueryValueExA
        // report more data rather than success, and so reads as missing.
        std::vector<BYTE> data(4096);
        DWORD type = REG_NONE;
        DWORD size = static_cast<DWORD>(data.size());
        const LONG result = RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS) {
            return std::nullopt;
        }
        // On success RegQueryValueExA has set size to the bytes it wrote, so the buffer is trimmed
        // to exactly the stored value.
        data.resize(size);
        return std::make_pair(type, data);
    }
    static std::vector<int32_t> StoredIntegers() {
        std::vector<int32_t> values;
        for (const std::string& name : IntegerNames) {
            const auto value = Stored(name.c_str());
            // A missing value, or one of another length, records a failure and stands as -999 in
            // the result, so the comparison that follows also fails and shows which slot was
            // wrong.
            EXPECT_TRUE(value && value->first == REG_DWORD && value->second.size() == 4) << name;
            int32_t number = -999;
            if (value && value->second.size() == 4) {
                const std::vector<BYTE>& b = value->second;
                // The four bytes are put back together in little-endian order, the reverse of
                // PutDword.
                number = static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 |
                                              uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
            }
            values.push_back(number);
        }
        return values;
    }
    /// "Path_Wall" as REG_SZ text with its terminating zero, or nothing when missing.
    static std::optional<std::string> StoredPath() {
        const auto value = Stored("Path_Wall");
        if (!value) {
            return std::nullopt;
        }
        EXPECT_EQ(value->first, REG_SZ);
        EXPECT_FALSE(value->second.empty());
        EXPECT_EQ(value->second.back(), 0);
        // Dropping the last byte removes the terminating zero, so a stored "/pics" comes back as
        // "/pics" and a single zero byte as an empty string.
        return std::string(value->second.begin(), value->second.end() - 1);
    }

    RegistrySnapshot Stamp() const { return sandbox.Take(); }
    void ExpectUntouched(const RegistrySnapshot& before) const {
        // All three fields are compared, so a change to any of them counts as a write, not only a
        // change of content.
        const RegistrySnapshot after = Stamp();
        EXPECT_EQ(after.Exists, before.Exists);
        EXPECT_EQ(after.Identity, before.Identity);
        EXPECT_EQ(after.Content, before.Content);
    }

    RegistrySandbox sandbox;
};

// Bright is the expected first-run size: 100 in full-screen mode at any width, and in form mode
// the value FirstRunBright gives for that width.
struct FirstRunCase {
    SettingsMode Mode;
    int32_t ScreenWidth;
    int32_t Bright;
};

TEST_F(SettingsStore, FirstRunStoresTheModesDefaults) {
    const std::vector<FirstRunCase> cases = {
        {SettingsMode::FullScreen, 1024, 100}, {SettingsMode::FullScreen, 1366, 100},
        {SettingsMode::SettingsForm, 1024, 3}, {SettingsMode::SettingsForm, 1366, 0},
        {SettingsMode::SettingsForm, 640, 1},  {SettingsMode::SettingsForm, 800, 2},
        {SettingsMode::SettingsForm, 1152, 4}, {SettingsMode::SettingsForm, 1280, 5},
        {SettingsMode::SettingsForm, 1600, 6}, {SettingsMode::SettingsForm, 1920, 0},
    };
    int casesRun = 0;
    for (const FirstRunCase& c : cases) {
        // Where the test cannot choose the screen, the cases of its own width run.
        if (RegistrySandbox::UseScreenWidth(c.ScreenWidth) != c.ScreenWidth) {
            continue;
        }
        ++casesRun;
        SCOPED_TRACE(testing::Message()
                     << "mode " << static_cast<int>(c.Mode) << " width " << c.ScreenWidth);
        // Each case starts from an empty registry, so every case is a first run.
        ClearRegistry();
        Settings settings;
        EXPECT_TRUE(LoadSettings(settings, c.Mode).empty());
        // The first-run defaults in registry order; only Bright depends on the mode and the width.
        const std::vector<int32_t> expected = {10, c.Bright, 1, 10, 5, 7, 0, 1};
        EXPECT_EQ(Integers(settings), expected);
        EXPECT_EQ(settings.WallpaperPath, DefaultWallpaperDirectory());
        EXPECT_EQ(StoredIntegers(), expected);
        EXPECT_EQ(StoredPath(), DefaultWallpaperDirectory());
    }
    // A run that can choose widths runs all ten cases. A screen stuck at 1024 or 1366 runs two,
    // one per mode; one stuck at a width listed only for the form runs just one, and any other
    // width runs none, and both fail here.
    EXPECT_GE(casesRun, 2) << "no case for a screen " << RegistrySandbox::UseScreenWidth(1024)
                           << " pixels wide";
}

TEST_F(SettingsStore, StoredValuesLoadAsStoredWithoutWriting) {
    // Each set has at least one of its first four values non-zero, so none meets the
    // four-leading-zeros first-run rule: Bright, Vennora and Size are each in turn the only
    // non-zero one of the four, and -1 shows that a negative Speed counts as non-zero.
    const std::vector<std::vector<int32_t>> sets = {
        {55, 4, 12, 17, 3, 2, 1, 0},
        {0, 0, 0, 3, 0, 0, 0, 0},  // Speed 0 with anything else set is
                                   // a frozen animation
        {0, 2, 0, 0, 9, 9, 9, 9},
        {0, 0, 7, 0, 0, 0, 0, 0},
        {-1, 100, 1, 1, 12, 10, 0, 1},
    };
    for (SettingsMode mode : {SettingsMode::FullScreen, SettingsMode::SettingsForm}) {
        for (const std::vector<int32_t>& values : sets) {
            ClearRegistry();
            PutAll(values, "/srv/walls");
            // The snapshot is taken after storing and before loading, so ExpectUntouched proves
            // the load itself wrote nothing.
            const RegistrySnapshot before = Stamp();
            Settings settings;
            EXPECT_TRUE(LoadSettings(settings, mode).empty());
            EXPECT_EQ(Integers(settings), values);
            EXPECT_EQ(settings.WallpaperPath, "/srv/walls");
            ExpectUntouched(before);
        }
    }
}

// Reading without writing: a first run gets the defaults in memory and no key; stored values
// and a stored first-run state read as LoadSettings reads them, and nothing changes.
TEST_F(SettingsStore, ReadingOnlyAppliesTheFirstRunRuleInMemory) {
    // The expected size follows whatever width the sandbox ends up with: 5 when 1280 is taken,
    // otherwise the table's value for the real width, or 0.
    const int32_t bright = FirstRunBright(RegistrySandbox::UseScreenWidth(1280));
    Settings settings;
    bool firstRun = false;
    EXPECT_TRUE(ReadSettings(settings, SettingsMode::SettingsForm, &firstRun).empty());
    EXPECT_TRUE(firstRun);
    EXPECT_EQ(Integers(settings), (std::vector<int32_t>{10, bright, 1, 10, 5, 7, 0, 1}));
    // Reading a first run applies the defaults only in memory; no key is created.
    EXPECT_FALSE(Stamp().Exists);

    // The second case meets the first-run rule (four leading zeros) in full-screen mode, so it
    // reads as the defaults with Bright 100 and reports firstRun, yet the stored zeros stay.
    const struct {
        std::vector<int32_t> Stored;
        bool FirstRun;
        std::vector<int32_t> Read;
    } cases[] = {
        {{55, 4, 12, 17, 3, 2, 1, 0}, false, {55, 4, 12, 17, 3, 2, 1, 0}},
        {{0, 0, 0, 0, 9, 3, 1, 0}, true, {10, 100, 1, 10, 5, 7, 0, 1}},
    };
    for (const auto& c : cases) {
        ClearRegistry();
        PutAll(c.Stored, "/srv/walls");
        const RegistrySnapshot before = Stamp();
        Settings read;
        EXPECT_TRUE(ReadSettings(read, SettingsMode::FullScreen, &firstRun).empty());
        EXPECT_EQ(firstRun, c.FirstRun);
        EXPECT_EQ(Integers(read), c.Read);
        EXPECT_EQ(read.WallpaperPath, "/srv/walls");
        ExpectUntouched(before);
    }
}

TEST_F(SettingsStore, ExpandableTextPathIsReadUnexpanded) {
    // No path is given here, so the key holds only the integers until the expandable path is added
    // below.
    PutAll({10, 1, 1, 1, 1, 1, 0, 0});
    // Both the environment-style and the percent-style markers stay literal in the loaded path.
    PutText("Path_Wall", "$HOME/%PICTURES%", REG_EXPAND_SZ);
    Settings settings;
    EXPECT_TRUE(LoadSettings(settings, SettingsMode::FullScreen).empty());
    EXPECT_EQ(settings.WallpaperPath, "$HOME/%PICTURES%");
}

TEST_F(SettingsStore, FourLeadingZerosAreAFirstRunThatKeepsAStoredPath) {
    for (const std::optional<std::string>& path :
         {std::optional<std::string>("/kept/here"), std::optional<std::string>(""),
          std::optional<std::string>()}) {
        // Each path case starts from an empty registry, so the case before it leaves nothing
        // behind.
        ClearRegistry();
        PutAll({0, 0, 0, 0, 9, 3, 1, 0}, path);
        Settings settings;
        EXPECT_TRUE(LoadSettings(settings, SettingsMode::FullScreen).empty());
        const std::vector<int32_t> expected = {10, 100, 1, 10, 5, 7, 0, 1};
        // A non-empty stored path survives the reset; an empty or missing one becomes the default
        // directory, and that is what gets written back.
        const std::string expectedPath =
            path && !path->empty() ? *path : DefaultWallpaperDirectory();
        EXPECT_EQ(Integers(settings), expected);
        EXPECT_EQ(settings.WallpaperPath, expectedPath);
        EXPECT_EQ(StoredIntegers(), expected);
        EXPECT_EQ(StoredPath(), expectedPath);
    }
}

TEST_F(SettingsStore, UnopenableKeyLeavesFieldsAsTheyAre) {
    // With the key unopenable, LoadSettings reports nothing and changes nothing in the record it
    // is given.
    sandbox.MakeKeyUnopenable();
    Settings settings;
    settings.Speed = 3;
    settings.WallpaperPath = "/before";
    EXPECT_TRUE(LoadSettings(settings, SettingsMode::FullScreen).empty());
    // The seven zeros are what this fresh Settings already held; none was replaced by a default
    // such as Speed 10, so no first-run rule was applied.
    EXPECT_EQ(Integers(settings), (std::vector<int32_t>{3, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(settings.WallpaperPath, "/before");
}

TEST_F(SettingsStore, FirstRunWithoutAWritableRegistryKeepsTheDefaultsSilently) {
    // Here the defaults are applied in memory, but the snapshot shows that no write reached the
    // store and no message was produced.
    sandbox.MakeKeyUnopenable();
    const RegistrySnapshot before = Stamp();
    const int32_t bright = FirstRunBright(RegistrySandbox::UseScreenWidth(1280));
    Settings settings;
    EXPECT_TRUE(LoadSettings(settings, SettingsMode::SettingsForm).empty());
    EXPECT_EQ(Integers(settings), (std::vector<int32_t>{10, bright, 1, 10, 5, 7, 0, 1}));
    ExpectUntouched(before);
    EXPECT_EQ(settings.WallpaperPath, DefaultWallpaperDirectory());
}

struct ReadErrorCase {
    const char* Name;
    DWORD Type;
    // Every case omits its value from the key, and one with a real type then stores its own bytes
    // in its place.
    std::vector<BYTE> Data;  // nothing stored when Type is REG_NONE
    std::string Message;
};

// A value that cannot be read is reported and takes its default, which is then stored, so that
// the next start reads a complete key and shows nothing.
TEST_F(SettingsStore, ReadErrorsFallBackToTheDefaultReportAndAreRepaired) {
    const std::vector<int32_t> stored = {55, 4, 12, 17, 3, 2, 1, 0};
    // Only the Bright slot of the defaults depends on the screen width: 4 when 1152 can be taken.
    const int32_t bright = FirstRunBright(RegistrySandbox::UseScreenWidth(1152));
    const std::vector<int32_t> defaults = {10, bright, 1, 10, 5, 7, 0, 1};
    // Length is judged before type: the 8-byte REG_QWORD and the 5-byte REG_SZ get the get-data
    // message, while the 4-byte REG_BINARY and the 2-byte REG_SZ get the type message, and a
    // 2-byte or empty REG_DWORD is a get-data failure.
    const std::vector<ReadErrorCase> cases = {
        {"Speed", REG_NONE, {}, "Failed to get data for 'Speed'"},
        {"Bright", REG_SZ, {'7', 0}, "Invalid data type for 'Bright'"},
        {"Vennora", REG_QWORD, {3, 0, 0, 0, 0, 0, 0, 0}, "Failed to get data for 'Vennora'"},
        {"Size", REG_BINARY, {3, 0, 0, 0}, "Invalid data type for 'Size'"},
        // Too long for an integer matters before the type.
        {"Segment", REG_SZ, {'1', '2', '3', '4', 0}, "Failed to get data for 'Segment'"},
        // A short dword would need invented bytes.
        {"Blur", REG_DWORD, {3, 0}, "Failed to get data for 'Blur'"},
        {"Circle", REG_DWORD, {}, "Failed to get data for 'Circle'"},
    };
    for (const ReadErrorCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearRegistry();
        // Skipping the case's name leaves that value out, so the only value under that name is the
        // bad one that Put stores next.
        PutAll(stored, "/srv/walls", c.Name);
        if (c.Type != REG_NONE) {
            Put(c.Name, c.Type, c.Data);
        }
        Settings settings;
        EXPECT_EQ(LoadSettings(settings, SettingsMode::SettingsForm),
                  std::vector<std::string>{c.Message});
        // Only the failed field takes its default; the other seven keep their stored values.
        std::vector<int32_t> expected = stored;
        for (size_t i = 0; i < IntegerNames.size(); ++i) {
            if (IntegerNames[i] == c.Name) {
                expected[i] = defaults[i];
            }
        }
        EXPECT_EQ(Integers(settings), expected);
        EXPECT_EQ(settings.WallpaperPath, "/srv/walls");
        EXPECT_EQ(StoredIntegers(), expected);
        EXPECT_EQ(StoredPath(), "/srv/walls");

        // A second load of the repaired key must be quiet and must not write again, which shows
        // the repair stored a complete key.
        const RegistrySnapshot repaired = Stamp();
        Settings again;
        EXPECT_TRUE(LoadSettings(again, SettingsMode::SettingsForm).empty());
        EXPECT_EQ(Integers(again), expected);
        ExpectUntouched(repaired);
    }
}

TEST_F(SettingsStore, PathOfWrongTypeFallsBackToTheDefaultDirectoryAndIsRepaired) {
    PutAll({55, 4, 12, 17, 3, 2, 1, 0});
    // The wrong type is an integer where text is expected.
    PutDword("Path_Wall", 7);
    Settings settings;
    EXPECT_EQ(LoadSettings(settings, SettingsMode::FullScreen),
              std::vector<std::string>{"Invalid data type for 'Path_Wall'"});
    EXPECT_EQ(Integers(settings), (std::vector<int32_t>{55, 4, 12, 17, 3, 2, 1, 0}));
    EXPECT_EQ(settings.WallpaperPath, DefaultWallpaperDirectory());
    EXPECT_EQ(StoredPath(), DefaultWallpaperDirectory());
    EXPECT_EQ(StoredIntegers(), (std::vector<int32_t>{55, 4, 12, 17, 3, 2, 1, 0}));
    Settings again;
    // The repair stored the default directory as text, so the next load finds no error.
    EXPECT_TRUE(LoadSettings(again, SettingsMode::FullScreen).empty());
}

// An empty key gives one message that lists every integer in reading order, one per line; the
// key is then completed (a missing "Path_Wall" is no failure and stays missing).
TEST_F(SettingsStore, EmptyKeyReportsEveryIntegerInOneMessage) {
    HKEY key = nullptr;
    // Creates the key and leaves it with no values, so that every read fails.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, Key, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    Settings settings;
    std::string expected;
    for (const std::string& name : IntegerNames) {
        // Names are joined with a newline between them and none after the last, in the order
        // IntegerNames lists them.
        expected += (expected.empty() ? "" : "\n") + ("Failed to get data for '" + name + "'");
    }
    EXPECT_EQ(LoadSettings(settings, SettingsMode::FullScreen), std::vector<std::string>{expected});
    EXPECT_EQ(Integers(settings), (std::vector<int32_t>{10, 100, 1, 10, 5, 7, 0, 1}));
    // The path stays as this fresh Settings holds it, empty here, and is not written, unlike the
    // default directory a four-zeros first run stores.
    EXPECT_EQ(settings.WallpaperPath, "");
    EXPECT_EQ(StoredIntegers(), Integers(settings));
    EXPECT_EQ(StoredPath(), std::nullopt);
}

// A first run killed between its writes leaves a key with only some values: the next start
// shows one message for what is missing and completes the key, and the start after is quiet.
TEST_F(SettingsStore, InterruptedFirstRunIsReportedOnceAndCompleted) {
    // These three already equal their defaults, so the completed key differs from them only in the
    // five values that were added.
    PutDword("Speed", 10);
    PutDword("Bright", 100);
    PutDword("Vennora", 1);
    Settings settings;
    EXPECT_EQ(LoadSettings(settings, SettingsMode::SettingsForm),
              std::vector<std::string>{"Failed to get data for 'Size'\n"
                                       "Failed to get data for 'Segment'\n"
                                       "Failed to get data for 'Blur'\n"
                                       "Failed to get data for 'Rands'\n"
                                       "Failed to get data for 'Circle'"});
    const std::vector<int32_t> expected = {10, 100, 1, 10, 5, 7, 0, 1};
    EXPECT_EQ(Integers(settings), expected);
    EXPECT_EQ(StoredIntegers(), expected);

    const RegistrySnapshot completed = Stamp();
    // Both modes must now read quietly, so the completion does not depend on the mode that made
    // it.
    for (SettingsMode mode : {SettingsMode::FullScreen, SettingsMode::SettingsForm}) {
        Settings again;
        EXPECT_TRUE(LoadSettings(again, mode).empty());
        EXPECT_EQ(Integers(again), expected);
    }
    ExpectUntouched(completed);
}

TEST_F(SettingsStore, RandomChoiceDrawsPatternThenSegmentNeverTwelve) {
    // Index 0 to 12 covers every value the fields could take here, so a draw of 0 or 12 would be
    // counted and caught below.
    std::vector<int> seenVennora(13, 0);
    std::vector<int> seenSegment(13, 0);
    for (uint32_t seed = 0; seed < 20000; ++seed) {
        // Multiplying by a fixed factor, with unsigned wrap-around, starts consecutive cases from
        // seeds far apart.
        const uint32_t spread = seed * 214013u;
        Settings settings;
        settings.Rands = 1;
        settings.Vennora = 12;
        settings.Segment = 12;
        // Both fields start at 12, so any value from 1 to 11 proves the field was redrawn.
        RandomGenerator generator{spread};
        ApplyRandomChoice(settings, generator);
        RandomGenerator reference{spread};
        // The reference generator, drawn the same way, shows the order: pattern first, then
        // segment, each taken from Random(…, 11) plus one.
        ASSERT_EQ(settings.Vennora, Random(reference, 11) + 1) << spread;
        ASSERT_EQ(settings.Segment, Random(reference, 11) + 1) << spread;
        // Equal seeds afterwards mean exactly these two draws were made and no more.
        ASSERT_EQ(generator.Seed, reference.Seed);
        ++seenVennora[settings.Vennora];
        ++seenSegment[settings.Segment];
    }
    // Over 20000 seeds, each value from 1 to 11 must occur at least once, and 0 and 12 never.
    for (int value = 1; value <= 11; ++value) {
        EXPECT_GT(seenVennora[value], 0) << value;
        EXPECT_GT(seenSegment[value], 0) << value;
    }
    EXPECT_EQ(seenVennora[0] + seenVennora[12], 0);
    EXPECT_EQ(seenSegment[0] + seenSegment[12], 0);
}

TEST_F(SettingsStore, RandomChoiceOffDrawsNothing) {
    // Only Rands equal to 1 turns the choice on; 0, 2 and -1 all leave the fields and the seed
    // alone.
    for (int32_t rands : {0, 2, -1}) {
        Settings settings;
        settings.Rands = rands;
        settings.Vennora = 12;
        settings.Segment = 12;
        RandomGenerator generator{777u};
        ApplyRandomChoice(settings, generator);
        EXPECT_EQ(settings.Vennora, 12);
        EXPECT_EQ(settings.Segment, 12);
        // An unchanged seed shows that nothing was drawn.
        EXPECT_EQ(generator.Seed, 777u);
    }
}

TEST_F(SettingsStore, SaveWritesTheIntegersButNeverThePath) {
    Settings settings;
    settings.Speed = 100;
    settings.Bright = 6;
    settings.Vennora = 12;
    settings.Size = 1;
    settings.Segment = 12;
    settings.Blur = 10;
    settings.Rands = 1;
    settings.Circle = 0;
    settings.WallpaperPath = "/not/saved";
    // A first save to an empty store writes all eight integers and no path.
    SaveSettings(settings);
    EXPECT_EQ(StoredIntegers(), Integers(settings));
    EXPECT_EQ(StoredPath(), std::nullopt);

    PutText("Path_Wall", "/stored");
    // A value stored as text under an integer name is overwritten with a dword by the next save.
    PutText("Speed", "replaced whatever its type");
    settings.Speed = 0;
    SaveSettings(settings);
    EXPECT_EQ(StoredIntegers(), Integers(settings));
    // The stored path survives the save untouched.
    EXPECT_EQ(StoredPath(), "/stored");
}

TEST_F(SettingsStore, SaveWithoutAWritableRegistryIsSilent) {
    // Saves to an unwritable key must neither throw nor change the store.
    sandbox.MakeKeyUnopenable();
    const RegistrySnapshot before = Stamp();
    EXPECT_NO_THROW(SaveSettings(Settings{}));
    Settings settings;
    EXPECT_NO_THROW(SaveWallpaperPath(settings, "/elsewhere"));
    // The path in memory is updated even when it cannot be stored.
    EXPECT_EQ(settings.WallpaperPath, "/elsewhere");
    ExpectUntouched(before);
}

TEST_F(SettingsStore, WallpaperPathInTheSameDirectoryWritesNothing) {
    PutAll({10, 1, 1, 1, 1, 1, 0, 0}, "/pics");
    const RegistrySnapshot before = Stamp();
    Settings settings;
    settings.WallpaperPath = "/pics";
    // The same directory as the one in memory stores nothing, not even when the stored path is
    // equal.
    SaveWallpaperPath(settings, "/pics");
    ExpectUntouched(before);
    EXPECT_EQ(settings.WallpaperPath, "/pics");

    ClearRegistry();
    // With no key at all, an unchanged directory still creates none.
    SaveWallpaperPath(settings, "/pics");
    EXPECT_FALSE(Stamp().Exists);
}

TEST_F(SettingsStore, WallpaperPathInAnotherDirectoryIsStored) {
    Settings settings;
    settings.WallpaperPath = "/pics";
    // The comparison is case-sensitive: "/Pics" counts as another directory and is stored, and so
    // is the return to "/pics".
    for (const std::string directory : {"/Pics", "/other/place", "/pics"}) {
        SaveWallpaperPath(settings, directory);
        EXPECT_EQ(settings.WallpaperPath, directory);
        EXPECT_EQ(StoredPath(), directory);
    }
    // Storing only the path adds no integer value to the key.
    EXPECT_EQ(Stored("Speed"), std::nullopt);
}

TEST_F(SettingsStore, LoadWallpaperPathFallsBackToTheDefaultDirectory) {
    Settings settings;
    settings.WallpaperPath = "/in/memory";
    // With no key, the path in memory is kept.
    LoadWallpaperPath(settings);  // no key: memory stays
    EXPECT_EQ(settings.WallpaperPath, "/in/memory");
    EXPECT_FALSE(Stamp().Exists);  // and nothing is created

    // Once the key exists, a missing "Path_Wall" gives the default directory.
    PutDword("Speed", 10);  // key present, no "Path_Wall"
    LoadWallpaperPath(settings);
    EXPECT_EQ(settings.WallpaperPath, DefaultWallpaperDirectory());

    PutText("Path_Wall", "/stored");
    LoadWallpaperPath(settings);
    EXPECT_EQ(settings.WallpaperPath, "/stored");

    // An empty stored path also gives the default directory.
    PutText("Path_Wall", "");
    LoadWallpaperPath(settings);
    EXPECT_EQ(settings.WallpaperPath, DefaultWallpaperDirectory());

    PutDword("Path_Wall", 1);
    settings.WallpaperPath = "/in/memory";
    std::string message;
    // The wrong type throws, and the default directory is put in memory before the exception
    // leaves.
    try {
        LoadWallpaperPath(settings);
    } catch (const std::runtime_error& error) {
        message = error.what();
    }
    EXPECT_EQ(message, "Invalid data type for 'Path_Wall'");
    EXPECT_EQ(settings.WallpaperPath, DefaultWallpaperDirectory());
}

#ifdef _WIN32

// The first-run folder is one a standard user can write: the Pictures known folder, asked here
// through the wide call, not the Windows folder.
TEST_F(SettingsStore, DefaultDirectoryIsThePicturesFolder) {
    wchar_t* known = nullptr;
    // The known-folder call allocates the wide path, which is freed with CoTaskMemFree once it has
    // been converted.
    ASSERT_TRUE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &known)));
    char pictures[MAX_PATH] = {};
    // The conversion uses the ANSI code page, so the narrow result can be compared directly with
    // the string DefaultWallpaperDirectory returns.
    WideCharToMultiByte(CP_ACP, 0, known, -1, pictures, MAX_PATH, nullptr, nullptr);
    CoTaskMemFree(known);
    ASSERT_TRUE(std::filesystem::is_directory(pictures)) << pictures;
    EXPECT_EQ(DefaultWallpaperDirectory(), pictures);
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    // The comparison ignores case, since Windows paths do.
    EXPECT_STRCASENE(DefaultWallpaperDirectory().c_str(), windows);
}

#else

// ---- The registry file only: writes it refuses, a read-only file, the pictures folder ----

namespace fs = std::filesystem;

/// A REG_DWORD as the registry holds it.
StoredValue Dword(uint32_t value) {
    // The same byte layout as PutDword, shaped as Stored's pair so that whole values compare with
    // EXPECT_EQ.
    return {REG_DWORD, {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)}};
}

/// Refuses, for the current process and until destroyed, every write that would make a file
/// larger than `bytes`: the registry's rewrite then fails, even for root, while a rewrite that
/// keeps the size succeeds.
class FileSizeLimit {
  public:
    // SIGXFSZ is ignored, so a write past the limit fails with an error instead of ending the
    // process; only the soft limit is lowered.
    explicit FileSizeLimit(rlim_t bytes) {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        // The limit is restored before the signal handler, so no write made under the limit can
        // meet the default action of SIGXFSZ.
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

TEST_F(SettingsStore, RefusedWriteStopsTheSaveAndThrows) {
    // "Blur" is missing, so storing it is the first write that makes the file grow.
    PutAll({1, 2, 3, 4, 5, 6, 1, 0}, "/pics", "Blur");
    // The dword write rewrites the file, and its size after this is the limit applied below.
    PutDword("Speed", 1);  // the file in the registry's own layout, whose size the limit takes
    Settings settings;
    settings.Speed = 91;
    settings.Bright = 92;
    settings.Vennora = 93;
    settings.Size = 94;
    settings.Segment = 95;
    settings.Blur = 96;
    settings.Rands = 0;
    settings.Circle = 1;
    std::string message;
    {
        // The limit is the file's current size, so only a write that adds a value fails.
        const FileSizeLimit limit(Stamp().Content.size());
        try {
            SaveSettings(settings);
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
    }
    EXPECT_EQ(message, "Failed to set data for 'Blur'");
    // The five values before Blur replace dwords of the same size and pass under the limit; the
    // save stops at Blur, leaving Rands and Circle as PutAll stored them, 1 and 0, not the
    // record's 0 and 1.
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(Stored(IntegerNames[i].c_str()), Dword(91 + i)) << IntegerNames[i];
    }
    EXPECT_EQ(Stored("Blur"), std::nullopt);
    EXPECT_EQ(Stored("Rands"), Dword(1));
    EXPECT_EQ(Stored("Circle"), Dword(0));
}

struct RefusedLoadWriteCase {
    const char* Name;
    std::vector<int32_t> Stored;
    std::optional<std::string> Path;
    const char* Missing;  // the value the load writes first, which makes the file grow
    std::string Message;
    std::vector<int32_t> Read;
    std::vector<std::optional<int32_t>> StoredAfter;  // nothing: still missing
};

// A first run, or the completion of a key, stops at a refused write, which joins the one
// message; the values read stand in memory.
TEST_F(SettingsStore, RefusedWriteWhileLoadingIsReportedInTheSameMessage) {
    // In the first run, Speed to Size replace zeros of the same size and succeed, then the missing
    // Segment both fails to read and fails to be written, so the stop leaves Blur, Rands and
    // Circle at their stored zeros. In the repair case, only the missing Blur is written, so it is
    // the one write refused.
    const RefusedLoadWriteCase cases[] = {
        {"first run",
         {0, 0, 0, 0, 0, 0, 0, 0},
         std::nullopt,
         "Segment",
         "Failed to get data for 'Segment'\nFailed to set data for 'Segment'",
         {10, 100, 1, 10, 5, 7, 0, 1},
         {10, 100, 1, 10, std::nullopt, 0, 0, 0}},
        {"repair",
         {55, 4, 12, 17, 3, 2, 1, 0},
         "/srv/walls",
         "Blur",
         "Failed to get data for 'Blur'\nFailed to set data for 'Blur'",
         {55, 4, 12, 17, 3, 7, 1, 0},
         {55, 4, 12, 17, 3, std::nullopt, 1, 0}},
    };
    for (const RefusedLoadWriteCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearRegistry();
        PutAll(c.Stored, c.Path, c.Missing);
        // The file in the registry's own layout, whose size the limit takes.
        PutDword("Speed", c.Stored[0]);
        std::vector<std::string> messages;
        Settings settings;
        {
            // The limit lasts only for this block, so the checks below run with the normal file
            // size limit.
            const FileSizeLimit limit(Stamp().Content.size());
            messages = LoadSettings(settings, SettingsMode::FullScreen);
        }
        EXPECT_EQ(messages, std::vector<std::string>{c.Message});
        EXPECT_EQ(Integers(settings), c.Read);
        for (size_t i = 0; i < IntegerNames.size(); ++i) {
            const std::optional<StoredValue> expected =
                c.StoredAfter[i] ? std::optional(Dword(*c.StoredAfter[i])) : std::nullopt;
            EXPECT_EQ(Stored(IntegerNames[i].c_str()), expected) << IntegerNames[i];
        }
        // Neither case writes the path: the first run had none stored, and the repair keeps
        // "/srv/walls".
        EXPECT_EQ(StoredPath(), c.Path);
    }
}

// A registry the user made read-only is read but never written: reading errors are still
// shown, the repair and every other write are skipped silently, as for a key that cannot be
// opened for writing.
TEST_F(SettingsStore, ReadOnlyRegistryIsReadButNeverWritten) {
    PutAll({55, 4, 12, 17, 3, 2, 1, 0}, "/srv/walls", "Blur");
    // The registry file is made read-only, as a user could do, after the values have been stored.
    ASSERT_EQ(chmod(RegistryFilePath(), 0444), 0);
    const RegistrySnapshot before = Stamp();
    Settings settings;
    EXPECT_EQ(LoadSettings(settings, SettingsMode::FullScreen),
              std::vector<std::string>{"Failed to get data for 'Blur'"});
    // Blur takes its default, 7, in memory only.
    EXPECT_EQ(Integers(settings), (std::vector<int32_t>{55, 4, 12, 17, 3, 7, 1, 0}));
    EXPECT_NO_THROW(SaveSettings(settings));
    EXPECT_NO_THROW(SaveWallpaperPath(settings, "/elsewhere"));
    EXPECT_EQ(settings.WallpaperPath, "/elsewhere");
    ExpectUntouched(before);

    ClearRegistry();
    PutAll({0, 0, 0, 0, 0, 0, 0, 0});
    // Made read-only again, since ClearRegistry and PutAll rebuilt the file.
    ASSERT_EQ(chmod(RegistryFilePath(), 0444), 0);
    const RegistrySnapshot firstRun = Stamp();
    Settings defaults;
    // A first run on a read-only file reports nothing and keeps the defaults in memory only.
    EXPECT_TRUE(LoadSettings(defaults, SettingsMode::FullScreen).empty());
    EXPECT_EQ(Integers(defaults), (std::vector<int32_t>{10, 100, 1, 10, 5, 7, 0, 1}));
    ExpectUntouched(firstRun);
}

TEST_F(SettingsStore, RefusedWallpaperPathWriteThrows) {
    // A key already exists, so the path write is the one that would make the file grow.
    PutDword("Speed", 10);
    Settings settings;
    settings.WallpaperPath = "/pics";
    std::string message;
    {
        const FileSizeLimit limit(Stamp().Content.size());
        try {
            SaveWallpaperPath(settings, "/elsewhere");
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
    }
    EXPECT_EQ(message, "Failed to set data for 'Path_Wall'");
    // After the refused write, "Path_Wall" is still missing.
    EXPECT_EQ(StoredPath(), std::nullopt);
}

TEST_F(SettingsStore, DefaultDirectoryIsThePicturesFolderWhenItExists) {
    const fs::path homeDir = sandbox.Root() / "home";
    const fs::path pictures = homeDir / "Bilder";
    // The user-dirs file in the sandbox's config folder names the pictures folder relative to the
    // sandbox home.
    std::ofstream(sandbox.Root() / "config" / "user-dirs.dirs")
        << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    // While the named folder does not exist, the home directory is given instead.
    EXPECT_EQ(DefaultWallpaperDirectory(), homeDir.string());  // named but missing
    fs::create_directories(pictures);
    EXPECT_EQ(DefaultWallpaperDirectory(), pictures.string());
    {
        // Inside this block PATH holds only the config folder, and the same setup gives the home
        // directory again although the pictures folder now exists, so that folder is found only
        // through a program on PATH.
        const ScopedEnv noTools("PATH", (sandbox.Root() / "config").string());
        EXPECT_EQ(DefaultWallpaperDirectory(), homeDir.string());
    }
}

#endif

}  // namespace

// The render command's arguments, file formats and default size, and its exit codes for bad
// input: one line on stderr, 2 for usage errors, 1 for failures, and no file left behind.
#include "app/render_command.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_state.h"
#include "settings/settings.h"

namespace {

namespace fs = std::filesystem;

// Builds the argument array as main receives it: the program name first, the given arguments, then
// a terminating null. For {"--render", "a.png"} it holds four entries, and callers pass argc as 3
// so the null is not counted.
std::vector<const char*> Argv(const std::vector<const char*>& arguments) {
    std::vector<const char*> argv{"vennora"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(nullptr);
    return argv;
}

std::optional<RenderRequest> Parse(const std::vector<const char*>& arguments,
                                   std::string& problem) {
    const std::vector<const char*> argv = Argv(arguments);
    // The count is size minus one so the trailing null never counts as an argument.
    return ParseRenderRequest(static_cast<int>(argv.size() - 1), argv.data(), problem);
}

TEST(RenderRequest, ReadsEveryOption) {
    std::string problem;
    // The options come in mixed order with --render not first, and the seed is the top of its
    // range, so order and the upper bound are both checked.
    const auto request =
        Parse({"--width", "3840", "--render", "out.png", "--height", "2160", "--pattern", "12",
               "--size", "17", "--segment", "1", "--no-circle", "--random", "--seed", "86399999"},
              problem);
    ASSERT_TRUE(request) << problem;
    EXPECT_EQ(request->File, "out.png");
    EXPECT_EQ(request->Width, 3840);
    EXPECT_EQ(request->Height, 2160);
    EXPECT_EQ(request->Seed, 86399999u);
    EXPECT_EQ(request->Overrides.Pattern, 12);
    EXPECT_EQ(request->Overrides.Size, 17);
    EXPECT_EQ(request->Overrides.Segment, 1);
    EXPECT_EQ(request->Overrides.Circle, false);
    EXPECT_TRUE(request->Overrides.Random);
    // No option sets Speed, so it stays unset even though the overrides can hold it.
    EXPECT_FALSE(request->Overrides.Speed);

    const auto plain = Parse({"--render", "x.bmp", "--circle"}, problem);
    ASSERT_TRUE(plain);
    // An option that is not given stays empty: each of these tests false when the command line
    // leaves it out.
    EXPECT_FALSE(plain->Width || plain->Height || plain->Seed || plain->Overrides.Pattern);
    // --circle and --no-circle both set Circle, to true and false respectively, so "given false"
    // is told apart from "not given".
    EXPECT_EQ(plain->Overrides.Circle, true);
    EXPECT_FALSE(plain->Overrides.Random);
}

TEST(RenderRequest, RefusesBadInputWithOneLineSayingWhy) {
    // Each case pairs a command line with the exact one-line message expected in `problem`.
    const struct {
        std::vector<const char*> Arguments;
        const char* Problem;
    } cases[] = {
        {{"--render"}, "--render needs a FILE"},
        {{"--render", ""}, "--render needs a FILE"},
        {{"--width", "100"}, "--render needs a FILE"},
        {{"--render", "a.jpg"}, "the file name must end in .png or .bmp: 'a.jpg'"},
        {{"--render", "png"}, "the file name must end in .png or .bmp: 'png'"},
        {{"--render", "a.png", "--width"}, "--width needs a whole number from 1 to 8192"},
        {{"--render", "a.png", "--width", "0"},
         "--width takes a whole number from 1 to 8192, not '0'"},
        {{"--render", "a.png", "--height", "8193"},
         "--height takes a whole number from 1 to 8192, not '8193'"},
        {{"--render", "a.png", "--height", "12px"},
         "--height takes a whole number from 1 to 8192, not '12px'"},
        {{"--render", "a.png", "--pattern", "13"},
         "--pattern takes a whole number from 1 to 12, not '13'"},
        {{"--render", "a.png", "--size", "0"}, "--size takes a whole number from 1 to 17, not '0'"},
        {{"--render", "a.png", "--segment", "-1"},
         "--segment takes a whole number from 1 to 12, not '-1'"},
        {{"--render", "a.png", "--segment", ""},
         "--segment takes a whole number from 1 to 12, not ''"},
        {{"--render", "a.png", "--seed", "86400000"},
         "--seed takes a whole number from 0 to 86399999, not '86400000'"},
        {{"--render", "a.png", "--seed", "99999999999999999999"},
         "--seed takes a whole number from 0 to 86399999, not '99999999999999999999'"},
        {{"--render", "a.png", "--speed", "5"}, "unknown option for --render: '--speed'"},
        {{"--render", "a.png", "--root"}, "unknown option for --render: '--root'"},
        {{"--render", "a.png", "extra"}, "unknown option for --render: 'extra'"},
    };
    // A fresh `problem` per case, so one case's message cannot leak into the next check. The
    // expected text is streamed into the first check to name the failing case.
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_FALSE(Parse(c.Arguments, problem)) << c.Problem;
        EXPECT_EQ(problem, c.Problem);
    }
}

TEST(RenderRequest, FileFormatFollowsTheEndingInAnyCase) {
    // Only the last ending counts, compared without regard to case. ".bmp" alone is enough, while
    // "bmp" without its dot and "a.png.txt" give no format.
    EXPECT_EQ(StillFormatOf("a.png"), StillFormat::Png);
    EXPECT_EQ(StillFormatOf("/x/y/A.PnG"), StillFormat::Png);
    EXPECT_EQ(StillFormatOf(".bmp"), StillFormat::Bmp);
    EXPECT_EQ(StillFormatOf("wall.BMP"), StillFormat::Bmp);
    EXPECT_FALSE(StillFormatOf("a.png.txt"));
    EXPECT_FALSE(StillFormatOf("bmp"));
}

TEST(RenderRequest, IsRecognisedAnywhereOnTheLine) {
    // argc counts the program name, so two arguments give 3. "--render" is found at any position,
    // but only as a whole argument: "--render=a.png" does not match.
    EXPECT_TRUE(IsRenderCommand(3, Argv({"--render", "a.png"}).data()));
    EXPECT_TRUE(IsRenderCommand(4, Argv({"--width", "9", "--render"}).data()));
    EXPECT_FALSE(IsRenderCommand(2, Argv({"/s"}).data()));
    EXPECT_FALSE(IsRenderCommand(2, Argv({"--render=a.png"}).data()));
}

// The settings form's sizes; below 1 the screen's size, which without a display is taken as
// the largest the form offers.
TEST(RenderDefaults, SizeFollowsTheStoredWallpaperSize) {
    // Bright 1 to 6 pick the form's sizes in order. 7 and 100 clamp to the largest, and 0 and -3
    // take the screen size.
    const struct {
        int32_t Bright, Width, Height;
    } cases[] = {{1, 640, 480},   {2, 800, 600},   {3, 1024, 768},  {4, 1152, 864},
                 {5, 1280, 1024}, {6, 1600, 1200}, {7, 1600, 1200}, {100, 1600, 1200},
                 {0, 1600, 1200}, {-3, 1600, 1200}};
    for (const auto& c : cases) {
        // Both outputs start at zero, so the checks show that DefaultStillSize writes each of
        // them.
        int32_t width = 0;
        int32_t height = 0;
        DefaultStillSize(c.Bright, width, height);
        EXPECT_EQ(width, c.Width) << c.Bright;
        EXPECT_EQ(height, c.Height) << c.Bright;
    }
}

// The form's draws in its order (random choice, then three phases) and its sliders' rule.
TEST(RenderDefaults, StartDrawsAsTheSettingsFormDoes) {
    EngineState engine;
    // Several of these values lie outside the form's slider ranges, so the clamping rules below
    // are exercised.
    engine.Settings = {0, 100, 20, -4, 30, 15, 1, 1, {}};
    StartAsTheSettingsForm(engine, 1000);
    // A second generator with the same seed replays the draws in the same order: pattern, then
    // segment, then one draw per phase.
    RandomGenerator generator{1000};
    const int32_t pattern = Random(generator, 11) + 1;
    const int32_t segment = Random(generator, 11) + 1;
    EXPECT_EQ(engine.Settings.Vennora, pattern);
    EXPECT_EQ(engine.Settings.Segment, segment);
    for (float phase : engine.PhaseState.Phase) {
        // The expected phase is computed as the form computes it, dividing in long double and
        // narrowing to float, so exact equality holds.
        EXPECT_EQ(phase, static_cast<float>(Random(generator, 628) / 100.0L));
    }
    EXPECT_EQ(engine.Settings.Bright, 6) << "above the slider: its top";
    EXPECT_EQ(engine.Settings.Size, -4) << "below the slider: kept";
    // Blur is expected to come out as 10, whatever the stored value was.
    EXPECT_EQ(engine.Settings.Blur, 10);
}

/// A private settings folder and working directory, and the command run in this process.
class RenderRun : public testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so `pattern` afterwards holds the folder's real name.
        // The assertion ends SetUp if no folder could be made.
        char pattern[] = "/tmp/vennora-render-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        // Both variables point into the private folder, so any settings the command wrote would
        // land under `root`, where Files can see them.
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("HOME", root.c_str(), 1);
    }
    void TearDown() override {
        std::error_code ignored;
        // The error_code overload keeps cleanup from throwing when the folder is already gone.
        fs::remove_all(root, ignored);
    }
    int Run(const std::vector<const char*>& arguments) {
        const std::vector<const char*> argv = Argv(arguments);
        // Runs the whole command in-process and returns its exit code. argc excludes the trailing
        // null, as in Parse.
        return RunRenderCommand(static_cast<int>(argv.size() - 1), argv.data());
    }
    /// Files in `folder`, hidden ones included.
    static std::vector<std::string> Files(const fs::path& folder) {
        // directory_iterator does not recurse, so only the top level of `folder` is listed.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    fs::path root;
};

TEST_F(RenderRun, ExitCodesLeaveNoFileAndNoSettingsBehind) {
    const std::string good = (root / "still.bmp").string();
    testing::internal::CaptureStderr();
    // The first two calls are usage errors, exit 2: pattern 0 is out of range and .gif is not an
    // accepted ending. The next two are failures, exit 1: the parent folder does not exist.
    EXPECT_EQ(Run({"--render", good.c_str(), "--pattern", "0"}), 2);
    EXPECT_EQ(Run({"--render", (root / "still.gif").c_str()}), 2);
    EXPECT_EQ(Run({"--render", (root / "missing" / "still.png").c_str()}), 1);
    EXPECT_EQ(Run({"--render", (root / "still.bmp" / "x.png").c_str(), "--width", "8"}), 1);
    const std::string errors = testing::internal::GetCapturedStderr();
    // Four bad runs must give exactly four lines on stderr, one each.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 4) << errors;
    // Empty means no partial image and no config folder was created under the redirected settings
    // home.
    EXPECT_TRUE(Files(root).empty());

    EXPECT_EQ(Run({"--render", good.c_str(), "--width", "64", "--height", "48"}), 0);
    EXPECT_EQ(Files(root), std::vector<std::string>{"still.bmp"}) << "no settings written";
    // A 64×48 24-bit bitmap has 192-byte rows (64 × 3, already a multiple of 4). With the 54-byte
    // header that gives 54 + 9216 = 9270 bytes.
    EXPECT_EQ(fs::file_size(good), 54u + 192u * 48u);
}

// A file that cannot be replaced (here a folder of that name) fails after the render: exit 1,
// the folder as it was, and no temporary file left beside it.
TEST_F(RenderRun, FailedWriteLeavesNothingBehind) {
    // A non-empty folder under the target name, so the write cannot replace it.
    fs::create_directory(root / "taken.png");
    fs::create_directory(root / "taken.png" / "inside");
    testing::internal::CaptureStderr();
    EXPECT_EQ(Run({"--render", (root / "taken.png").c_str(), "--width", "16", "--height", "12"}),
              1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Cannot create file"), std::string::npos);
    // Only the folder remains, so nothing written during the failed save was left in `root`.
    EXPECT_EQ(Files(root), std::vector<std::string>{"taken.png"});
    EXPECT_TRUE(fs::is_directory(root / "taken.png" / "inside"));
}

}  // namespace

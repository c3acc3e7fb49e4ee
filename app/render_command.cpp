// The render command: its arguments, the settings form's start as far as a still depends on
// it, the still, progress on a terminal, and the file.
#include "app/render_command.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "config_ui/unit2.h"
#include "engine/animation.h"
#include "engine/engine_state.h"
#include "engine/frame_image.h"
#include "engine/random.h"
#include "engine/render_progress.h"
#include "engine/wallpaper.h"
#include "platform/atomic_file.h"
#include "platform/clock.h"
#include "platform/native_path.h"
#include "present/png_file.h"
#include "settings/settings.h"

namespace {

// These exit codes are the ones RunRenderCommand documents: 1 for a failure, 2 for a usage error.
constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

/// A clock reading in milliseconds since midnight is below this.
constexpr int64_t MillisecondsPerDay = 86400000;

// Speed and blur are not offered here, so --speed or --blur after --render is reported as an
// unknown option.
constexpr unsigned RenderSettingsOptions =
    PatternOption | SizeOption | SegmentOption | CircleOption | RandomOption;

/// Reads the value of --width, --height or --seed at argv[i + 1].
bool TakeNumber(int argc, const char* const* argv, int& i, int64_t first, int64_t last,
                int64_t& value, std::string& problem) {
    // The name is copied before `i` is advanced, so the messages name the option and not its
    // value.
    const std::string name = argv[i];
    const std::string range =
        "a whole number from " + std::to_string(first) + " to " + std::to_string(last);
    if (i + 1 >= argc || argv[i + 1] == nullptr) {
        problem = name + " needs " + range;
        return false;
    }
    const char* text = argv[++i];
    const std::optional<int64_t> number = WholeNumberIn(text, first, last);
    if (!number) {
        problem = name + " takes " + range + ", not '" + text + "'";
        return false;
    }
    value = *number;
    return true;
}

/// Progress on standard error when it is a terminal: nothing for the first second, then the
/// rings done, rewritten in place a few times a second; a line end once the still is done.
class TerminalProgress : public RenderProgress {
  public:
    // Whether stderr is a terminal is decided once; when it is redirected, Show never writes.
    TerminalProgress() : shown_(isatty(STDERR_FILENO) == 1), start_(Clock::now()) {}

    void RingsComputed(int32_t done, int32_t total) override {
        computed_ = done;
        rings_ = total;
        Show();
    }

    void RingsPlaced(int32_t segment, int32_t segments, int32_t done, int32_t total) override {
        // Placing has begun, so every ring counts as computed.
        computed_ = rings_;
        // Segments are placed one after the other: count the rings of every segment.
        placed_ = (int64_t{segment} * total + done) / segments;
        rings_ = total;
        Show();
    }

    /// Ends the line the progress was written on, if any.
    void Finish() const {
        if (written_) {
            std::fputc('\n', stderr);
        }
    }

  private:
    using Clock = std::chrono::steady_clock;

    void Show() {
        if (!shown_) {
            return;
        }
        const Clock::time_point now = Clock::now();
        // Nothing is written in the first second, and after that at most once every 200 ms.
        if (now - start_ < std::chrono::seconds(1) ||
            (written_ && now - last_ < std::chrono::milliseconds(200))) {
            return;
        }
        last_ = now;
        // This is set so that Finish ends the line only if something was written.
        written_ = true;
        // The leading carriage return overwrites the previous report on the same line.
        std::fprintf(stderr, "\rvennora: rings computed %d / %d, placed %lld / %d ", computed_,
                     rings_, static_cast<long long>(placed_), rings_);
        std::fflush(stderr);
    }

    bool shown_;
    bool written_ = false;
    Clock::time_point start_;
    Clock::time_point last_;
    int32_t computed_ = 0;
    int64_t placed_ = 0;
    int32_t rings_ = 0;
};

/// The folder the file goes into, when it cannot take a new file: a message, else empty.
std::string FolderProblem(const std::string& file) {
    // A bare file name has no parent, so the current folder is checked.
    std::filesystem::path folder = PathFromNative(file).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    const std::string folderName = NativeFromPath(folder);
    // With the error_code overload, a failed query reads as "no folder" instead of throwing.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return "cannot write " + file + ": there is no folder " + folderName;
    }
    // The folder is checked before rendering, so a long render is not spent on a file that cannot
    // be written.
    if (!FolderAcceptsNewFiles(folderName)) {
        return "cannot write " + file + ": the folder " + folderName + " cannot be written";
    }
    return {};
}

int Fail(const std::string& message, int code) {
    std::fprintf(stderr, "vennora: %s\n", message.c_str());
    return code;
}

}  // namespace

bool IsRenderCommand(int argc, const char* const* argv) {
    // "--render" is found anywhere among the arguments, not only first.
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        if (std::string_view(argv[i]) == "--render") {
            return true;
        }
    }
    return false;
}

std::optional<StillFormat> StillFormatOf(const std::string& file) {
    // A name shorter than four characters cannot carry either ending.
    if (file.size() < 4) {
        return std::nullopt;
    }
    std::string ending = file.substr(file.size() - 4);
    // Passing unsigned char keeps negative char values away from tolower. "STILL.PNG" becomes
    // ".png" here.
    std::transform(ending.begin(), ending.end(), ending.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ending == ".png") {
        return StillFormat::Png;
    }
    if (ending == ".bmp") {
        return StillFormat::Bmp;
    }
    return std::nullopt;
}

std::optional<RenderRequest> ParseRenderRequest(int argc, const char* const* argv,
                                                std::string& problem) {
    RenderRequest request;
    bool fileGiven = false;
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view argument = argv[i];
        int64_t number = 0;
        if (argument == "--render") {
            // An empty file name is refused. The next argument is taken as the file even if it
            // starts with "--".
            if (i + 1 >= argc || argv[i + 1] == nullptr || argv[i + 1][0] == '\0') {
                problem = "--render needs a FILE";
                return std::nullopt;
            }
            // A later --render replaces the file of an earlier one.
            request.File = argv[++i];
            fileGiven = true;
        } else if (argument == "--width" || argument == "--height") {
            // Width and height share the range 1 .. MaxStillWidth.
            if (!TakeNumber(argc, argv, i, 1, MaxStillWidth, number, problem)) {
                return std::nullopt;
            }
            (argument == "--width" ? request.Width : request.Height) = static_cast<int32_t>(number);
        } else if (argument == "--seed") {
            // The seed must be a clock reading within one day: 0 .. 86,399,999.
            if (!TakeNumber(argc, argv, i, 0, MillisecondsPerDay - 1, number, problem)) {
                return std::nullopt;
            }
            request.Seed = static_cast<uint32_t>(number);
        } else {
            // Every other argument must be an offered settings option; unlike a host's command
            // line, anything else is a usage error.
            const OptionTaken taken = TakeSettingsOption(argc, argv, i, RenderSettingsOptions,
                                                         request.Overrides, problem);
            if (taken == OptionTaken::Bad) {
                return std::nullopt;
            }
            if (taken == OptionTaken::NotOne) {
                problem = "unknown option for --render: '" + std::string(argument) + "'";
                return std::nullopt;
            }
        }
    }
    if (!fileGiven) {
        problem = "--render needs a FILE";
        return std::nullopt;
    }
    // The ending is checked after the loop, so only the last --render's file counts.
    if (!StillFormatOf(request.File)) {
        problem = "the file name must end in .png or .bmp: '" + request.File + "'";
        return std::nullopt;
    }
    return request;
}

void DefaultStillSize(int32_t bright, int32_t& width, int32_t& height) {
    // The size starts at the form's limits, and WallpaperSizeFor adjusts it for `bright`.
    width = DialogWallpaperWidthLimit;
    height = DialogWallpaperHeightLimit;
    WallpaperSizeFor(bright, width, height);
}

void StartAsTheSettingsForm(EngineState& engine, uint32_t seed) {
    ::Settings& settings = engine.Settings;
    // The seed is set before ApplyRandomChoice, so the random choice and the later draws all
    // follow from it.
    engine.Rng.Seed = seed;
    ApplyRandomChoice(settings, engine.Rng);
    // The sliders as the form positions them; of their change handlers only the settings
    // they set matter to a still.
    TrackBarModel trackBars;
    // The handler writes each slider's position back into its setting, so the positioning rule's
    // clamping reaches the settings the still uses.
    PositionTrackBarsFromSettings(trackBars, settings, [&](TrackBarIndex index, int32_t position) {
        TrackBarSetting(settings, index) = position;
    });
    // The start phases run after the sliders, matching the form's order of draws.
    DrawStartPhases(engine);
}

int RunRenderCommand(int argc, const char* const* argv) {
    std::string problem;
    const std::optional<RenderRequest> request = ParseRenderRequest(argc, argv, problem);
    if (!request) {
        // A usage error exits with 2 before the file system or the engine is touched.
        return Fail(problem, ExitUsage);
    }
    problem = FolderProblem(request->File);
    if (!problem.empty()) {
        return Fail(problem, ExitFailure);
    }
    try {
        auto engine = std::make_unique<EngineState>();
        for (const std::string& message :
             ReadSettings(engine->Settings, SettingsMode::SettingsForm)) {
            std::fprintf(stderr, "vennora: %s\n", message.c_str());
        }
        // The overrides come after the stored settings so that they win, and before the form's
        // start so that the random choice and the slider rule see them.
        ApplyOverrides(request->Overrides, engine->Settings);
        StartAsTheSettingsForm(*engine,
                               request->Seed ? *request->Seed : MillisecondsSinceMidnightUtc());
        int32_t width = 0;
        int32_t height = 0;
        // The default size follows Bright; --width and --height each replace only their own
        // dimension.
        DefaultStillSize(engine->Settings.Bright, width, height);
        TDIB image;
        image.SetBitCount(TDIB::BitsPerPixel);
        float aspect = 0.0f;
        TerminalProgress progress;
        RenderWallpaperStill(*engine, image, request->Width.value_or(width),
                             request->Height.value_or(height), aspect, &progress);
        // The progress line is ended before anything else can be printed on stderr.
        progress.Finish();
        // The engine is released before saving, so its memory is free while the file is written.
        engine.reset();
        if (StillFormatOf(request->File) == StillFormat::Png) {
            SaveAsPng(image, request->File);
        } else {
            image.SaveAsBmp(request->File);
        }
    } catch (const std::bad_alloc&) {
        return Fail("not enough memory for the still", ExitFailure);
    } catch (const std::exception& error) {
        return Fail(error.what(), ExitFailure);
    }
    return 0;
}

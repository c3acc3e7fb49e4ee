// `vennora --render` against the settings form: with the same stored settings, size and seed,
// the command's file is byte for byte the still that "Render Wallpaper" saves right after the
// form started, and its PNG holds the same pixels.
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "app/render_command.h"
#include "config_ui/file_lists_qt.h"
#include "config_ui/unit2_qt.h"
#include "config_ui/unit3_qt.h"
#include "engine/frame_image.h"
#include "engine/random.h"
#include "present/png_file.h"
#include "tests/ui/settings_form_fixture.h"

namespace {

/// The seed the generator had `draws` draws before it reached `seed`: each draw multiplies by
/// 134775813 and adds 1, which an odd multiplier lets run backwards.
uint32_t SeedBefore(uint32_t seed, int draws) {
    uint32_t inverse = 134775813u;  // Newton's steps double the correct low bits each time
    for (int i = 0; i < 5; ++i) {
        inverse *= 2u - 134775813u * inverse;
    }
    for (int i = 0; i < draws; ++i) {
        seed = (seed - 1u) * inverse;
    }
    return seed;
}

TEST(SeedBefore, UndoesTheDraws) {
    RandomGenerator generator{123456789u};
    for (int i = 0; i < 5; ++i) {
        Random(generator, 628);
    }
    EXPECT_EQ(SeedBefore(generator.Seed, 5), 123456789u);
}

/// Whether a preview frame has run: the first one draws the phases' drifts.
bool DriftsDrawn(const EngineState& engine) {
    const auto& drift = engine.PhaseState.Drift;
    return std::any_of(std::begin(drift), std::end(drift), [](float d) { return d != 0.0f; });
}

int RunCommand(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "vennora");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    return RunRenderCommand(static_cast<int>(arguments.size()), argv.data());
}

struct StoredCase {
    int32_t Bright, Vennora, Size, Segment, Blur, Rands, Circle;
};

void PrintTo(const StoredCase& c, std::ostream* os) {
    *os << "Bright " << c.Bright << ", Vennora " << c.Vennora << ", Size " << c.Size << ", Segment "
        << c.Segment << ", Rands " << c.Rands << ", Circle " << c.Circle;
}

class RenderCommandAgainstTheForm : public testing::TestWithParam<StoredCase> {};

// The form starts (seeded from the clock), runs preview frames at Speed 0, renders and saves
// through its dialog; the command is given the seed the form's clock gave. Out-of-range stored
// values take the sliders' rule in both; "Random" draws pattern and segment in both.
TEST_P(RenderCommandAgainstTheForm, WritesTheDialogsStillByteForByte) {
    const StoredCase& c = GetParam();
    PrivateHome home;
    SetScreenMetrics(1024, 768, 24);
    StoreSettings(0, c.Bright, c.Vennora, c.Size, c.Segment, c.Blur, c.Rands, c.Circle);
    auto engine = std::make_unique<EngineState>();
    auto form = std::make_unique<TForm2Window>(*engine);
    const uint32_t seed = SeedBefore(engine->Rng.Seed, c.Rands == 1 ? 5 : 3);
    // Preview frames until the first has drawn the drifts; at Speed 0 the phases stay.
    ASSERT_FALSE(DriftsDrawn(*engine)) << "drifts drawn before any preview frame";
    QEventLoop frames;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (DriftsDrawn(*engine)) {
            frames.quit();
        }
    });
    poll.start(5);
    QTimer::singleShot(30000, &frames, &QEventLoop::quit);
    frames.exec();
    ASSERT_TRUE(DriftsDrawn(*engine)) << "no preview frame ran";
    form->Button2->click();
    TOKRightDlgWindow& dialog = *form->findChildren<TOKRightDlgWindow*>().last();
    dialog.Edit->setText("FromTheForm");
    dialog.OKBtn->click();
    const std::string fromForm =
        ReadFile(dialog.DirectoryListBox1->Directory() + "/FromTheForm.bmp");
    ASSERT_GT(fromForm.size(), 54u);

    const std::string file = home.Root() + "/from-the-command.bmp";
    const std::string storedBefore = ReadFile(RegistryFilePath());
    ASSERT_EQ(RunCommand({"--render", file, "--seed", std::to_string(seed)}), 0);
    EXPECT_TRUE(ReadFile(file) == fromForm) << "seed " << seed;
    EXPECT_EQ(ReadFile(RegistryFilePath()), storedBefore) << "nothing written";
}

INSTANTIATE_TEST_SUITE_P(
    StoredSettings, RenderCommandAgainstTheForm,
    testing::Values(StoredCase{1, 2, 10, 5, 7, 0, 1},    // 640 x 480
                    StoredCase{2, 20, 30, 1, 3, 0, 0},   // 800 x 600, pattern 12 and Size 17
                    StoredCase{1, 7, 4, 12, 10, 1, 1},   // random pattern and segment
                    StoredCase{100, 9, 2, 3, 7, 0, 0}),  // Bright 100: 1600 x 1200
    [](const testing::TestParamInfo<StoredCase>& info) {
        return "Case" + std::to_string(info.index);
    });

// The PNG holds the pixels of the BMP: read back with Qt's own decoder.
TEST(RenderCommand, PngHoldsTheBmpsPixels) {
    PrivateHome home;
    StoreSettings(0, 1, 6, 12, 4, 7, 0, 0);
    const std::string bmp = home.Root() + "/still.BMP";
    const std::string png = home.Root() + "/still.Png";
    for (const std::string& file : {bmp, png}) {
        ASSERT_EQ(
            RunCommand({"--render", file, "--seed", "4242", "--width", "331", "--height", "203"}),
            0);
    }
    const QImage fromBmp(QString::fromStdString(bmp), "BMP");
    const QImage fromPng(QString::fromStdString(png), "PNG");
    ASSERT_EQ(fromPng.size(), QSize(331, 203));
    EXPECT_EQ(fromPng.convertToFormat(QImage::Format_RGB32),
              fromBmp.convertToFormat(QImage::Format_RGB32));
}

}  // namespace

// Save dialog rules without a display: creation in the stored folder with the proposed name,
// Save with its name rule and replace question, Cancel and close, the open-dialog count that
// holds the preview, and the counter.
#include "config_ui/unit3.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "tests/form_test_support.h"

namespace {

namespace fs = std::filesystem;

/// The dialog's controls as far as the rules can see them; the folder lists are a folder name.
class FakeDialogView : public TOKRightDlgView {
  public:
    // Counts each show, apart from whether the dialog is visible.
    void ShowDialog() override {
        Visible = true;
        ++ShowCount;
    }
    void HideDialog() override { Visible = false; }
    std::string EditText() override { return Edit; }
    void SetEditText(const std::string& text) override { Edit = text; }
    std::string Directory() override { return Folder; }
    // Enters only existing directories and throws with the path in the message otherwise. The
    // canonical path is kept so it compares equal to the canonical paths the tests build.
    void ChangeDirectory(const std::string& path) override {
        if (!fs::is_directory(path)) {
            throw std::runtime_error("Cannot change to " + path);
        }
        Folder = fs::canonical(path).string();
    }
    // Records each question and returns the answer set beforehand, so a test can answer no and
    // then yes.
    bool AskYesNo(const std::string& question) override {
        Questions.push_back(question);
        return Answer;
    }
    void ShowError(const std::exception& error) override { Errors.push_back(error.what()); }

    bool Visible = false;
    int ShowCount = 0;
    // Starts as the mask, which a folder error must leave in place.
    std::string Edit = "*.bmp";
    std::string Folder = "/";
    bool Answer = false;
    std::vector<std::string> Questions;
    std::vector<std::string> Errors;
};

/// What the settings form shares with its dialogs: settings, counter, rebuild flag, the count
/// of open dialogs, the stopped preview timer and a small still.
struct FormSide {
    // A 4x3 still at 24 bits makes 12 bytes per row, a multiple of four, so a saved file is 54
    // header bytes plus 36 pixel bytes. The timer starts off, as the form leaves it when it opens
    // a dialog.
    FormSide() {
        Still.SetBitCount(24);
        Still.SetWidth(4);
        Still.SetHeight(3);
        Timer.SetEnabled(false);
    }
    // The link refers to these members, so a FormSide must outlive every dialog made from it.
    WallpaperSaveLink Link() { return {Settings, Counter, Rebuild, OpenDialogs, Timer, Still}; }

    // Declared first, so the registry and default folder used by the dialogs lie in the private
    // home.
    PrivateHome home;
    ::Settings Settings;
    int32_t Counter = 1;
    int32_t Rebuild = 0;
    int32_t OpenDialogs = 0;
    FakeTimer Timer;
    TDIB Still;
};

/// A dialog opened from `side`.
struct DialogRun {
    // The view is declared before the dialog and is therefore built first; the dialog is given it
    // at construction. FormCreate opens the dialog at once.
    explicit DialogRun(FormSide& side) : dialog(side.Link(), view) { dialog.FormCreate(); }
    FakeDialogView view;
    TOKRightDlg dialog;
};

// Reads back only the stored wallpaper folder, the only part a save writes.
std::string StoredWallpaperPath() {
    Settings stored;
    LoadWallpaperPath(stored);
    return stored.WallpaperPath;
}

TEST(SaveDialogRules, OpensInTheDefaultFolderWithTheFirstFreeName) {
    FormSide side;
    const std::string folder = fs::canonical(DefaultWallpaperDirectory()).string();
    // The temporary stream writes and closes at the end of the statement. Vennora1.bmp then
    // exists, so with counter 1 the proposed name skips to Vennora2.
    std::ofstream(folder + "/Vennora1.bmp") << "earlier run";
    side.Counter = 1;
    DialogRun run(side);
    EXPECT_TRUE(run.view.Visible);
    EXPECT_EQ(run.view.Folder, folder);
    EXPECT_EQ(run.view.Edit, "Vennora2");
    EXPECT_EQ(side.OpenDialogs, 1);
    EXPECT_TRUE(run.dialog.IsOpen());
    EXPECT_TRUE(run.view.Errors.empty());
}

TEST(SaveDialogRules, AFolderThatCannotBeEnteredIsReportedAndTheMaskStays) {
    FormSide side;
    Settings settings;
    // Stores a folder that does not exist, before the dialog is made, so creation tries to enter
    // it.
    SaveWallpaperPath(settings, side.home.Root() + "/gone");
    DialogRun run(side);
    ASSERT_EQ(run.view.Errors.size(), 1u);
    // The error names the missing folder. The dialog still opens, counts itself and keeps the
    // mask.
    EXPECT_NE(run.view.Errors[0].find(side.home.Root() + "/gone"), std::string::npos);
    EXPECT_TRUE(run.view.Visible);
    EXPECT_EQ(run.view.Edit, "*.bmp");
    EXPECT_EQ(side.OpenDialogs, 1);
}

TEST(SaveDialogRules, SaveWritesTheStillStoresANewFolderAndLeaves) {
    FormSide side;
    const std::string folder = side.home.Root() + "/walls";
    fs::create_directory(folder);
    DialogRun run(side);
    // Sets the folder directly, the way browsing there would leave it, without going through
    // ChangeDirectory.
    run.view.Folder = fs::canonical(folder).string();
    run.view.Edit = "garden";
    run.dialog.OKBtnClick();
    EXPECT_TRUE(run.view.Errors.empty());
    // 54 bytes of header plus 3 rows of 12 bytes for the 4x3 still.
    EXPECT_EQ(ReadFile(run.view.Folder + "/garden.bmp").size(), 54u + 12u * 3u);
    EXPECT_EQ(StoredWallpaperPath(), run.view.Folder);
    EXPECT_EQ(side.Settings.WallpaperPath, run.view.Folder);
    EXPECT_FALSE(run.view.Visible);
    EXPECT_FALSE(run.dialog.IsOpen());
    // A completed save advances the counter, requests a rebuild, uncounts the dialog and restarts
    // the preview. A new file asks no question.
    EXPECT_EQ(side.Counter, 2);
    EXPECT_EQ(side.Rebuild, 1);
    EXPECT_EQ(side.OpenDialogs, 0);
    EXPECT_TRUE(side.Timer.Enabled());
    EXPECT_TRUE(run.view.Questions.empty());
}

TEST(SaveDialogRules, ReplacingAsksFirstAndNoWritesNothing) {
    FormSide side;
    DialogRun run(side);
    // The dialog opened in the default folder, so the file goes there.
    const std::string file = run.view.Folder + "/garden.bmp";
    std::ofstream(file) << "keep me";
    const std::string registryBefore = ReadFile(RegistryFilePath());
    run.view.Edit = "garden";
    run.view.Answer = false;
    // Answering no writes neither the file nor the folder, keeps the dialog open and leaves the
    // counter, rebuild and timer as they were.
    run.dialog.OKBtnClick();
    EXPECT_EQ(run.view.Questions,
              std::vector<std::string>{"garden.bmp already exists. Do you want to replace it?"});
    EXPECT_EQ(ReadFile(file), "keep me");
    EXPECT_EQ(ReadFile(RegistryFilePath()), registryBefore);
    EXPECT_TRUE(run.view.Visible);
    EXPECT_EQ(side.Counter, 1);
    EXPECT_EQ(side.Rebuild, 0);
    EXPECT_FALSE(side.Timer.Enabled());

    // Answering yes replaces the file with the still and then leaves, as a normal save does.
    run.view.Answer = true;
    run.dialog.OKBtnClick();
    EXPECT_EQ(ReadFile(file).size(), 54u + 12u * 3u);
    EXPECT_FALSE(run.view.Visible);
    EXPECT_EQ(side.Counter, 2);
    EXPECT_TRUE(side.Timer.Enabled());
}

TEST(SaveDialogRules, NamesThatCannotBeFilesAreRefusedAndTheDialogStays) {
    FormSide side;
    DialogRun run(side);
    // Each typed name gets ".bmp" appended and must fail with one error naming the whole path.
    // Errors is cleared each turn so the errors of different names are checked apart.
    for (const char* typed : {"*.bmp", "garden?", "a<b>", "C:garden", "a|b", "walls\\garden"}) {
        run.view.Errors.clear();
        run.view.Edit = typed;
        run.dialog.OKBtnClick();
        EXPECT_EQ(run.view.Errors, std::vector<std::string>{"Cannot create file " +
                                                            run.view.Folder + "/" + typed + ".bmp"})
            << typed;
        EXPECT_TRUE(run.view.Visible) << typed;
    }
    // After all refusals the shared side is unchanged: counter 1, one open dialog, timer off, no
    // rebuild.
    EXPECT_EQ(side.Counter, 1);
    EXPECT_EQ(side.OpenDialogs, 1);
    EXPECT_FALSE(side.Timer.Enabled());
    EXPECT_EQ(side.Rebuild, 0);
}

// Leave is one way of leaving without saving.
struct LeaveCase {
    const char* Name;
    void (*Leave)(TOKRightDlg&);
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.Name;
}

class LeavingRule : public testing::TestWithParam<LeaveCase> {};

// Leaving without saving restarts the preview and requests a rebuild, but keeps the counter and
// writes no file.
TEST_P(LeavingRule, RestartsThePreviewOnceAndKeepsTheCounter) {
    FormSide side;
    DialogRun run(side);
    GetParam().Leave(run.dialog);
    EXPECT_FALSE(run.view.Visible);
    EXPECT_EQ(side.Rebuild, 1);
    EXPECT_EQ(side.OpenDialogs, 0);
    EXPECT_TRUE(side.Timer.Enabled());
    EXPECT_EQ(side.Counter, 1);
    EXPECT_FALSE(fs::exists(run.view.Folder + "/Vennora1.bmp"));
    // Leaving a dialog already left does not count it again.
    GetParam().Leave(run.dialog);
    EXPECT_EQ(side.OpenDialogs, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Exits, LeavingRule,
    testing::Values(LeaveCase{"Cancel", [](TOKRightDlg& d) { d.CancelBtnClick(); }},
                    LeaveCase{"Close", [](TOKRightDlg& d) { d.FormClose(); }}),
    [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.Name); });

// Two dialogs share one side. The second proposes Vennora1 as well, since the counter is still 1
// when it opens.
TEST(SaveDialogRules, PreviewWaitsUntilTheLastOpenDialogIsLeft) {
    FormSide side;
    DialogRun first(side);
    DialogRun second(side);
    EXPECT_EQ(side.OpenDialogs, 2);
    EXPECT_EQ(second.view.Edit, "Vennora1");
    // Saving in the second advances the counter but leaves the timer off while the first is still
    // open.
    second.dialog.OKBtnClick();
    EXPECT_FALSE(side.Timer.Enabled());
    EXPECT_EQ(side.OpenDialogs, 1);
    // Only leaving the last open dialog restarts the preview.
    first.dialog.CancelBtnClick();
    EXPECT_TRUE(side.Timer.Enabled());
    EXPECT_EQ(side.OpenDialogs, 0);
    EXPECT_EQ(side.Counter, 2);
}

}  // namespace

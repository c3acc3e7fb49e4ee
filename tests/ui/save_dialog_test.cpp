// Wallpaper rendering and the save dialog: the still, the proposed names, Save, Cancel,
// Escape and close, the wallpaper folder, failures, and the file-system list controls.
#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "config_ui/file_lists_qt.h"
#include "config_ui/unit2_qt.h"
#include "config_ui/unit3_qt.h"
#include "engine/frame_image.h"
#include "engine/wallpaper.h"
#include "present/dxtimer_qt.h"
#include "tests/ui/settings_form_fixture.h"

namespace {

namespace fs = std::filesystem;

/// A settings form on a 640 x 480 screen, so that stills are 640 x 480.
struct DialogRun {
    // Screen metrics are set before the engine and form are made, so that the form built next sees
    // a 640 x 480 screen. The still sizes asserted below follow from this: 640 pixels of 3 bytes
    // make rows of 1920 bytes.
    DialogRun() {
        SetScreenMetrics(640, 480, 24);
        engine = std::make_unique<EngineState>();
        form = std::make_unique<TForm2Window>(*engine);
    }

    /// Clicks "Render Wallpaper" and answers the dialog it opened.
    TOKRightDlgWindow& Render() {
        // Each click opens a further dialog as a child of the form, and earlier dialogs stay
        // children even once hidden. The last child found is taken as the one this click opened.
        form->Button2->click();
        return *form->findChildren<TOKRightDlgWindow*>().last();
    }

    // Hidden dialogs are counted too. After one dialog is left and another opened, the form holds
    // 2.
    int DialogCount() const {
        return static_cast<int>(form->findChildren<TOKRightDlgWindow*>().size());
    }

    // Declared first, so it is made before the engine and form and destroyed after both.
    PrivateHome home;
    std::unique_ptr<EngineState> engine;
    std::unique_ptr<TForm2Window> form;
};

// Resolves links and relative parts so that paths compare equal to the folder lists' directories.
// fs::canonical throws if the path does not exist.
std::string Canonical(const std::string& path) {
    return fs::canonical(path).string();
}

// Sends only a key press, with no release, and delivers it at once rather than through the event
// queue.
void PressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

// Reads four bytes as a little-endian number by walking from the highest byte, at offset+3, down
// to the lowest, shifting 8 bits each step. For example, bytes 80 02 00 00 give 0x280 = 640. The
// BMP header holds the file size at offset 2, the width at 18 and the height at 22.
uint32_t Le32(const std::string& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | static_cast<uint8_t>(bytes[offset + static_cast<size_t>(i)]);
    }
    return value;
}

// The item texts in the order the list shows them.
QStringList Items(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) {
        items << list->item(i)->text();
    }
    return items;
}

// An ASSERT here returns only from this helper, not from the calling test. With several exact
// matches the last one is entered. Return in the folder list opens the folder.
void OpenFolder(TDirectoryListBox& list, const QString& name) {
    const QList<QListWidgetItem*> found = list.findItems(name, Qt::MatchExactly);
    ASSERT_FALSE(found.isEmpty()) << name.toStdString();
    list.setCurrentItem(found.last());
    PressKey(&list, Qt::Key_Return);
}

TEST(WallpaperRender, StillStopsThePreviewAndOpensTheDialog) {
    DialogRun run;
    ASSERT_TRUE(run.form->Timer->Enabled());
    TOKRightDlgWindow& dialog = run.Render();
    const TDIB& still = run.form->Form().FrameImage();
    ASSERT_EQ(still.Width(), 640);
    ASSERT_EQ(still.Height(), 480);
    bool figure = false;
    // Each pixel is 3 bytes. The first pixel of every row and all of row 0 must be black, while at
    // least one byte somewhere must be set.
    for (int32_t y = 0; y < still.Height(); ++y) {
        const uint8_t* row = still.RowData(y);
        EXPECT_EQ(row[0] | row[1] | row[2], 0) << "column 0, row " << y;
        for (int32_t x = 0; x < 3 * still.Width(); ++x) {
            EXPECT_TRUE(y > 0 || row[x] == 0) << "row 0, byte " << x;
            figure = figure || row[x] != 0;
        }
    }
    EXPECT_TRUE(figure);
    // Rendering leaves the form's wallpaper aspect set to the ellipse value.
    EXPECT_EQ(run.form->Form().State().WallpaperAspect, EllipseAspect);
    EXPECT_FALSE(run.form->Timer->Enabled());
    // The busy cursor shown while rendering must be gone once the dialog is up.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the wait cursor stays";
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.isModal());
    EXPECT_EQ(dialog.Edit->text().toStdString(), "Vennora1");
    // The dialog opens in the default wallpaper folder and makes it the process's working
    // directory as well.
    EXPECT_EQ(dialog.DirectoryListBox1->Directory(), Canonical(DefaultWallpaperDirectory()));
    EXPECT_EQ(fs::current_path().string(), dialog.DirectoryListBox1->Directory());
}

TEST(SaveDialog, ControlsSitAtTheirPlaces) {
    DialogRun run;
    TOKRightDlgWindow& d = run.Render();
    EXPECT_EQ(d.objectName().toStdString(), "OKRightDlg");
    EXPECT_EQ(d.windowTitle().toStdString(), "Save Wallpaper");
    EXPECT_EQ(d.size(), QSize(415, 262));
    EXPECT_EQ(d.palette().color(QPalette::Window), d.palette().color(QPalette::Button));
    // Rectangles are left, top, width, height.
    const std::pair<QWidget*, QRect> places[] = {
        {d.StaticText1, {8, 8, 48, 23}},       {d.Edit, {64, 9, 241, 21}},
        {d.OKBtn, {332, 9, 75, 25}},           {d.CancelBtn, {332, 38, 75, 25}},
        {d.DriveComboBox1, {8, 48, 145, 19}},  {d.DirectoryListBox1, {8, 72, 145, 153}},
        {d.FileListBox1, {160, 48, 145, 177}},
    };
    for (const auto& [control, rect] : places) {
        EXPECT_EQ(control->geometry(), rect) << control->metaObject()->className();
    }
    EXPECT_EQ(d.StaticText1->text().toStdString(), "Name");
    EXPECT_EQ(d.OKBtn->text().toStdString(), "Save");
    EXPECT_EQ(d.CancelBtn->text().toStdString(), "Cancel");
    EXPECT_TRUE(d.OKBtn->isDefault());
    EXPECT_EQ(d.StaticText1->font().pixelSize(), 16);
    EXPECT_EQ(d.FileListBox1->Mask(), "*.bmp");
    EXPECT_EQ(d.DirectoryListBox1->visualItemRect(d.DirectoryListBox1->item(0)).height(), 16);
    EXPECT_EQ(d.DriveComboBox1->itemText(0).toStdString(), "/");
}

TEST(SaveDialog, SaveWritesTheStillAndAdvancesTheCounter) {
    DialogRun run;
    TOKRightDlgWindow& dialog = run.Render();
    const std::string folder = dialog.DirectoryListBox1->Directory();
    const std::string storedBefore = ReadFile(RegistryFilePath());
    // Cleared so that the check below sees only the request made by the save.
    run.engine->RebuildRequested = 0;
    dialog.OKBtn->click();

    const std::string file = ReadFile(folder + "/Vennora1.bmp");
    // A 54-byte header plus 480 rows of 1920 bytes. 1920 is a multiple of 4, so rows carry no
    // padding.
    ASSERT_EQ(file.size(), 54u + 1920u * 480u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(Le32(file, 2), 54u + 1920u * 480u);
    EXPECT_EQ(Le32(file, 18), 640u);
    EXPECT_EQ(Le32(file, 22), 480u);
    EXPECT_FALSE(dialog.isVisible());
    // The counter starts at 1 and one save moves it to 2.
    EXPECT_EQ(run.form->Form().State().WallpaperCounter, 2);
    EXPECT_EQ(run.engine->RebuildRequested, 1);
    EXPECT_TRUE(run.form->Timer->Enabled());
    // Saved into the folder already stored: nothing written to the settings.
    EXPECT_EQ(ReadFile(RegistryFilePath()), storedBefore);
    // A new dialog proposes its name from the advanced counter.
    EXPECT_EQ(run.Render().Edit->text().toStdString(), "Vennora2");
}

// Lambdas without captures convert to this function pointer.
struct LeaveCase {
    const char* Name;
    void (*Leave)(TOKRightDlgWindow&);
};

void PrintTo(const LeaveCase& c, std::ostream* os) {
    *os << c.Name;
}

class LeavingWithoutSaving : public testing::TestWithParam<LeaveCase> {};

TEST_P(LeavingWithoutSaving, RestartsThePreviewAndKeepsTheCounter) {
    DialogRun run;
    TOKRightDlgWindow& dialog = run.Render();
    run.engine->RebuildRequested = 0;
    // Cancel, Escape and closing must each hide the dialog, request a rebuild and restart the
    // timer, and must neither save nor advance the counter.
    GetParam().Leave(dialog);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(run.engine->RebuildRequested, 1);
    EXPECT_TRUE(run.form->Timer->Enabled());
    EXPECT_EQ(run.form->Form().State().WallpaperCounter, 1);
    EXPECT_FALSE(fs::exists(dialog.DirectoryListBox1->Directory() + "/Vennora1.bmp"));
    // The counter is still 1, so a new dialog proposes Vennora1 again. The dialog just left
    // remains a child, which makes the count 2.
    EXPECT_EQ(run.Render().Edit->text().toStdString(), "Vennora1");
    EXPECT_EQ(run.DialogCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Exits, LeavingWithoutSaving,
    testing::Values(LeaveCase{"Cancel", [](TOKRightDlgWindow& d) { d.CancelBtn->click(); }},
                    LeaveCase{"Escape",
                              [](TOKRightDlgWindow& d) { PressKey(d.Edit, Qt::Key_Escape); }},
                    LeaveCase{"Close", [](TOKRightDlgWindow& d) { d.close(); }}),
    [](const testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.Name); });

TEST(SaveDialog, FileListFillsTheNameAndRereadingResetsTheMask) {
    DialogRun run;
    const std::string folder = Canonical(DefaultWallpaperDirectory());
    fs::create_directory(folder + "/sub");
    // Only the .bmp names of this folder are listed, in either letter case. notes.txt and the file
    // in sub are left out.
    for (const char* name : {"/old.bmp", "/B.BMP", "/notes.txt", "/sub/inner.bmp"}) {
        std::ofstream(folder + name) << "x";
    }
    TOKRightDlgWindow& dialog = run.Render();
    EXPECT_EQ(Items(dialog.FileListBox1), (QStringList{"B.BMP", "old.bmp"}));
    // Selecting a listed file copies its name into the Edit.
    dialog.FileListBox1->item(1)->setSelected(true);
    EXPECT_EQ(dialog.Edit->text().toStdString(), "old.bmp");

    // Entering a folder also changes the working directory and puts the mask back into the Edit in
    // place of the chosen name.
    OpenFolder(*dialog.DirectoryListBox1, "sub");
    EXPECT_EQ(dialog.DirectoryListBox1->Directory(), folder + "/sub");
    EXPECT_EQ(fs::current_path().string(), folder + "/sub");
    EXPECT_EQ(dialog.Edit->text().toStdString(), "*.bmp");
    EXPECT_EQ(Items(dialog.FileListBox1), QStringList{"inner.bmp"});
    EXPECT_TRUE(dialog.isVisible()) << "Enter in the folder list must not save";

    // Returns to the parent folder through the entry carrying its own name.
    OpenFolder(*dialog.DirectoryListBox1, QString::fromStdString(fs::path(folder).filename()));
    dialog.FileListBox1->item(1)->setSelected(true);
    dialog.OKBtn->click();
    // The dialog appends .bmp even to a name that already ends in it, so old.bmp.bmp is written
    // and old.bmp keeps its content.
    EXPECT_TRUE(fs::exists(folder + "/old.bmp.bmp"));
    EXPECT_EQ(ReadFile(folder + "/old.bmp"), "x");
}

TEST(SaveDialog, AnotherFolderIsStoredAndTheNextDialogOpensThere) {
    DialogRun run;
    const std::string folder = Canonical(DefaultWallpaperDirectory());
    fs::create_directory(folder + "/walls");
    TOKRightDlgWindow& first = run.Render();
    OpenFolder(*first.DirectoryListBox1, "walls");
    first.Edit->setText("garden");
    first.OKBtn->click();
    EXPECT_TRUE(fs::exists(folder + "/walls/garden.bmp"));
    Settings stored;
    LoadWallpaperPath(stored);
    EXPECT_EQ(stored.WallpaperPath, folder + "/walls");

    // Moved elsewhere so that the second dialog's folder can come only from the stored path, not
    // from the working directory.
    fs::current_path(run.home.Root());
    TOKRightDlgWindow& second = run.Render();
    EXPECT_EQ(second.DirectoryListBox1->Directory(), folder + "/walls");
    EXPECT_EQ(fs::current_path().string(), folder + "/walls");
    EXPECT_EQ(second.Edit->text().toStdString(), "Vennora2");
}

TEST(SaveDialog, MissingWallpaperFolderIsReportedAndTheDialogStays) {
    DialogRun run;
    Settings settings;
    // A path to a folder that does not exist is stored. The dialog then falls back to the working
    // directory, work.
    SaveWallpaperPath(settings, run.home.Root() + "/gone");
    fs::create_directory(run.home.Root() + "/work");
    fs::current_path(run.home.Root() + "/work");
    // Made before Render so that it is already polling when the error box appears.
    ErrorBoxCatcher errors;
    TOKRightDlgWindow& dialog = run.Render();
    ASSERT_EQ(errors.Messages.size(), 1u);
    EXPECT_NE(errors.Messages[0].find(run.home.Root() + "/gone"), std::string::npos);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.Edit->text().toStdString(), "*.bmp");
    EXPECT_EQ(dialog.DirectoryListBox1->Directory(), Canonical(run.home.Root() + "/work"));
}

// The subfolder missing does not exist, so the file cannot be created.
TEST(SaveDialog, FileThatCannotBeCreatedKeepsTheDialogOpen) {
    DialogRun run;
    TOKRightDlgWindow& dialog = run.Render();
    const std::string folder = dialog.DirectoryListBox1->Directory();
    run.engine->RebuildRequested = 0;
    dialog.Edit->setText("missing/garden");
    {
        ErrorBoxCatcher errors;
        dialog.OKBtn->click();
        ASSERT_EQ(errors.Messages.size(), 1u);
        EXPECT_EQ(errors.Messages[0], "Cannot create file " + folder + "/missing/garden.bmp");
    }
    // A failed save keeps everything as it was: the dialog stays open, the counter stays at 1, the
    // timer stays off, no rebuild is requested and the 640-wide still is kept. The retry below
    // therefore still has a frame to write.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(run.form->Form().State().WallpaperCounter, 1);
    EXPECT_FALSE(run.form->Timer->Enabled());
    EXPECT_EQ(run.engine->RebuildRequested, 0);
    EXPECT_EQ(run.form->Form().FrameImage().Width(), 640);

    dialog.Edit->setText("garden");
    dialog.OKBtn->click();
    EXPECT_TRUE(fs::exists(folder + "/garden.bmp"));
    EXPECT_EQ(run.form->Form().State().WallpaperCounter, 2);
}

/// Answers every message box that opens while it lives with one button (a box without that
/// button is closed) and notes what each box showed.
class BoxAnswerer {
  public:
    // What one message box showed when the answerer found it.
    struct Shown {
        std::string Title;
        std::string Text;
        QMessageBox::Icon Icon;
        QMessageBox::StandardButtons Buttons;
        QMessageBox::StandardButton Default;
    };

    // Every 10 ms each visible top-level message box is recorded and then answered.
    explicit BoxAnswerer(QMessageBox::StandardButton answer) {
        QObject::connect(&poll_, &QTimer::timeout, [this, answer] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(window);
                if (box == nullptr || !box->isVisible()) {
                    continue;
                }
                Boxes.push_back({box->windowTitle().toStdString(), box->text().toStdString(),
                                 box->icon(), box->standardButtons(),
                                 box->standardButton(box->defaultButton())});
                // button() yields null when the box has no such button. The box is then ended with
                // Ok instead.
                if (QAbstractButton* button = box->button(answer)) {
                    button->click();
                } else {
                    box->done(QMessageBox::Ok);
                }
            }
        });
        poll_.start(10);
    }

    std::vector<Shown> Boxes;

  private:
    // Owned by the answerer, so answering stops when the answerer is destroyed.
    QTimer poll_;
};

/// Whether a file holds exactly `text` (a failure does not print a whole bitmap).
bool Holds(const std::string& path, const std::string& text) {
    return ReadFile(path) == text;
}

/// The names in a folder, sorted.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SaveDialog, ProposalSkipsNamesTakenInTheFolder) {
    DialogRun run;
    const std::string folder = Canonical(DefaultWallpaperDirectory());
    std::ofstream(folder + "/Vennora1.bmp") << "earlier run";
    std::ofstream(folder + "/Vennora2.bmp") << "earlier run";
    // Names are compared with their letter case. VENNORA3.BMP does not take Vennora3, which is
    // proposed and saved without any replace question.
    std::ofstream(folder + "/VENNORA3.BMP") << "other letter case";
    TOKRightDlgWindow& first = run.Render();
    EXPECT_EQ(first.Edit->text().toStdString(), "Vennora3");
    {
        BoxAnswerer answers(QMessageBox::No);
        first.OKBtn->click();
        EXPECT_EQ(answers.Boxes.size(), 0u);
    }
    EXPECT_FALSE(first.isVisible());
    EXPECT_EQ(ReadFile(folder + "/Vennora3.bmp").size(), 54u + 1920u * 480u);
    EXPECT_TRUE(Holds(folder + "/Vennora1.bmp", "earlier run"));
    EXPECT_TRUE(Holds(folder + "/Vennora2.bmp", "earlier run"));
    EXPECT_TRUE(Holds(folder + "/VENNORA3.BMP", "other letter case"));
    // The counter counts saves, but the proposal skips names already present. From counter 2,
    // Vennora2.bmp is taken and so is the new Vennora3.bmp, so Vennora4 is proposed.
    EXPECT_EQ(run.form->Form().State().WallpaperCounter, 2) << "the counter counts saves";
    EXPECT_EQ(run.Render().Edit->text().toStdString(), "Vennora4");
}

struct ReplaceCase {
    const char* Name;
    /// Enters the name of an existing file into the dialog's Edit.
    void (*EnterName)(TOKRightDlgWindow&);
    // The file made in walls before the dialog opens, which the entered name must hit.
    const char* ExistingFile;
    /// The name the question shows.
    const char* Shown;
};

void PrintTo(const ReplaceCase& c, std::ostream* os) {
    *os << c.Name;
}

class ReplacingAFile : public testing::TestWithParam<ReplaceCase> {};

TEST_P(ReplacingAFile, AsksFirstAndNoWritesNothing) {
    DialogRun run;
    const std::string home = Canonical(DefaultWallpaperDirectory());
    const std::string folder = home + "/walls";
    fs::create_directory(folder);
    std::ofstream(folder + "/" + GetParam().ExistingFile) << "keep me";
    std::ofstream(folder + "/old.bmp") << "listed";
    TOKRightDlgWindow& dialog = run.Render();
    OpenFolder(*dialog.DirectoryListBox1, "walls");
    GetParam().EnterName(dialog);
    // Read after the folder change, so the check below shows that answering No stores nothing, not
    // even the new folder.
    const std::string registryBefore = ReadFile(RegistryFilePath());
    run.engine->RebuildRequested = 0;
    {
        // Answering No leaves the dialog open with the file, the stored settings, the counter, the
        // timer and the rebuild flag all unchanged.
        BoxAnswerer answers(QMessageBox::No);
        dialog.OKBtn->click();
        ASSERT_EQ(answers.Boxes.size(), 1u);
        const BoxAnswerer::Shown& box = answers.Boxes[0];
        EXPECT_EQ(box.Title, "Save Wallpaper");
        EXPECT_EQ(box.Text,
                  std::string(GetParam().Shown) + " already exists. Do you want to replace it?");
        EXPECT_EQ(box.Icon, QMessageBox::Question);
        EXPECT_EQ(box.Buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(box.Default, QMessageBox::No);
    }
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(Holds(folder + "/" + GetParam().ExistingFile, "keep me"));
    EXPECT_EQ(ReadFile(RegistryFilePath()), registryBefore) << "the folder is not stored either";
    EXPECT_EQ(run.form->Form().State().WallpaperCounter, 1);
    EXPECT_FALSE(run.form->Timer->Enabled());
    EXPECT_EQ(run.engine->RebuildRequested, 0);

    {
        // Answering Yes overwrites the file with the still and completes the save. The folder
        // walls is then stored.
        BoxAnswerer answers(QMessageBox::Yes);
        dialog.OKBtn->click();
        EXPECT_EQ(answers.Boxes.size(), 1u);
    }
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(ReadFile(folder + "/" + GetParam().ExistingFile).size(), 54u + 1920u * 480u);
    // In the picked case the file written is old.bmp.bmp, so old.bmp itself must stay as it was.
    EXPECT_TRUE(Holds(folder + "/old.bmp", "listed"));
    EXPECT_EQ(run.form->Form().State().WallpaperCounter, 2);
    EXPECT_TRUE(run.form->Timer->Enabled());
    Settings stored;
    LoadWallpaperPath(stored);
    EXPECT_EQ(stored.WallpaperPath, folder);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ReplacingAFile,
    testing::Values(ReplaceCase{"Typed", [](TOKRightDlgWindow& d) { d.Edit->setText("garden"); },
                                "garden.bmp", "garden.bmp"},
                    ReplaceCase{
                        "PickedFromTheList",
                        [](TOKRightDlgWindow& d) {
                            d.FileListBox1->findItems("old.bmp", Qt::MatchExactly)[0]->setSelected(
                                true);
                        },
                        "old.bmp.bmp", "old.bmp.bmp"},
                    ReplaceCase{"TypedWithAFolder",
                                [](TOKRightDlgWindow& d) { d.Edit->setText("../walls/garden"); },
                                "garden.bmp", "../walls/garden.bmp"}),
    [](const testing::TestParamInfo<ReplaceCase>& info) { return std::string(info.param.Name); });

TEST(SaveDialog, NamesThatCannotBeFilesAreRefused) {
    DialogRun run;
    const std::string home = Canonical(DefaultWallpaperDirectory());
    fs::create_directory(home + "/walls");
    // A file may carry this literal name on the file system, yet the dialog still refuses the name
    // and must leave that file untouched.
    std::ofstream(home + "/walls/*.bmp.bmp") << "a literal name";
    TOKRightDlgWindow& dialog = run.Render();
    OpenFolder(*dialog.DirectoryListBox1, "walls");
    const std::string folder = home + "/walls";
    ASSERT_EQ(dialog.Edit->text().toStdString(), "*.bmp") << "the mask after a folder change";
    const std::vector<std::string> before = Entries(folder);
    const std::string registryBefore = ReadFile(RegistryFilePath());
    run.engine->RebuildRequested = 0;
    for (const char* typed : {"*.bmp", "garden?", "a<b>", "C:garden", "say \"hi\"", "a|b",
                              "walls\\garden", "tab\there", "../walls/*"}) {
        // *.bmp is already in the Edit after the folder change, so that one is saved without being
        // typed.
        if (std::string(typed) != "*.bmp") {
            dialog.Edit->setText(typed);
        }
        ErrorBoxCatcher errors;
        dialog.OKBtn->click();
        // Each refused name gives exactly one box, naming the folder, the name as typed and .bmp.
        // The dialog stays open.
        EXPECT_EQ(errors.Messages,
                  std::vector<std::string>{"Cannot create file " + folder + "/" + typed + ".bmp"})
            << typed;
        EXPECT_TRUE(dialog.isVisible()) << typed;
    }
    // No file was created or removed in the folder by any of the attempts.
    EXPECT_EQ(Entries(folder), before);
    EXPECT_TRUE(Holds(folder + "/*.bmp.bmp", "a literal name"));
    EXPECT_EQ(ReadFile(RegistryFilePath()), registryBefore);
    EXPECT_EQ(run.form->Form().State().WallpaperCounter, 1);
    EXPECT_FALSE(run.form->Timer->Enabled());
    EXPECT_EQ(run.engine->RebuildRequested, 0);
}

// Two dialogs at once are two windows, each saving its own file.
TEST(SaveDialog, TwoOpenDialogsAreTwoWindows) {
    DialogRun run;
    TOKRightDlgWindow& first = run.Render();
    TOKRightDlgWindow& second = run.Render();
    EXPECT_TRUE(first.isVisible());
    EXPECT_TRUE(second.isVisible());
    // Both dialogs proposed Vennora1 while the counter was 1. The second saves under that name,
    // and the first is renamed before it saves.
    second.OKBtn->click();
    first.Edit->setText("again");
    first.OKBtn->click();
    EXPECT_TRUE(run.form->Timer->Enabled());
    EXPECT_EQ(ReadFile(first.DirectoryListBox1->Directory() + "/again.bmp").size(),
              54u + 1920u * 480u);
    EXPECT_TRUE(fs::exists(second.DirectoryListBox1->Directory() + "/Vennora1.bmp"));
}

TEST(SaveDialog, ChoosingADriveMovesTheFolderList) {
    DialogRun run;
    TOKRightDlgWindow& dialog = run.Render();
    // Item 0 is the root, so choosing it moves the folder list and the working directory to /, and
    // the mask returns to the Edit.
    emit dialog.DriveComboBox1->activated(0);
    EXPECT_EQ(dialog.DirectoryListBox1->Directory(), "/");
    EXPECT_EQ(fs::current_path().string(), "/");
    EXPECT_EQ(dialog.Edit->text().toStdString(), "*.bmp");
}

}  // namespace

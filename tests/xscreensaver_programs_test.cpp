// The saver's entry in XScreenSaver's list of programs: added at the list's end with every other
// line kept, found in any of the list's entry forms, and the user file made from the defaults.
#include "app/xscreensaver_programs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

/// An app-defaults file as XScreenSaver ships it, in small: comments, its own resources (one
/// continued), the resources of its parts, a list of programs and blank lines after it.
const std::string AppDefaults = R"(!
!   XScreenSaver
!
#error Do not run app-defaults files through xrdb!
*mode:			random
*timeout:		0:10:00
*manualCommand: xdg-open man:%s || \
		  xterm -e man %s
*Dialog.headingFont:	sans-serif bold 16
*dialogTheme:		default
! a comment between
*programs:								      \
				maze --root				    \n\
- GL: 				superquadrics --root			    \n\
				attraction --root			    \n


*hacks.antinspect.name:     Ant Inspect
! (whole file) */
)";

/// The user file the defaults above give: XScreenSaver's own resources, the rest left out.
const std::string InitFromDefaults = R"(mode:			random
timeout:		0:10:00
manualCommand: xdg-open man:%s || \
		  xterm -e man %s
dialogTheme:		default
programs:								      \
				maze --root				    \n\
- GL: 				superquadrics --root			    \n\
				attraction --root			    \n\
  "Vennora"  vennora --root \n
)";

/// A user file as xscreensaver-settings writes it, without the saver.
const std::string UserFile = R"(# XScreenSaver Preferences File
timeout:	0:05:00
lock:		True

programs:								      \
				maze --root				    \n\
  GL: 				superquadrics --root			    \n\
-				pyro --root				    \n


pointerHysteresis: 10
)";

const std::string UserFileWithVennora = R"(# XScreenSaver Preferences File
timeout:	0:05:00
lock:		True

programs:								      \
				maze --root				    \n\
  GL: 				superquadrics --root			    \n\
-				pyro --root				    \n\
  "Vennora"  vennora --root \n


pointerHysteresis: 10
)";

TEST(AddVennoraProgram, AddsTheEntryAtTheEndOfTheUsersListKeepingEveryOtherLine) {
    const ProgramsChange change = AddVennoraProgram(UserFile, AppDefaults);
    EXPECT_EQ(change.Outcome, ProgramsOutcome::Added);
    EXPECT_EQ(change.Text, UserFileWithVennora);
}

TEST(AddVennoraProgram, MakesTheUsersFileFromTheDefaultsWhenThereIsNone) {
    const ProgramsChange change = AddVennoraProgram(std::nullopt, AppDefaults);
    EXPECT_EQ(change.Outcome, ProgramsOutcome::Created);
    EXPECT_EQ(change.Text, InitFromDefaults);
}

TEST(AddVennoraProgram, AppendsTheDefaultListToAUserFileWithoutOne) {
    const std::string user = "timeout:\t0:05:00\nlock:\t\tTrue";  // no line end at the end
    const ProgramsChange change = AddVennoraProgram(user, AppDefaults);
    EXPECT_EQ(change.Outcome, ProgramsOutcome::AddedDefaultList);
    EXPECT_EQ(change.Text,
              user + "\n" + InitFromDefaults.substr(InitFromDefaults.find("programs:")));
}

TEST(AddVennoraProgram, ChangesNothingWhenTheListRunsTheSaverInAnyForm) {
    const char* const entries[] = {
        "\"Vennora\"  vennora --root",
        "vennora --root",
        "-  vennora --root --pattern 3",                       // disabled
        "- \"Mine\" vennora",                                  // disabled, own name
        "GL:  /usr/libexec/xscreensaver/vennora --root",       // a visual, a path
        "- default-n:  \"Vennora\"  /usr/bin/vennora --root",  // all of it
        "\t\"Vennora\"\tvennora\t--root",                      // tabs
    };
    for (const char* entry : entries) {
        const std::string user =
            "programs:\tmaze --root\t\\n\\\n  " + std::string(entry) + " \\n\\\n\tqix --root \\n\n";
        EXPECT_EQ(ListsVennora(user), true) << entry;
        const ProgramsChange change = AddVennoraProgram(user, AppDefaults);
        EXPECT_EQ(change.Outcome, ProgramsOutcome::AlreadyListed) << entry;
        EXPECT_TRUE(change.Text.empty()) << entry;
    }
    EXPECT_EQ(AddVennoraProgram(UserFileWithVennora, std::nullopt).Outcome,
              ProgramsOutcome::AlreadyListed)
        << "a user file with the entry needs no defaults";
}

TEST(AddVennoraProgram, TakesOnlyTheProgramVennoraForTheSaver) {
    const char* const entries[] = {
        "vennora2 --root",  "\"vennora\" maze --root", "maze --vennora",
        "myvennora --root", "vennora.sh --root",       "/opt/vennora/bin/other --root",
    };
    for (const char* entry : entries) {
        const std::string user = "programs:\t\\\n  " + std::string(entry) + " \\n\n";
        EXPECT_EQ(ListsVennora(user), false) << entry;
        EXPECT_EQ(AddVennoraProgram(user, AppDefaults).Outcome, ProgramsOutcome::Added) << entry;
    }
    EXPECT_EQ(ListsVennora("# programs: vennora --root\n"), std::nullopt) << "a comment";
    EXPECT_EQ(ListsVennora("*hacks.programs: vennora --root\n"), std::nullopt)
        << "a resource of one of its parts";
}

// The entry is added however the list's last line ends.
TEST(AddVennoraProgram, EndsEveryFormOfListWithTheEntry) {
    const std::string entry = "  \"Vennora\"  vennora --root \\n";
    const struct {
        const char* Why;
        std::string Before;
        std::string After;
    } cases[] = {
        {"last entry without \\n", "programs: maze --root\nlock: True\n",
         "programs: maze --root \\n\\\n" + entry + "\nlock: True\n"},
        {"an empty list", "programs:\n", "programs: \\\n" + entry + "\n"},
        {"an empty list with blanks", "programs:\t \n", "programs: \\\n" + entry + "\n"},
        {"continued into an empty line", "programs: \\\n  maze --root \\n\\\n\nlock: True\n",
         "programs: \\\n  maze --root \\n\\\n" + entry + "\\\n\nlock: True\n"},
        {"trailing blanks after \\n", "programs: \\\n  maze --root \\n   \n",
         "programs: \\\n  maze --root \\n\\\n" + entry + "\n"},
        {"the last of two lists", "programs: maze --root\nprograms: qix --root\n",
         "programs: maze --root\nprograms: qix --root \\n\\\n" + entry + "\n"},
        {"the class name before it", "XScreenSaver.programs: maze --root\n",
         "XScreenSaver.programs: maze --root \\n\\\n" + entry + "\n"},
        {"no line end at the end", "programs: \\\n  maze --root \\n",
         "programs: \\\n  maze --root \\n\\\n" + entry + "\n"},
    };
    for (const auto& c : cases) {
        const ProgramsChange change = AddVennoraProgram(c.Before, std::nullopt);
        EXPECT_EQ(change.Outcome, ProgramsOutcome::Added) << c.Why;
        EXPECT_EQ(change.Text, c.After) << c.Why;
        EXPECT_EQ(ListsVennora(change.Text), true) << c.Why;
    }
}

TEST(AddVennoraProgram, NeedsTheDefaultsOnlyWhereTheUserHasNoList) {
    EXPECT_EQ(AddVennoraProgram(std::nullopt, std::nullopt).Outcome, ProgramsOutcome::NoDefaults);
    EXPECT_EQ(AddVennoraProgram("lock: True\n", std::nullopt).Outcome, ProgramsOutcome::NoDefaults);
    EXPECT_EQ(AddVennoraProgram(std::nullopt, "*timeout: 0:10:00\n").Outcome,
              ProgramsOutcome::NoDefaults)
        << "defaults without a list";
    EXPECT_EQ(AddVennoraProgram(UserFile, std::nullopt).Outcome, ProgramsOutcome::Added);
}

TEST(AddVennoraProgram, AddsTheEntryOnlyOnce) {
    for (const std::optional<std::string>& start :
         {std::optional<std::string>(UserFile), std::optional<std::string>(),
          std::optional<std::string>("lock: True\n")}) {
        const ProgramsChange first = AddVennoraProgram(start, AppDefaults);
        ASSERT_NE(first.Outcome, ProgramsOutcome::AlreadyListed);
        EXPECT_EQ(AddVennoraProgram(first.Text, AppDefaults).Outcome,
                  ProgramsOutcome::AlreadyListed)
            << first.Text;
    }
}

}  // namespace

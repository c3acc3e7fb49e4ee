// The saver's line in XScreenSaver's list of programs: the "programs:" resource of the user's
// ~/.xscreensaver, made from XScreenSaver's own defaults when the user has none.
#pragma once

#include <optional>
#include <string>
#include <string_view>

/// The entry the list gets: the name XScreenSaver shows and the command it runs.
inline constexpr std::string_view VennoraProgramEntry = "\"Vennora\"  vennora --root";

/// What adding the entry comes to.
enum class ProgramsOutcome {
    /// The user's file had a list without the saver: the entry ends it now.
    Added,
    /// The user's file had no list of its own: the defaults' list with the entry was appended.
    AddedDefaultList,
    /// There was no user file: it is made from the defaults, its list ending in the entry.
    Created,
    /// The list (the user's, or the defaults' for a user without one) already runs the saver,
    /// enabled or not: nothing is to be written.
    AlreadyListed,
    /// The defaults are needed (no user file, or one without a list) but there are none.
    NoDefaults,
};

struct ProgramsChange {
    ProgramsOutcome Outcome;
    /// The file's new contents when Outcome is Added, AddedDefaultList or Created.
    std::string Text;
};

/// Adds the saver to the list of the user's file `initFile` (absent: no file yet), keeping every
/// other line as it is. `appDefaults` is XScreenSaver's app-defaults file (absent: not
/// installed), read only when the user's file has no list of its own.
ProgramsChange AddVennoraProgram(const std::optional<std::string>& initFile,
                                 const std::optional<std::string>& appDefaults);

/// A user file made from the app-defaults: each resource of XScreenSaver itself ("*timeout:",
/// "*programs:", with their continuation lines) as the user file writes it ("timeout:");
/// comments and the resources of its parts ("*Dialog.headingFont:", "*hacks.bsod.name:")
/// are left out, as the user file holds none.
std::string InitFileFromAppDefaults(std::string_view appDefaults);

/// Whether the "programs:" list of `resources` (a user file or app-defaults) has an entry that
/// runs the saver, enabled or disabled ("-" before it). Absent when there is no list.
std::optional<bool> ListsVennora(std::string_view resources);

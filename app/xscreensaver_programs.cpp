// XScreenSaver's list of programs: finding it in a resource file, looking for the saver in it and
// adding the saver's entry, line by line so that every other line stays as it was.
#include "app/xscreensaver_programs.h"

#include <vector>

namespace {

using Lines = std::vector<std::string>;

/// The text cut at its line ends; a last line without one counts as a line.
Lines SplitLines(std::string_view text) {
    Lines lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string JoinLines(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return text;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

/// A line continues into the next when it ends in an odd number of backslashes (an even number
/// are escaped backslashes).
bool Continues(std::string_view line) {
    size_t backslashes = 0;
    while (backslashes < line.size() && line[line.size() - 1 - backslashes] == '\\') {
        ++backslashes;
    }
    return backslashes % 2 == 1;
}

/// One resource: its first and last physical line, and where its value starts in the first.
struct Resource {
    size_t First;
    size_t Last;
    std::string_view Name;
    size_t ValueStart;
};

/// Every resource of the file in order; comments ("!" or "#") and blank lines are none.
std::vector<Resource> Resources(const Lines& lines) {
    std::vector<Resource> resources;
    for (size_t i = 0; i < lines.size();) {
        const std::string_view first = lines[i];
        const std::string_view trimmed = TrimBlanks(first);
        if (trimmed.empty() || trimmed.front() == '!' || trimmed.front() == '#') {
            ++i;  // a comment ends at its line end
            continue;
        }
        size_t last = i;
        while (last + 1 < lines.size() && Continues(lines[last])) {
            ++last;
        }
        const size_t colon = first.find(':');
        if (colon != std::string_view::npos) {
            resources.push_back({i, last, TrimBlanks(first.substr(0, colon)), colon + 1});
        }
        i = last + 1;
    }
    return resources;
}

/// The list of programs: XScreenSaver's own "programs" resource, as the user file names it or
/// with a "*" or "XScreenSaver." before it. The last one wins, as it does for the resource
/// database.
std::optional<Resource> FindPrograms(const Lines& lines) {
    std::optional<Resource> found;
    for (const Resource& resource : Resources(lines)) {
        const std::string_view name = resource.Name;
        if (name == "programs" || name == "*programs" ||
            (name.ends_with(".programs") && name.find_first_of(".*") == name.size() - 9)) {
            found = resource;
        }
    }
    return found;
}

/// The resource's value with its continuations joined.
std::string ValueOf(const Lines& lines, const Resource& resource) {
    std::string value;
    for (size_t i = resource.First; i <= resource.Last; ++i) {
        std::string_view line = lines[i];
        if (i == resource.First) {
            line.remove_prefix(resource.ValueStart);
        }
        if (i < resource.Last) {
            line.remove_suffix(1);
        }
        value += line;
    }
    return value;
}

/// Whether one entry of the list runs the saver: "-" (disabled), a visual ("GL:") and a quoted
/// name may come before the command, whose program is "vennora" or a path ending in it.
bool EntryRunsVennora(std::string_view entry) {
    entry = TrimBlanks(entry);
    if (entry.starts_with('-')) {
        entry = TrimBlanks(entry.substr(1));
    }
    const size_t word = entry.find_first_of(" \t\"");
    if (word != std::string_view::npos && word > 0 && entry[word - 1] == ':') {
        entry = TrimBlanks(entry.substr(word));
    }
    if (entry.starts_with('"')) {
        const size_t close = entry.find('"', 1);
        entry = close == std::string_view::npos ? std::string_view() : entry.substr(close + 1);
        entry = TrimBlanks(entry);
    }
    std::string_view program = entry.substr(0, entry.find_first_of(" \t"));
    const size_t slash = program.rfind('/');
    if (slash != std::string_view::npos) {
        program.remove_prefix(slash + 1);
    }
    return program == "vennora";
}

bool ValueRunsVennora(std::string_view value) {
    // Entries are separated by the two characters "\n".
    size_t start = 0;
    for (;;) {
        const size_t end = value.find("\\n", start);
        if (EntryRunsVennora(value.substr(start, end - start))) {
            return true;
        }
        if (end == std::string_view::npos) {
            return false;
        }
        start = end + 2;
    }
}

/// `text` with the saver's entry at the end of its (last) list of programs, which it must have.
std::string AppendEntry(const std::string& text) {
    Lines lines = SplitLines(text);
    const Resource programs = *FindPrograms(lines);
    const std::string entry = "  " + std::string(VennoraProgramEntry) + " \\n";
    std::string& last = lines[programs.Last];
    const size_t valueStart = programs.Last == programs.First ? programs.ValueStart : 0;
    const std::string_view value = TrimBlanks(std::string_view(last).substr(valueStart));
    const auto after = lines.begin() + static_cast<std::ptrdiff_t>(programs.Last) + 1;
    if (value.empty() && programs.Last > programs.First) {
        // The list ends in a continuation into an empty line: the entry goes before that line.
        lines.insert(after - 1, entry + "\\");
        return JoinLines(lines);
    }
    last.erase(last.find_last_not_of(" \t\r") + 1);
    if (value.empty()) {
        last += " \\";  // an empty list: the entry becomes its only line
    } else if (value.ends_with("\\n")) {
        last += "\\";
    } else {
        last += " \\n\\";
    }
    lines.insert(after, entry);
    return JoinLines(lines);
}

}  // namespace

std::string InitFileFromAppDefaults(std::string_view appDefaults) {
    const Lines lines = SplitLines(appDefaults);
    Lines kept;
    for (const Resource& resource : Resources(lines)) {
        const std::string_view name = resource.Name;
        if (name.size() < 2 || name.front() != '*' ||
            name.find_first_of(".*", 1) != std::string_view::npos) {
            continue;
        }
        kept.push_back(lines[resource.First].substr(lines[resource.First].find('*') + 1));
        kept.insert(kept.end(), lines.begin() + static_cast<std::ptrdiff_t>(resource.First) + 1,
                    lines.begin() + static_cast<std::ptrdiff_t>(resource.Last) + 1);
    }
    return JoinLines(kept);
}

std::optional<bool> ListsVennora(std::string_view resources) {
    const Lines lines = SplitLines(resources);
    const std::optional<Resource> programs = FindPrograms(lines);
    if (!programs) {
        return std::nullopt;
    }
    return ValueRunsVennora(ValueOf(lines, *programs));
}

ProgramsChange AddVennoraProgram(const std::optional<std::string>& initFile,
                                 const std::optional<std::string>& appDefaults) {
    if (initFile) {
        if (const std::optional<bool> listed = ListsVennora(*initFile)) {
            return *listed ? ProgramsChange{ProgramsOutcome::AlreadyListed, {}}
                           : ProgramsChange{ProgramsOutcome::Added, AppendEntry(*initFile)};
        }
    }
    if (!appDefaults) {
        return {ProgramsOutcome::NoDefaults, {}};
    }
    const std::string defaults = InitFileFromAppDefaults(*appDefaults);
    const Lines defaultLines = SplitLines(defaults);
    const std::optional<Resource> programs = FindPrograms(defaultLines);
    if (!programs) {
        return {ProgramsOutcome::NoDefaults, {}};
    }
    if (ValueRunsVennora(ValueOf(defaultLines, *programs))) {
        return {ProgramsOutcome::AlreadyListed, {}};
    }
    if (!initFile) {
        return {ProgramsOutcome::Created, AppendEntry(defaults)};
    }
    // The user's file keeps its lines; the defaults' list, which applied until now, follows.
    std::string text = *initFile;
    if (!text.empty() && text.back() != '\n') {
        text += '\n';
    }
    for (size_t i = programs->First; i <= programs->Last; ++i) {
        text += defaultLines[i] + "\n";
    }
    return {ProgramsOutcome::AddedDefaultList, AppendEntry(text)};
}

// The save dialog's file-system lists as both systems show them: the folder list's lines, the
// mask, the order of names and the error of a folder that cannot be entered.
#include "config_ui/file_lists.h"

#include <algorithm>
#include <filesystem>

#include "platform/native_path.h"

namespace {

// Changes only ASCII letters. Bytes of UTF-8 or ANSI characters above 127 stay as they are, so
// case is ignored only for A to Z.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool MatchesMask(const std::string& name, const std::string& mask) {
    // A * first takes no character and takes one more each time the rest fails to match.
    size_t n = 0;
    size_t m = 0;
    // starMask is the mask position just after the last * seen, and starName is the name position
    // where that * began; both stay npos until a * appears.
    size_t starName = std::string::npos;
    size_t starMask = std::string::npos;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = ++m;
            starName = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || LowerAscii(mask[m]) == LowerAscii(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string::npos) {
            m = starMask;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty remainder; an empty mask matches only an empty name.
    while (m < mask.size() && mask[m] == '*') {
        ++m;
    }
    return m == mask.size();
}

std::vector<DirectoryListItem> DirectoryListItems(const std::string& directory,
                                                  const std::vector<std::string>& subfolders) {
    namespace fs = std::filesystem;
    std::vector<DirectoryListItem> items;
    const fs::path current = PathFromNative(directory);
    fs::path walked = current.root_path();
    int level = 0;
    items.push_back({NativeFromPath(walked), NativeFromPath(walked), level, true});
    // A trailing separator yields an empty last part, which is skipped so no blank line appears.
    // For "/home/user" the lines are "/" at level 0, "home" at 1, "user" at 2, and the subfolders
    // at 3.
    for (const fs::path& part : current.relative_path()) {
        if (part.empty()) {
            continue;
        }
        walked /= part;
        items.push_back({NativeFromPath(part), NativeFromPath(walked), ++level, true});
    }
    for (const std::string& name : subfolders) {
        items.push_back({name, NativeFromPath(walked / PathFromNative(name)), level + 1, false});
    }
    return items;
}

size_t CurrentDirectoryItem(const std::vector<DirectoryListItem>& items) {
    size_t current = 0;
    // Stops before the first subfolder line: for the example above it returns 2, and it returns 0
    // for an empty or root-only list.
    while (current + 1 < items.size() && items[current + 1].OnPath) {
        ++current;
    }
    return current;
}

void SortIgnoringCase(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const auto differs =
            std::mismatch(a.begin(), a.end(), b.begin(), b.end(),
                          [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
        // When one name is a case-insensitive prefix of the other, the shorter goes first; names
        // of the same length fall back to byte order, so "ABC" precedes "abc".
        if (differs.first == a.end() || differs.second == b.end()) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        }
        // Comparing as unsigned puts non-ASCII bytes after all ASCII ones.
        return static_cast<unsigned char>(LowerAscii(*differs.first)) <
               static_cast<unsigned char>(LowerAscii(*differs.second));
    });
}

// Returned rather than thrown, so each system's EnterDirectory throws it.
std::runtime_error CannotOpenFolder(const std::string& path, const std::string& reason) {
    return std::runtime_error("Cannot open the folder " + path + ": " + reason);
}

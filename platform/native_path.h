// File names as the program's own file and registry calls take them, turned into
// std::filesystem paths and back. On Linux a name is the bytes the file system holds (UTF-8
// here) and passes unchanged. On Windows the program's calls are the ANSI ones, so a name is
// text in the ANSI code page; std::filesystem there reads a narrow string in another encoding,
// which would make it look at a different file than the one the program writes.
#pragma once

#include <filesystem>
#include <string>

/// The path a name in the program's own encoding names.
std::filesystem::path PathFromNative(const std::string& name);

/// A path in the program's own encoding. On Windows a character the ANSI code page cannot hold
/// becomes the code page's default character.
std::string NativeFromPath(const std::filesystem::path& path);

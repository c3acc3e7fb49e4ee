// Replacing a file as a whole: the new contents go to a temporary file beside the file that is
// finally written (a symbolic link is followed, so the link stays a link), which is flushed and
// renamed over it; an existing file's mode is kept and a read-only file is never replaced.
#pragma once

#include <sys/types.h>

#include <initializer_list>
#include <string>
#include <string_view>

enum class FileReplaceStatus {
    Replaced,
    /// The file's permission bits forbid this process to write it (also for root, whom the
    /// system would let through): like a file with Windows' read-only attribute, it is left
    /// alone and nothing is written.
    ReadOnly,
    /// No new file can be made there: missing or unwritable folder, a link loop, or a place
    /// taken by something that is not a plain file. Nothing is written.
    CannotCreate,
    /// Writing or flushing the new contents failed (a full disk); the old file is unchanged
    /// and no temporary file is left.
    WriteFailed,
};

/// Replaces `path` by a file holding the `parts` one after the other. A symbolic link (or a
/// chain of them, relative ones taken from the link's folder) is followed to the file it names,
/// which is written even when it does not exist yet. The new file gets the replaced file's mode,
/// or `newFileMode` less the umask when there was none. The contents and then the folder are
/// flushed to the disk before this returns Replaced.
FileReplaceStatus ReplaceWholeFile(const std::string& path,
                                   std::initializer_list<std::string_view> parts,
                                   mode_t newFileMode);

/// Whether ReplaceWholeFile could replace `path` now: the same checks, and a temporary file made
/// and removed again in the folder of the file it would write. Nothing is flushed.
FileReplaceStatus CheckFileReplaceable(const std::string& path);

/// Whether this process may make new files in the existing folder `folder` now.
bool FolderAcceptsNewFiles(const std::string& folder);

// Replacing a file's content so that a failure at any point leaves the old content in place.
#pragma once

#include <string>
#include <string_view>

// Writes content to a new file in the target's folder, flushes it to the disk and renames it
// over the target; a target that is a symbolic link keeps the link and replaces the file it
// names. An existing target keeps its permission bits, a new one gets 0666 less the umask.
// Fails on a target the caller may not write to and, removing the new file, on any error while
// creating, writing, flushing, closing or renaming.
bool ReplaceFileContents(const std::string& fileName, std::string_view content);

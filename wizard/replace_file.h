// Replacing a file's content so that a failure at any point leaves the old content in place.
#pragma once

#include <string>
#include <string_view>

// Writes content to a new file in the target's folder, flushes it to the disk, puts it in the
// target's place and flushes the folder, so that the new content also survives a power cut.
// The new file has no name until its content is complete where the file system allows, and
// the named leftovers of earlier saves of the target whose writers are gone are removed. A
// target that is a symbolic link keeps the link and replaces the file it names. An existing
// target keeps its permission bits, a new one gets 0666 less the umask.
//
// When the folder refuses the new file or the replacement but the existing target may be
// written, the target is overwritten in place and flushed instead: a failure part-way then
// leaves it damaged, which is the price of saving at all without the folder's rights.
//
// Fails, with errno saying why, on a target the caller may not write to and on any error while
// creating, writing, flushing or replacing; only a failed flush of the folder leaves the new
// content in place behind the failure.
bool ReplaceFileContents(const std::string& fileName, std::string_view content);

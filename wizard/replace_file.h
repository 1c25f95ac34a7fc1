// Replacing a file's content so that a failure or a kill leaves the old content or the new one.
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
// written, the target is overwritten in place instead. A longer new content first lengthens the
// file with blanks, flushed, so that a full disk, a size limit or a failed flush ends the save
// before a byte of the old content changes. Then the new content, padded with blanks ending in
// a newline to at least the old length, is written by one call for the whole of it and
// flushed, and only then is the file cut to the new length and flushed again. The file never
// holds a zero byte, and a kill or a power cut leaves the old content or the new one whole,
// perhaps followed by blanks, except inside that one call: a write cut short by a power cut, or
// by a kill between the pages of a file longer than one page, leaves the start of the new
// content over the old.
//
// Fails, with errno saying why, on a target the caller may not write to and on any error while
// creating, writing, flushing or replacing. What a failure leaves behind: the old content as it
// was, except after these steps. A failed flush of the folder, after the replacement, leaves
// the new content. In place, a growth that fails and cannot be cut back leaves the old content
// followed by blanks; a write of the new content that fails all the same (an error of the
// device) can leave its start over the old; a flush or a cut that fails after that write leaves
// the new content, perhaps followed by blanks.
bool ReplaceFileContents(const std::string& fileName, std::string_view content);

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
// written, the target is overwritten in place instead: the new content, padded with blanks
// ending in a newline to at least the old length, is written by one call for the whole of it
// and flushed, and only then is the file cut to the new length and flushed again. A kill or a
// power cut thus leaves the old content or the new one whole, perhaps followed by white space,
// except inside that one call: a write cut short by a power cut, or by a kill between the
// pages of a file longer than one page, leaves the start of the new content over the old.
// Where the file system can reserve space, the space for the padded content is reserved
// first, so that a full disk or a size limit fails the save before a byte changes; where it
// cannot, the save goes on without. A reservation beyond the old end adds zero bytes there
// until the write, and the reader takes the first of them for the end of the old content.
//
// Fails, with errno saying why, on a target the caller may not write to and on any error while
// creating, writing, flushing or replacing; only a failed flush of the folder leaves the new
// content in place behind the failure.
bool ReplaceFileContents(const std::string& fileName, std::string_view content);

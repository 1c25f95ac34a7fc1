// The new file that is written beside a file of a folder and then takes its place. While it is
// written it has no name where the file system allows, so a save cut short leaves nothing
// behind; it is locked for as long as its writer holds it open, so that a later save can tell
// the named leftovers of a writer that is gone and remove them.
#pragma once

#include <string>

#include "wizard/unique_fd.h"

class SiblingFile {
public:
    // Creates the file in the folder (an open descriptor, also one opened with O_PATH) for the
    // entry target; Fd() is -1 and errno says why when that fails. Unless unnamed is allowed,
    // the file gets a name at once, as on file systems that know no unnamed files.
    SiblingFile(int folder, std::string target, bool unnamedAllowed = true);
    // Closes the file, releasing its lock, and removes its name unless it replaced the target.
    ~SiblingFile();
    SiblingFile(const SiblingFile&) = delete;
    SiblingFile& operator=(const SiblingFile&) = delete;

    int Fd() const { return fd_.Get(); }
    // Gives the complete content the target's name in one step; errno says why it failed.
    bool ReplaceTarget();

private:
    bool CreateUnnamed();
    bool CreateNamed();
    bool Link();

    int folder_;
    std::string target_;
    UniqueFd fd_;
    std::string name_;  // empty while the file has no name
    bool replaced_ = false;
};

// Removes the named files that earlier saves of the entry target left in the folder when
// their writer ended before the replacement; the files of a save still running stay.
void RemoveAbandonedSiblings(int folder, const std::string& target);

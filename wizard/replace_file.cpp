#include "wizard/replace_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "wizard/sibling_file.h"
#include "wizard/unique_fd.h"

namespace {

// The file that a symbolic link names, or the name itself when it is no link.
std::string ResolvedTarget(const std::string& fileName) {
    struct stat status;
    if (lstat(fileName.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
        return fileName;
    }
    const std::unique_ptr<char, decltype(&free)> resolved(realpath(fileName.c_str(), nullptr),
                                                          &free);
    return resolved ? std::string(resolved.get()) : fileName;
}

struct Folder {
    UniqueFd fd;
    bool readable = false;  // only a folder open for reading can be flushed by itself
};

// A folder that may be searched but not read still takes new files.
Folder OpenFolder(const std::string& path) {
    Folder folder;
    folder.fd.Reset(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    folder.readable = folder.fd.Valid();
    if (!folder.readable && errno == EACCES) {
        folder.fd.Reset(open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    return folder;
}

// Writes all of content at offset, in as many calls as the system needs.
bool WriteAllAt(int fd, std::string_view content, off_t offset) {
    while (!content.empty()) {
        const ssize_t written = pwrite(fd, content.data(), content.size(), offset);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        content.remove_prefix(static_cast<size_t>(written));
        offset += written;
    }
    return true;
}

bool KeepPermissions(int fd, const std::string& target) {
    struct stat status;
    if (stat(target.c_str(), &status) != 0) {
        return errno == ENOENT;
    }
    return fchmod(fd, status.st_mode & 07777) == 0;
}

// The folder's entry for the new name is on the disk once this answers true. Without the
// right to read the folder, the whole file system that holds it is flushed instead.
bool FlushFolder(const Folder& folder, int file) {
    if (!folder.readable) {
        return syncfs(file) == 0;
    }
    // EINVAL: the file system has no flush of folders and keeps them by other means.
    return fsync(folder.fd.Get()) == 0 || errno == EINVAL;
}

bool FolderRefused(int error) {
    return error == EACCES || error == EPERM;
}

bool Exists(const std::string& target) {
    const int saved = errno;
    struct stat status;
    const bool exists = stat(target.c_str(), &status) == 0;
    errno = saved;
    return exists;
}

// The content followed by blanks that end in a newline, as long as length where that is
// longer: a reader of XML takes white space after the document for nothing.
std::string PaddedTo(std::string_view content, size_t length) {
    std::string padded(content);
    if (length > padded.size()) {
        padded.append(length - padded.size() - 1, ' ');
        padded.push_back('\n');
    }
    return padded;
}

// Lengthens the file with blanks and flushes them before a byte of its content changes, so
// that a full disk, a size limit or a flush that fails (where a file system reports a lack of
// space only then) ends the save with the old content whole. Blanks after the document are
// nothing to a reader of XML, where zero bytes would make the file unreadable to most. A growth
// that fails is cut back; should the cut fail too, the blanks stay behind the old content.
bool GrowWithBlanks(int fd, off_t oldLength, size_t length) {
    if (length <= static_cast<size_t>(oldLength)) {
        return true;
    }
    const std::string blanks(length - static_cast<size_t>(oldLength), ' ');
    if (WriteAllAt(fd, blanks, oldLength) && fsync(fd) == 0) {
        return true;
    }
    const int error = errno;
    ftruncate(fd, oldLength);
    errno = error;
    return false;
}

// The padding covers all of the old content, so that until the file is cut to the new length
// no end of the old content follows the new one.
bool OverwriteInPlace(const std::string& target, std::string_view content) {
    const UniqueFd fd(open(target.c_str(), O_WRONLY | O_CLOEXEC));
    struct stat status;
    if (!fd.Valid() || fstat(fd.Get(), &status) != 0) {
        return false;
    }
    const std::string padded = PaddedTo(content, static_cast<size_t>(status.st_size));
    return GrowWithBlanks(fd.Get(), status.st_size, padded.size()) &&
           WriteAllAt(fd.Get(), padded, 0) && fsync(fd.Get()) == 0 &&
           ftruncate(fd.Get(), static_cast<off_t>(content.size())) == 0 && fsync(fd.Get()) == 0;
}

}  // namespace

bool ReplaceFileContents(const std::string& fileName, std::string_view content) {
    const std::string target = ResolvedTarget(fileName);
    const size_t slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) {
        errno = fileName.empty() ? ENOENT : EISDIR;
        return false;
    }
    // Replacing a file, like overwriting it, needs the right to write to it.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
        return false;
    }
    const Folder folder =
        OpenFolder(slash == std::string::npos ? "." : target.substr(0, slash + 1));
    if (!folder.fd.Valid()) {
        return false;
    }
    RemoveAbandonedSiblings(folder.fd.Get(), name);

    SiblingFile sibling(folder.fd.Get(), name);
    const bool replaced = sibling.Fd() >= 0 && WriteAllAt(sibling.Fd(), content, 0) &&
                          KeepPermissions(sibling.Fd(), target) && fsync(sibling.Fd()) == 0 &&
                          sibling.ReplaceTarget();
    if (replaced) {
        return FlushFolder(folder, sibling.Fd());
    }
    // A folder that refuses new files or replacements (no write right, or a sticky folder
    // and another owner's file) still lets its files be written where they are.
    if (FolderRefused(errno) && Exists(target)) {
        return OverwriteInPlace(target, content);
    }
    return false;
}

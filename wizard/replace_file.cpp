#include "wizard/replace_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>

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

// A name in the target's folder that no other save uses, created exclusively.
int CreateSibling(const std::string& target, std::string& siblingName) {
    static std::atomic<unsigned> counter{0};
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    // Shortened so that the sibling's name stays within the 255-byte limit of a name.
    const std::string base =
        (slash == std::string::npos ? target : target.substr(slash + 1)).substr(0, 200);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[48];
        std::snprintf(suffix, sizeof suffix, ".%ld.%u.tmp", static_cast<long>(getpid()),
                      counter.fetch_add(1));
        siblingName = folder + "." + base + suffix;
        const int fd = open(siblingName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        content.remove_prefix(static_cast<size_t>(written));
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

}  // namespace

bool ReplaceFileContents(const std::string& fileName, std::string_view content) {
    if (fileName.empty()) {
        return false;
    }
    const std::string target = ResolvedTarget(fileName);
    // Replacing a file, like overwriting it, needs the right to write to it.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) {
        return false;
    }
    std::string sibling;
    const int fd = CreateSibling(target, sibling);
    if (fd < 0) {
        return false;
    }
    const bool written = WriteAll(fd, content) && KeepPermissions(fd, target) && fsync(fd) == 0;
    const bool closed = close(fd) == 0;
    if (written && closed && rename(sibling.c_str(), target.c_str()) == 0) {
        return true;
    }
    unlink(sibling.c_str());
    return false;
}

#include "wizard/sibling_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <string_view>
#include <vector>

namespace {

// A name keeps within the 255-byte limit with the longest prefix and suffix added.
constexpr size_t kTargetPartLength = 200;
constexpr std::string_view kSuffix = ".tmp";

std::string NamePrefix(const std::string& target) {
    return "." + target.substr(0, kTargetPartLength) + ".";
}

// ".<target>.<process id>.<count>.tmp": the process and count keep concurrent saves apart.
std::string NewName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    return NamePrefix(target) + std::to_string(getpid()) + "." +
           std::to_string(counter.fetch_add(1)) + std::string(kSuffix);
}

bool AllDigits(std::string_view text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsSiblingName(std::string_view entry, const std::string& target) {
    const std::string prefix = NamePrefix(target);
    if (entry.size() <= prefix.size() + kSuffix.size() || !entry.starts_with(prefix) ||
        !entry.ends_with(kSuffix)) {
        return false;
    }
    entry.remove_prefix(prefix.size());
    entry.remove_suffix(kSuffix.size());
    const size_t dot = entry.find('.');
    return dot != std::string_view::npos && AllDigits(entry.substr(0, dot)) &&
           AllDigits(entry.substr(dot + 1));
}

// The lock lives as long as its writer keeps the file open, so a process that ended, however
// it ended, holds none.
void LockForWriter(int fd) {
    // A file system without locks gives none to the clean-up either, which then keeps the file.
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

bool NameHoldsFile(int folder, const std::string& name, int fd) {
    struct stat named;
    struct stat open;
    return fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           fstat(fd, &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

void RemoveIfAbandoned(int folder, const std::string& name) {
    int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    UniqueFd fd(openat(folder, name.c_str(), flags));
    if (!fd.Valid() && errno == EACCES) {
        flags = (flags & ~O_RDONLY) | O_WRONLY;
        fd.Reset(openat(folder, name.c_str(), flags));
    }
    struct stat status;
    if (!fd.Valid() || fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    // The name may have been taken by a new file since it was opened.
    if (NameHoldsFile(folder, name, fd.Get())) {
        unlinkat(folder, name.c_str(), 0);
    }
}

}  // namespace

SiblingFile::SiblingFile(int folder, std::string target, bool unnamedAllowed)
    : folder_(folder), target_(std::move(target)) {
    if (unnamedAllowed && CreateUnnamed()) {
        return;
    }
    // Older kernels and some file systems know no unnamed files (EOPNOTSUPP, or EISDIR and
    // EINVAL where O_TMPFILE is not understood): there the file is named from the start.
    if (!unnamedAllowed || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
        CreateNamed();
    }
}

SiblingFile::~SiblingFile() {
    if (!name_.empty() && !replaced_) {
        const int saved = errno;
        unlinkat(folder_, name_.c_str(), 0);
        errno = saved;
    }
}

bool SiblingFile::CreateUnnamed() {
    // Naming it later goes through the process's descriptor links.
    if (access("/proc/self/fd", X_OK) != 0) {
        errno = EOPNOTSUPP;
        return false;
    }
    fd_.Reset(openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
    if (!fd_.Valid()) {
        return false;
    }
    LockForWriter(fd_.Get());
    return true;
}

bool SiblingFile::CreateNamed() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = NewName(target_);
        UniqueFd fd(openat(folder_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd.Valid()) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        LockForWriter(fd.Get());
        // A clean-up that locked the file before this writer did may have removed it.
        if (NameHoldsFile(folder_, name, fd.Get())) {
            fd_ = std::move(fd);
            name_ = std::move(name);
            return true;
        }
    }
    errno = EEXIST;
    return false;
}

bool SiblingFile::Link() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_.Get());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = NewName(target_);
        // Through the descriptor's entry in /proc, or the descriptor itself where the caller
        // has the right to link it so.
        if (linkat(AT_FDCWD, self.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
            (errno != EEXIST && linkat(fd_.Get(), "", folder_, name.c_str(), AT_EMPTY_PATH) == 0)) {
            name_ = std::move(name);
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

bool SiblingFile::ReplaceTarget() {
    if (!fd_.Valid() || (name_.empty() && !Link())) {
        return false;
    }
    replaced_ = renameat(folder_, name_.c_str(), folder_, target_.c_str()) == 0;
    return replaced_;
}

void RemoveAbandonedSiblings(int folder, const std::string& target) {
    // Listing needs a descriptor of its own that is open for reading.
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) {
        return;
    }
    DIR* entries = fdopendir(listing);
    if (entries == nullptr) {
        close(listing);
        return;
    }
    std::vector<std::string> leftovers;
    while (const dirent* entry = readdir(entries)) {
        if (IsSiblingName(entry->d_name, target)) {
            leftovers.emplace_back(entry->d_name);
        }
    }
    closedir(entries);
    for (const std::string& name : leftovers) {
        RemoveIfAbandoned(folder, name);
    }
}

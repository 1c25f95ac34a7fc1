// What a save flushes to the disk and when, seen through the C library calls that this
// executable intercepts: the new file before it takes the target's place, the folder after,
// and both before the save answers.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "sample_records.h"
#include "temp_folder.h"
#include "wizard/affixment_file.h"

namespace {

struct DiskCalls {
    bool recording = false;
    int folderFlushError = 0;  // the error a flush of a folder fails with; 0 lets it run
    std::vector<std::string> calls;
};
DiskCalls g_disk;

template <class Function>
Function* Next(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

bool IsFolder(int fd) {
    struct stat status;
    return fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

extern "C" int fsync(int fd) {
    static const auto next = Next<int(int)>("fsync");
    if (g_disk.recording) {
        const bool folder = IsFolder(fd);
        g_disk.calls.push_back(folder ? "flush folder" : "flush file");
        if (folder && g_disk.folderFlushError != 0) {
            errno = g_disk.folderFlushError;
            return -1;
        }
    }
    return next(fd);
}

extern "C" int syncfs(int fd) noexcept {
    static const auto next = Next<int(int)>("syncfs");
    if (g_disk.recording) {
        g_disk.calls.push_back("flush file system");
    }
    return next(fd);
}

extern "C" int renameat(int oldFolder, const char* oldName, int newFolder,
                        const char* newName) noexcept {
    static const auto next = Next<int(int, const char*, int, const char*)>("renameat");
    if (g_disk.recording) {
        g_disk.calls.push_back("replace");
    }
    return next(oldFolder, oldName, newFolder, newName);
}

namespace {

class AffixmentFileFlush : public ::testing::Test {
protected:
    void SetUp() override { WriteBytes(folder_.File("scene.xml"), "the previous calibration"); }
    void TearDown() override { g_disk = DiskCalls(); }
    bool Save() {
        g_disk.recording = true;
        const bool saved =
            SaveAffixmentFile(folder_.WideFile("scene.xml").c_str(), SampleScene(), SampleCamera());
        g_disk.recording = false;
        return saved;
    }
    TempFolder folder_;
};

TEST_F(AffixmentFileFlush, TheFileIsFlushedBeforeItReplacesTheTargetAndTheFolderAfter) {
    ASSERT_TRUE(Save());
    EXPECT_EQ(g_disk.calls, (std::vector<std::string>{"flush file", "replace", "flush folder"}));
}

TEST_F(AffixmentFileFlush, AFolderFlushThatFailsFailsTheSave) {
    g_disk.folderFlushError = EIO;
    EXPECT_FALSE(Save());
    EXPECT_EQ(errno, EIO);
    // A file system that cannot flush folders keeps them by other means.
    g_disk.folderFlushError = EINVAL;
    EXPECT_TRUE(Save());
}

// Without the right to read the folder, it cannot be flushed by itself: its file system is.
TEST_F(AffixmentFileFlush, AFolderThatCannotBeReadIsFlushedWithItsFileSystem) {
    namespace fs = std::filesystem;
    fs::permissions(folder_.path(), fs::perms::owner_write | fs::perms::owner_exec |
                                        fs::perms::group_write | fs::perms::group_exec |
                                        fs::perms::others_write | fs::perms::others_exec);
    fs::permissions(folder_.File("scene.xml"), fs::perms::all);
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(3);
        }
        const bool saved = Save();
        const auto& calls = g_disk.calls;
        _exit(saved && !calls.empty() && calls.back() == "flush file system" &&
                      std::count(calls.begin(), calls.end(), "flush folder") == 0
                  ? 0
                  : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace

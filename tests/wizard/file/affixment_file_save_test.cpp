#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "sample_records.h"
#include "temp_folder.h"
#include "wizard/affixment_file.h"

namespace {

namespace fs = std::filesystem;

const std::string kOldContent = "the previous calibration";

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Limits the size of files this process writes, as a full disk would, with the signal that
// the limit raises ignored so that the write itself fails.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit saved_{};
    sighandler_t previousHandler_;
};

TEST(AffixmentFileSave, WriteFailingPartWayKeepsTheOldFile) {
    TempFolder folder;
    const std::string target = folder.File("scene.xml");
    WriteBytes(target, kOldContent);
    bool saved;
    {
        const FileSizeLimit limit(100);
        saved =
            SaveAffixmentFile(folder.WideFile("scene.xml").c_str(), SampleScene(), SampleCamera());
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadBytes(target), kOldContent);
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"scene.xml"});
}

// The save's answer from a child process without the superuser's rights (-1 when it ended
// otherwise): the superuser, whom permissions do not bind, takes the identity of "nobody" there.
int SaveUnprivileged(const TempFolder& folder, const char* name) {
    const pid_t child = fork();
    if (child == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            _exit(3);
        }
        _exit(SaveAffixmentFile(folder.WideFile(name).c_str(), SampleScene(), SampleCamera()));
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AffixmentFileSave, ReadOnlyFolderOrFileFailsAndKeepsTheOldFile) {
    const auto readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto openFolder =
        readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const struct {
        const char* name;
        fs::perms folder, file;
        int saved;
    } cases[] = {
        {"read-only folder", openFolder, fs::perms::all, 0},
        {"read-only file", fs::perms::all, readOnly, 0},
        {"both writable", fs::perms::all, fs::perms::all, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string target = folder.File("scene.xml");
        WriteBytes(target, kOldContent);
        fs::permissions(target, c.file);
        fs::permissions(folder.path(), c.folder);
        EXPECT_EQ(SaveUnprivileged(folder, "scene.xml"), c.saved);
        EXPECT_EQ(ReadBytes(target), c.saved ? ReadBytes(SampleFileName()) : kOldContent);
        EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"scene.xml"});
    }
}

TEST(AffixmentFileSave, UnwritableTargetsFail) {
    TempFolder folder;
    fs::create_directory(folder.path() / "sub");
    for (const char* name : {"missing/scene.xml", "sub", "sub/", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(
            SaveAffixmentFile(folder.WideFile(name).c_str(), SampleScene(), SampleCamera()));
    }
    EXPECT_FALSE(SaveAffixmentFile(L"", SampleScene(), SampleCamera()));
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"sub"});
    EXPECT_TRUE(fs::is_empty(folder.path() / "sub"));
}

// Replacing an existing file keeps what the user set up around it: its permission bits and a
// symbolic link that names it.
TEST(AffixmentFileSave, ReplacingKeepsPermissionsAndLinks) {
    TempFolder folder;
    const std::string real = folder.File("real.xml");
    WriteBytes(real, kOldContent);
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink(real, folder.path() / "link.xml");

    ASSERT_TRUE(
        SaveAffixmentFile(folder.WideFile("link.xml").c_str(), SampleScene(), SampleCamera()));
    EXPECT_TRUE(fs::is_symlink(folder.path() / "link.xml"));
    EXPECT_EQ(ReadBytes(real), ReadBytes(SampleFileName()));
    EXPECT_EQ(fs::status(real).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(Names(folder.path()).size(), 2u);
}

TEST(AffixmentFileSave, NewFileGetsTheUsualPermissions) {
    TempFolder folder;
    const mode_t previous = umask(022);
    const bool saved =
        SaveAffixmentFile(folder.WideFile("new.xml").c_str(), SampleScene(), SampleCamera());
    umask(previous);
    ASSERT_TRUE(saved);
    struct stat status;
    ASSERT_EQ(stat(folder.File("new.xml").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u);
}

}  // namespace

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "sample_records.h"
#include "temp_folder.h"
#include "unprivileged_child.h"
#include "wizard/affixment_file.h"
#include "wizard/sibling_file.h"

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
// otherwise).
int SaveUnprivileged(const TempFolder& folder, const char* name) {
    const int status = WaitStatusOfUnprivileged([&] {
        return int{SaveAffixmentFile(folder.WideFile(name).c_str(), SampleScene(), SampleCamera())};
    });
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr fs::perms kReadOnly =
    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kReadWrite =
    kReadOnly | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
constexpr fs::perms kReadOnlyFolder =
    kReadOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;

ino_t InodeOf(const std::string& fileName) {
    struct stat status {};
    stat(fileName.c_str(), &status);
    return status.st_ino;
}

// The folder's rights decide how a save goes: a new file put in the target's place where the
// folder allows it, else the target written where it is when the file itself may be written.
TEST(AffixmentFileSave, FolderAndFileRightsDecideBetweenReplacingAndWritingInPlace) {
    using fs::perms;
    const auto stickyFolder = perms::all | perms::sticky_bit;
    enum Outcome { kKept, kReplaced, kInPlace };
    const struct {
        const char* name;
        fs::perms folder, file;
        Outcome outcome;
    } cases[] = {
        {"read-only folder, writable file", kReadOnlyFolder, kReadWrite, kInPlace},
        {"read-only folder and file", kReadOnlyFolder, kReadOnly, kKept},
        {"read-only file", perms::all, kReadOnly, kKept},
        {"both writable", perms::all, kReadWrite, kReplaced},
        // The superuser's file in a shared folder: not to be replaced by another user.
        {"another owner's file in a sticky folder", stickyFolder, kReadWrite, kInPlace},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string target = folder.File("scene.xml");
        WriteBytes(target, kOldContent);
        const ino_t before = InodeOf(target);
        fs::permissions(target, c.file);
        fs::permissions(folder.path(), c.folder);
        EXPECT_EQ(SaveUnprivileged(folder, "scene.xml"), c.outcome == kKept ? 0 : 1);
        EXPECT_EQ(ReadBytes(target),
                  c.outcome == kKept ? kOldContent : ReadBytes(SampleFileName()));
        EXPECT_EQ(InodeOf(target) == before, c.outcome != kReplaced);
        EXPECT_EQ(fs::status(target).permissions(), c.file);
        EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"scene.xml"});
    }
    // Without a file to write in place, a read-only folder takes nothing.
    TempFolder folder;
    fs::permissions(folder.path(), kReadOnlyFolder);
    EXPECT_EQ(SaveUnprivileged(folder, "new.xml"), 0);
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

// From here on the kernel answers every space reservation of this process with error, as a
// file system or a kernel without reservations does, whichever library call asks for it; false
// when the kernel takes no such filter.
bool WithSpaceReservationAnswering(int error) {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fallocate, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<__u32>(error)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{sizeof filter / sizeof filter[0], filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A save in place that runs out of space fails before a byte of the old calibration changes,
// whether or not the file system can reserve space: a save that fails leaves the old file byte
// for byte, one that succeeds exactly the writer's text. A size limit stands for the full disk.
TEST(AffixmentFileSave, AnInPlaceSaveThatRunsOutOfSpaceKeepsTheOldFile) {
    const struct {
        const char* name;
        int error;  // 0: the file system's own answer
    } reservations[] = {{"space can be reserved", 0},
                        {"reserving answers EOPNOTSUPP", EOPNOTSUPP},
                        {"reserving answers ENOSYS", ENOSYS}};
    const struct {
        const char* name;
        rlim_t pastOldEnd;
    } spaces[] = {{"space enough", RLIM_INFINITY},
                  {"no space past the old end", 0},
                  {"space for 300 bytes past the old end", 300}};
    for (const auto& reservation : reservations) {
        for (const auto& space : spaces) {
            for (const LengthChange& c : LengthChanges()) {
                SCOPED_TRACE(std::string(reservation.name) + ", " + space.name + ", " +
                             c.newContent);
                const std::string newText = FormatAffixmentText(c.after, SampleCamera());
                const bool fits = space.pastOldEnd == RLIM_INFINITY ||
                                  newText.size() <= c.before.size() + space.pastOldEnd;
                TempFolder folder;
                const std::string target = folder.File("scene.xml");
                WriteBytes(target, c.before);
                fs::permissions(target, kReadWrite);
                fs::permissions(folder.path(), kReadOnlyFolder);
                const int status = WaitStatusOfUnprivileged([&] {
                    if (reservation.error != 0 &&
                        !WithSpaceReservationAnswering(reservation.error)) {
                        return 4;
                    }
                    const FileSizeLimit limit(space.pastOldEnd == RLIM_INFINITY
                                                  ? RLIM_INFINITY
                                                  : c.before.size() + space.pastOldEnd);
                    return SaveAffixmentFile(folder.WideFile("scene.xml").c_str(), c.after,
                                             SampleCamera())
                               ? 0
                               : 1;
                });
                ASSERT_TRUE(WIFEXITED(status)) << status;
                EXPECT_EQ(WEXITSTATUS(status), fits ? 0 : 1);
                EXPECT_EQ(ReadBytes(target), fits ? newText : c.before);
            }
        }
    }
}

// A save killed part-way, by a size limit that ends the process, at any moment while it
// writes: the target holds one whole calibration, and once the next save has run the folder
// holds nothing else.
TEST(AffixmentFileSave, KilledSavesLeaveNothingBehindAfterTheNextSave) {
    TempFolder folder;
    const std::string target = folder.File("scene.xml");
    WriteBytes(target, kOldContent);
    const pid_t limited = fork();
    if (limited == 0) {
        signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        SaveAffixmentFile(folder.WideFile("scene.xml").c_str(), SampleScene(), SampleCamera());
        _exit(0);
    }
    int status = 0;
    waitpid(limited, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    EXPECT_EQ(ReadBytes(target), kOldContent);
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"scene.xml"});

    AffixmentScene other = SampleScene();
    other.lanes = 2;
    const std::string sample = ReadBytes(SampleFileName());
    const std::string otherText = FormatAffixmentText(other, SampleCamera());
    for (int round = 0; round < 40; ++round) {
        const pid_t saver = fork();
        if (saver == 0) {
            for (int i = 0;; ++i) {
                SaveAffixmentFile(folder.WideFile("scene.xml").c_str(),
                                  i % 2 == 0 ? SampleScene() : other, SampleCamera());
            }
        }
        usleep(static_cast<useconds_t>(round * 137 % 3000));
        kill(saver, SIGKILL);
        waitpid(saver, &status, 0);
        const std::string content = ReadBytes(target);
        EXPECT_TRUE(content == kOldContent || content == sample || content == otherText) << round;
    }
    ASSERT_TRUE(
        SaveAffixmentFile(folder.WideFile("scene.xml").c_str(), SampleScene(), SampleCamera()));
    EXPECT_EQ(ReadBytes(target), sample);
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"scene.xml"});
}

// Where the new file must have a name from the start, a save removes the files that earlier
// saves of the same target left when their writer was killed, and only those.
TEST(AffixmentFileSave, NamedLeftoversOfGoneWritersAreRemovedByTheNextSave) {
    TempFolder folder;
    const int folderFd = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    const pid_t writer = fork();
    if (writer == 0) {
        const SiblingFile sibling(folderFd, "scene.xml", false);
        if (sibling.Fd() < 0 || write(sibling.Fd(), "<?xml", 5) != 5) {
            _exit(1);
        }
        kill(getpid(), SIGKILL);
    }
    int status = 0;
    waitpid(writer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(Names(folder.path()).size(), 1u);
    const std::string leftover = Names(folder.path())[0];
    EXPECT_TRUE(leftover.starts_with(".scene.xml.") && leftover.ends_with(".tmp")) << leftover;

    const std::vector<std::string> strangers = {".scene.xml.backup.tmp", ".other.xml.12.3.tmp"};
    for (const std::string& name : strangers) {
        WriteBytes(folder.File(name.c_str()), "not a save's");
    }
    {
        const SiblingFile running(folderFd, "scene.xml", false);
        ASSERT_GE(running.Fd(), 0);
        ASSERT_TRUE(
            SaveAffixmentFile(folder.WideFile("scene.xml").c_str(), SampleScene(), SampleCamera()));
        const std::vector<std::string> names = Names(folder.path());
        EXPECT_EQ(names.size(), 4u);  // the target, the strangers and the running save's file
        EXPECT_EQ(std::count(names.begin(), names.end(), leftover), 0);
    }
    std::vector<std::string> expected = strangers;
    expected.push_back("scene.xml");
    std::vector<std::string> names = Names(folder.path());
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    close(folderFd);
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

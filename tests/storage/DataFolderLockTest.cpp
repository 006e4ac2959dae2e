// The data folder's lock: a refused process names the holder only as the kernel reports it.
#include "platform/storage/DataFolderLock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstring>
#include <fstream>

namespace fs = std::filesystem;
using engine::DataFolderLock;

namespace {

class DataFolderLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("pw-lock-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / "peoplewheel.lock";
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(file, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    fs::path dir, file;
};

// Whatever the file's note says (the holder's id, a stale id, rubbish), the message names the
// process that holds the lock.
TEST_F(DataFolderLockTest, TheBusyMessageNamesTheRealHolderOnly) {
    const std::string me = "process " + std::to_string(getpid());
    for (const char* note : {"", "1\n", "abc\n", "99999999\n"}) {
        SCOPED_TRACE(std::string("note '") + note + "'");
        // The holder: another open file description of this process, as a game would hold it.
        const int holder = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
        ASSERT_EQ(ftruncate(holder, 0), 0);
        ASSERT_EQ(pwrite(holder, note, strlen(note), 0), static_cast<ssize_t>(strlen(note)));

        DataFolderLock second;
        std::string why;
        EXPECT_EQ(second.Acquire(dir, why), DataFolderLock::Result::Busy);
        EXPECT_NE(why.find(me), std::string::npos) << why;
        if (*note && std::string(note) != std::to_string(getpid()) + "\n") {
            EXPECT_EQ(why.find("(process " + std::string(note, strlen(note) - 1) + ")"), std::string::npos)
                << why;
        }
        close(holder);
        EXPECT_EQ(second.Acquire(dir, why), DataFolderLock::Result::Held) << why;
    }
}

// A lock file that exists but may not be written (a read-only file or folder) is still locked.
TEST_F(DataFolderLockTest, AReadOnlyLockFileStillLocks) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
    std::ofstream(file) << "1\n";
    fs::permissions(file, fs::perms::owner_read);
    DataFolderLock first, second;
    std::string why;
    EXPECT_EQ(first.Acquire(dir, why), DataFolderLock::Result::Held) << why;
    EXPECT_EQ(second.Acquire(dir, why), DataFolderLock::Result::Busy) << why;
}

} // namespace

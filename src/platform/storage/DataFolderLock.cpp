/*
 * Takes an exclusive, non-waiting flock on a file in the data folder and keeps its descriptor open
 * for as long as the lock is held. Acquire stores the descriptor only on success, and Release or
 * the destructor closes it. When the lock is taken, HolderOf looks through the kernel's lock list
 * for the process to name in the error.
 */
#include "platform/storage/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {

DataFolderLock::~DataFolderLock() {
    Release();
}

void DataFolderLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_); // closing the only descriptor gives the lock back
    fd_ = -1;
}

long DataFolderLock::HolderOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return 0;
    // Lines read "1: FLOCK  ADVISORY  WRITE 1234 fe:00:5678 0 EOF"; a waiter's has "->" after the number.
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream in(line);
        std::string number, kind, mode, access, device;
        long pid = 0;
        // A waiter's line has "->" where the kind is expected, so it is skipped here.
        if (!(in >> number >> kind) || kind != "FLOCK") continue;
        if (!(in >> mode >> access >> pid >> device) || pid <= 0) continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        // Device numbers are hexadecimal and the inode decimal: "fe:00:5678" gives 254, 0 and
        // 5678.
        if (std::sscanf(device.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
        if (major == major(st.st_dev) && minor == minor(st.st_dev) && inode == st.st_ino) return pid;
    }
    return 0;
}

DataFolderLock::Result DataFolderLock::Acquire(const std::filesystem::path& dataDir, std::string& error) {
    // Needed when this object already holds the lock: flock treats a second open of the same file
    // as a rival, even within one process.
    Release();
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    const std::filesystem::path file = dataDir / "peoplewheel.lock";
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "cannot lock the data folder " + dataDir.string() + ": cannot open " + file.string() + " (" +
                std::strerror(errno) + ")";
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        // Must come before the close, as HolderOf identifies the file through the descriptor.
        const long holder = why == EWOULDBLOCK ? HolderOf(fd) : 0;
        ::close(fd);
        if (why != EWOULDBLOCK) {
            error = "cannot lock the data folder " + dataDir.string() + ": cannot lock " + file.string() +
                    " (" + std::strerror(why) + ")";
            return Result::Unavailable;
        }
        error = "another peoplewheel" + (holder > 0 ? " (process " + std::to_string(holder) + ")" : "") +
                " is using the data folder " + dataDir.string();
        return Result::Busy;
    }
    const std::string me = std::to_string(::getpid()) + "\n";
    // Who holds the lock is only a note for people; the lock holds without it.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, me.data(), me.size(), 0);
    fd_ = fd;
    return Result::Held;
}

} // namespace engine

#include "platform/storage/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {

DataFolderLock::~DataFolderLock() {
    Release();
}

void DataFolderLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_); // closing the only descriptor gives the lock back
    fd_ = -1;
}

DataFolderLock::Result DataFolderLock::Acquire(const std::filesystem::path& dataDir, std::string& error) {
    Release();
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    const std::filesystem::path file = dataDir / "peoplewheel.lock";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot make the lock file " + file.string() + ": " + std::strerror(errno);
        return Result::Unavailable;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        char pid[32] = {};
        const ssize_t n = ::pread(fd, pid, sizeof pid - 1, 0);
        ::close(fd);
        if (why != EWOULDBLOCK) {
            error = "cannot lock " + file.string() + ": " + std::strerror(why);
            return Result::Unavailable;
        }
        std::string holder = n > 0 ? std::string(pid, static_cast<size_t>(n)) : "";
        while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' '))
            holder.pop_back();
        error = "another peoplewheel" + (holder.empty() ? std::string() : " (process " + holder + ")") +
                " is using the data folder " + dataDir.string();
        return Result::Busy;
    }
    const std::string me = std::to_string(::getpid()) + "\n";
    // Who holds the lock is only a note for the next process's message; the lock holds without it.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, me.data(), me.size(), 0);
    fd_ = fd;
    return Result::Held;
}

} // namespace engine

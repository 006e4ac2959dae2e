#pragma once
// One process at a time on a data folder: the game and every command that writes the settings store
// hold an exclusive lock on "<data folder>/peoplewheel.lock" for their whole life, so two processes never
// overwrite each other's progress. The lock is the kernel's (flock), so a killed process leaves none
// behind. The file holds the holder's process id as a note for people; the message a refused process
// prints names the holder only as the kernel reports it (/proc/locks), never from the file's note, which
// may be stale or another's.
#include <filesystem>
#include <string>

namespace engine {

class DataFolderLock {
public:
    enum class Result {
        Held,        // this object holds the lock until it is destroyed
        Busy,        // another process holds it; `error` says so
        Unavailable, // the lock cannot be taken (no folder, or a lock file that cannot be made or opened);
                     // `error` names the file. Callers treat it as Busy: the folder is not theirs.
    };

    DataFolderLock() = default;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    // Creates the folder when needed and takes the lock without waiting. `error` explains Busy and
    // Unavailable in a sentence. A lock file that exists but may not be written (a read-only folder
    // or file) is locked through a read-only descriptor.
    Result Acquire(const std::filesystem::path& dataDir, std::string& error);
    void Release();
    bool Held() const { return fd_ >= 0; }

    // The process that holds the kernel's lock on the open file `fd` according to /proc/locks, or 0
    // when none is known (no such entry, or a holder outside this process's view).
    static long HolderOf(int fd);

private:
    int fd_ = -1;
};

} // namespace engine

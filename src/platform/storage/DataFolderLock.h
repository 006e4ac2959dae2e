#pragma once
// One process at a time on a data folder: the game and every command that writes the settings store
// hold an exclusive lock on "<data folder>/peoplewheel.lock" for their whole life, so two processes never
// overwrite each other's progress. The lock is the kernel's (flock), so a killed process leaves none
// behind; the file holds the holder's process id for the message the next one prints.
#include <filesystem>
#include <string>

namespace engine {

class DataFolderLock {
public:
    enum class Result {
        Held,        // this object holds the lock until it is destroyed
        Busy,        // another process holds it; `error` says which
        Unavailable, // no lock file could be made (a read-only folder); nothing can be written there anyway
    };

    DataFolderLock() = default;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;
    ~DataFolderLock();

    // Creates the folder when needed and takes the lock without waiting. `error` explains Busy and
    // Unavailable in a sentence.
    Result Acquire(const std::filesystem::path& dataDir, std::string& error);
    void Release();
    bool Held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

} // namespace engine

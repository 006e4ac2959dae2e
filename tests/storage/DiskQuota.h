#pragma once
// A nearly full disk for SQLite, without root: while a DiskQuota lives, every write of SQLite's (through
// its unix VFS's system-call table) that would grow the files in `folder` past `capacity` bytes in all
// fails with ENOSPC, which SQLite reports as "database or disk is full". Writes that do not grow a file
// always go through, as on a real disk. Other writers are not held back, so a test can fill the "disk"
// itself by lowering the capacity to what the folder already holds.
#include <cstdint>
#include <filesystem>

class DiskQuota {
public:
    DiskQuota(const std::filesystem::path& folder, std::uint64_t capacity);
    ~DiskQuota();
    DiskQuota(const DiskQuota&) = delete;
    DiskQuota& operator=(const DiskQuota&) = delete;

    void SetCapacity(std::uint64_t capacity);
    // Bytes held by the regular files directly in `folder`.
    static std::uint64_t Used(const std::filesystem::path& folder);
    // Writes refused so far.
    int refused() const;
};

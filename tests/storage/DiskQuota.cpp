/*
 * Makes SQLite see a full disk by swapping three write calls in the system-call table of its
 * "unix" VFS. The constructor saves the real calls and installs wrappers, each wrapper asks Fits
 * before passing a write on, and the destructor restores the table. The folder, the limit and the
 * refusal count are globals here, so a second instance would overwrite the first one's settings.
 */
#include "storage/DiskQuota.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace fs = std::filesystem;

namespace {

fs::path gFolder;
std::uint64_t gCapacity = 0;
int gRefused = 0;

using PwriteFn = ssize_t (*)(int, const void*, size_t, off_t);
using Pwrite64Fn = ssize_t (*)(int, const void*, size_t, off64_t);
using WriteFn = ssize_t (*)(int, const void*, size_t);
PwriteFn gPwrite = nullptr;
Pwrite64Fn gPwrite64 = nullptr;
WriteFn gWrite = nullptr;

// True when writing `n` bytes at `offset` of `fd` fits: the file does not grow, or it lies outside the
// folder, or the folder has room for the growth.
bool Fits(int fd, off64_t offset, size_t n) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return true;
    const auto end = static_cast<std::uint64_t>(offset) + n;
    if (end <= static_cast<std::uint64_t>(st.st_size)) return true;
    std::error_code ec;
    const fs::path file = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    // Only direct children of the folder match. The link under /proc holds a resolved path, which
    // is why the constructor stores gFolder in canonical form.
    if (ec || file.parent_path() != gFolder) return true;
    // With 900 bytes used, a write of 50 at offset 80 into a 100-byte file ends at 130 and adds
    // 30, so it needs a capacity of at least 930.
    if (DiskQuota::Used(gFolder) + (end - static_cast<std::uint64_t>(st.st_size)) <= gCapacity) return true;
    ++gRefused;
    errno = ENOSPC;
    return false;
}

ssize_t QuotaPwrite(int fd, const void* buf, size_t n, off_t offset) {
    return Fits(fd, offset, n) ? gPwrite(fd, buf, n, offset) : -1;
}
ssize_t QuotaPwrite64(int fd, const void* buf, size_t n, off64_t offset) {
    return Fits(fd, offset, n) ? gPwrite64(fd, buf, n, offset) : -1;
}
ssize_t QuotaWrite(int fd, const void* buf, size_t n) {
    // write carries no offset, so the current file position stands in for it.
    return Fits(fd, ::lseek(fd, 0, SEEK_CUR), n) ? gWrite(fd, buf, n) : -1;
}

sqlite3_vfs* Unix() {
    return sqlite3_vfs_find("unix");
}

template <class Fn> void Hook(const char* name, Fn& original, Fn replacement) {
    sqlite3_vfs* vfs = Unix();
    original = reinterpret_cast<Fn>(vfs->xGetSystemCall(vfs, name));
    // A name without a system call behind it yields null and stays unhooked.
    if (original) vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(replacement));
}

} // namespace

DiskQuota::DiskQuota(const fs::path& folder, std::uint64_t capacity) {
    gFolder = fs::weakly_canonical(fs::absolute(folder));
    gCapacity = capacity;
    gRefused = 0;
    sqlite3_initialize();
    Hook("pwrite", gPwrite, &QuotaPwrite);
    Hook("pwrite64", gPwrite64, &QuotaPwrite64);
    Hook("write", gWrite, &QuotaWrite);
}

DiskQuota::~DiskQuota() {
    sqlite3_vfs* vfs = Unix();
    for (const char* name : {"pwrite", "pwrite64", "write"})
        vfs->xSetSystemCall(vfs, name, nullptr); // back to the real call
}

void DiskQuota::SetCapacity(std::uint64_t capacity) {
    gCapacity = capacity;
}

int DiskQuota::refused() const {
    return gRefused;
}

std::uint64_t DiskQuota::Used(const fs::path& folder) {
    std::uint64_t used = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file(ec)) used += e.file_size(ec);
    return used;
}

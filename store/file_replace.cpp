#include "store/file_replace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Room for a full data path plus the temporary suffix.
constexpr size_t kTempPathChars = 320;
// Names already taken (a stale temporary of an earlier crash with the same
// process id, or anything else in the way) are skipped this many times.
constexpr int kTempNameAttempts = 100;

bool WriteAll(int fd, const unsigned char* bytes, size_t size)
{
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, bytes + written, size - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

// Makes the rename itself durable. Some file systems cannot sync a folder
// and say so with EINVAL; the file's own data is on disk by then.
bool SyncFolderOf(const char* path)
{
    char folder[kTempPathChars];
    const char* slash = strrchr(path, '/');
    if (slash == nullptr) {
        folder[0] = '.';
        folder[1] = '\0';
    } else {
        size_t length = static_cast<size_t>(slash - path);
        if (length == 0) {
            length = 1; // the root folder
        }
        if (length >= sizeof folder) {
            return false;
        }
        memcpy(folder, path, length);
        folder[length] = '\0';
    }

    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = fsync(fd) == 0 || errno == EINVAL;
    const bool closed = close(fd) == 0;
    return synced && closed;
}

} // namespace

bool ReplaceFileContents(const char* path, const unsigned char* bytes, size_t size)
{
    if (path == nullptr || path[0] == '\0') {
        return false;
    }

    char tempPath[kTempPathChars];
    int fd = -1;
    for (int attempt = 0; attempt < kTempNameAttempts && fd < 0; ++attempt) {
        const int length = snprintf(tempPath, sizeof tempPath, "%s.tmp-%ld-%d", path,
                                    static_cast<long>(getpid()), attempt);
        if (length < 0 || static_cast<size_t>(length) >= sizeof tempPath) {
            return false;
        }
        // O_EXCL so that we never write into a file that someone else made.
        fd = open(tempPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (fd < 0) {
        return false;
    }

    // A replaced file keeps its permissions. Failing to copy them is not
    // worth losing the user's data over, so the result is not looked at.
    struct stat old;
    if (stat(path, &old) == 0 && S_ISREG(old.st_mode)) {
        (void)fchmod(fd, old.st_mode & 07777);
    }

    bool ok = WriteAll(fd, bytes, size) && fsync(fd) == 0;
    if (close(fd) != 0) {
        ok = false;
    }
    if (ok && rename(tempPath, path) != 0) {
        ok = false;
    }
    if (!ok) {
        unlink(tempPath);
        return false;
    }
    return SyncFolderOf(path);
}

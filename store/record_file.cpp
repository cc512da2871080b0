#include "store/record_file.h"

#include "platform/little_endian.h"
#include "store/data_path.h"
#include "store/file_replace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void StoreLe32(unsigned char* bytes, uint32_t value)
{
    bytes[0] = static_cast<unsigned char>(value);
    bytes[1] = static_cast<unsigned char>(value >> 8);
    bytes[2] = static_cast<unsigned char>(value >> 16);
    bytes[3] = static_cast<unsigned char>(value >> 24);
}

// Opens an existing regular file and takes an exclusive lock on it, so that
// nobody else who locks it can read or write it meanwhile. O_NONBLOCK keeps
// a FIFO put in the file's place from hanging the open; it does nothing for
// a regular file. Gives -1 with errno set on failure.
int OpenLocked(const char* path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return -1;
    }
    struct stat info;
    int failure = 0;
    if (fstat(fd, &info) != 0) {
        failure = errno;
    } else if (!S_ISREG(info.st_mode)) {
        failure = EINVAL;
    } else if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        close(fd);
        errno = failure;
        return -1;
    }
    return fd;
}

// Reads up to size bytes from the start; fewer only at the end of the file.
bool ReadUpTo(int fd, unsigned char* bytes, size_t size, size_t& got)
{
    got = 0;
    while (got < size) {
        const ssize_t n = read(fd, bytes + got, size - got);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

void EncodeEntries(const int32_t (&entries)[kRecordEntryCount], unsigned char* bytes)
{
    for (int i = 0; i < kRecordEntryCount; ++i) {
        StoreLe32(bytes + 4 * i, static_cast<uint32_t>(entries[i]));
    }
}

} // namespace

uint32_t RecordChecksum(const int32_t (&entries)[kRecordEntryCount])
{
    unsigned char bytes[4 * kRecordEntryCount];
    EncodeEntries(entries, bytes);

    uint32_t accumulator = kRecordChecksumInitial;
    for (const unsigned char b : bytes) {
        const uint32_t value = b;
        accumulator = (accumulator + value * value * kRecordChecksumMultiplier +
                       kRecordChecksumAddend) % kRecordChecksumModulus;
    }
    return accumulator;
}

bool ReadRecordFile(int32_t (&entries)[kRecordEntryCount], const char* relativePath)
{
    char path[kMaxPathChars];
    if (!ResolveDataPath(relativePath, path)) {
        return false;
    }

    const int fd = OpenLocked(path);
    if (fd < 0) {
        return false;
    }
    unsigned char bytes[kRecordFileBytes] = {};
    size_t got = 0;
    const bool read = ReadUpTo(fd, bytes, sizeof bytes, got);
    // Closing also drops the lock.
    const bool closed = close(fd) == 0;
    if (!read || got < sizeof bytes || !closed) {
        return false;
    }

    for (int i = 0; i < kRecordEntryCount; ++i) {
        entries[i] = static_cast<int32_t>(platform::ReadLittleEndian32(bytes + 4 + 4 * i));
    }
    return RecordChecksum(entries) == platform::ReadLittleEndian32(bytes);
}

bool WriteRecordFile(const int32_t (&entries)[kRecordEntryCount], const char* relativePath)
{
    unsigned char bytes[kRecordFileBytes];
    StoreLe32(bytes, RecordChecksum(entries));
    EncodeEntries(entries, bytes + 4);

    char path[kMaxPathChars];
    if (!ResolveDataPath(relativePath, path)) {
        return false;
    }

    // The old file stays locked until the new one has taken its name, so a
    // reader that locks never sees the file while we replace it.
    int lockFd = OpenLocked(path);
    if (lockFd < 0 && errno != ENOENT) {
        return false;
    }
    bool ok = ReplaceFileContents(path, bytes, sizeof bytes);
    if (lockFd >= 0 && close(lockFd) != 0) {
        ok = false;
    }
    return ok;
}

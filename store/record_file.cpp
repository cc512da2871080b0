/*
 * Packs five 32-bit entries behind a checksum and reads, replaces or merges that record on disk.
 * The checksum and the writer share one entry encoder, so the sum covers the same bytes the file
 * holds. Reading and updating share one decoder, which tells a short or mismatched record from a
 * failed read. An update hands RewriteFile an object that decodes the old file, merges into the
 * caller's array and supplies the new bytes.
 */
#include "store/record_file.h"

#include "platform/little_endian.h"
#include "store/data_path.h"
#include "store/file_replace.h"

#include <cstring>

namespace {

void EncodeEntries(const int32_t (&entries)[kRecordEntryCount], unsigned char* bytes) {
  for (int i = 0; i < kRecordEntryCount; ++i) {
    // The cast keeps the bit pattern, so negative entries survive a round trip: -1 is stored as
    // four FF bytes.
    platform::WriteLittleEndian32(bytes + 4 * i, static_cast<uint32_t>(entries[i]));
  }
}

// Reads the first 24 bytes of an open file; the entries are taken when all
// 24 arrived, whatever the checksum says. Missing is not given here.
RecordRead ReadOpenRecord(platform::FileHandle file, int32_t (&entries)[kRecordEntryCount]) {
  unsigned char bytes[kRecordFileBytes] = {};
  size_t got = 0;
  if (!platform::ReadFile(file, bytes, sizeof bytes, got)) {
    return RecordRead::Failed;
  }
  // A short file is not a read error: 10 bytes give Damaged, which an update may overwrite, while
  // Failed stops it. Bytes past the 24th are not looked at.
  if (got < sizeof bytes) {
    return RecordRead::Damaged;
  }
  for (int i = 0; i < kRecordEntryCount; ++i) {
    entries[i] = static_cast<int32_t>(platform::ReadLittleEndian32(bytes + 4 + 4 * i));
  }
  return RecordChecksum(entries) == platform::ReadLittleEndian32(bytes) ? RecordRead::Read
                                                                        : RecordRead::Damaged;
}

void EncodeRecord(const int32_t (&entries)[kRecordEntryCount],
                  unsigned char (&bytes)[kRecordFileBytes]) {
  platform::WriteLittleEndian32(bytes, RecordChecksum(entries));
  EncodeEntries(entries, bytes + 4);
}

// Takes the file's valid ranking, merged, in place of the given entries.
class RecordUpdate final : public RewriteContents {
 public:
  RecordUpdate(int32_t (&entries)[kRecordEntryCount], RecordMerge* merge)
      : entries_(entries), merge_(merge) {}

  Rewrite Build(platform::FileHandle old, const unsigned char*& bytes, size_t& size) override {
    bool unchanged = false;
    if (old != platform::FileHandle::None) {
      int32_t onDisk[kRecordEntryCount];
      const RecordRead read = ReadOpenRecord(old, onDisk);
      // Failing here keeps a file that could not be read from being replaced.
      if (read == RecordRead::Failed) {
        return Rewrite::Fail;
      }
      if (read == RecordRead::Read) {
        memcpy(entries_, onDisk, sizeof onDisk);
        if (merge_ != nullptr) {
          merge_->Merge(entries_);
        }
        // Compared after the merge, so a merge that changes nothing, or no merge at all, gives
        // Keep.
        unchanged = memcmp(entries_, onDisk, sizeof onDisk) == 0;
      }
    }
    EncodeRecord(entries_, bytes_);
    // The caller gets a pointer into this object, which must therefore outlive the write.
    bytes = bytes_;
    size = sizeof bytes_;
    return unchanged ? Rewrite::Keep : Rewrite::Write;
  }

 private:
  int32_t (&entries_)[kRecordEntryCount];
  RecordMerge* merge_;
  unsigned char bytes_[kRecordFileBytes] = {};
};

}  // namespace

uint32_t RecordChecksum(const int32_t (&entries)[kRecordEntryCount]) {
  unsigned char bytes[4 * kRecordEntryCount];
  EncodeEntries(entries, bytes);

  uint32_t accumulator = kRecordChecksumInitial;
  for (const unsigned char b : bytes) {
    const uint32_t value = b;
    // The largest step, 2147483646 + 255 * 255 * 7919 + 104729 = 2662521350, still fits in 32
    // bits, so one reduction per byte is enough.
    accumulator =
        (accumulator + value * value * kRecordChecksumMultiplier + kRecordChecksumAddend) %
        kRecordChecksumModulus;
  }
  return accumulator;
}

RecordRead ReadRecordFileStatus(int32_t (&entries)[kRecordEntryCount], const char* relativePath) {
  char path[kMaxPathChars];
  if (!ResolveDataPath(relativePath, path)) {
    return RecordRead::Failed;
  }
  platform::FileHandle file = platform::FileHandle::None;
  const LockedOpen opened = OpenLockedFile(path, file);
  if (opened == LockedOpen::Missing) {
    return RecordRead::Missing;
  }
  if (opened != LockedOpen::Opened) {
    return RecordRead::Failed;
  }
  // The entries reach the caller only once the file is closed.
  int32_t read[kRecordEntryCount];
  // Starting from the caller's values makes the copy back harmless after a short read, which fills
  // in no entries.
  memcpy(read, entries, sizeof read);
  const RecordRead result = ReadOpenRecord(file, read);
  // Closing also drops the lock.
  if (!platform::CloseFile(file) || result == RecordRead::Failed) {
    return RecordRead::Failed;
  }
  memcpy(entries, read, sizeof read);
  return result;
}

bool ReadRecordFile(int32_t (&entries)[kRecordEntryCount], const char* relativePath) {
  return ReadRecordFileStatus(entries, relativePath) == RecordRead::Read;
}

bool WriteRecordFile(const int32_t (&entries)[kRecordEntryCount], const char* relativePath) {
  unsigned char bytes[kRecordFileBytes];
  EncodeRecord(entries, bytes);
  char path[kMaxPathChars];
  if (!ResolveDataPath(relativePath, path)) {
    return false;
  }
  return ReplaceFileContents(path, bytes, sizeof bytes);
}

bool UpdateRecordFile(int32_t (&entries)[kRecordEntryCount], RecordMerge* merge,
                      const char* relativePath) {
  char path[kMaxPathChars];
  if (!ResolveDataPath(relativePath, path)) {
    return false;
  }
  RecordUpdate update(entries, merge);
  // Build changes entries before the write, so they may hold the merged ranking even when this
  // returns false.
  return RewriteFile(path, update);
}

// The record file: the five best turn counts in 24 little-endian bytes,
// guarded by a checksum, with its read, write and checksum.
#pragma once

#include <cstdint>

inline constexpr int kRecordEntryCount = 5;
inline constexpr int kRecordFileBytes = 4 + 4 * kRecordEntryCount;
// The record file's relative name, formatted with the program's short name;
// the one pattern for the save after a game and the read at start-up.
inline constexpr const char* kRecordPathFormat = "data\\%s.sav";

// The four constants of the checksum. They are part of the file format:
// a file is accepted only by builds that use the same four.
inline constexpr uint32_t kRecordChecksumInitial = 0x2F1C3B5Du;
inline constexpr uint32_t kRecordChecksumMultiplier = 7919u;
inline constexpr uint32_t kRecordChecksumAddend = 104729u;
inline constexpr uint32_t kRecordChecksumModulus = 2147483647u;

// No step of the sum may leave 32 bits, and one byte's largest term must
// stay below the modulus; together these make any single changed byte
// change the checksum.
static_assert(kRecordChecksumMultiplier >= 1);
static_assert(kRecordChecksumInitial < kRecordChecksumModulus);
static_assert(255ull * 255ull * kRecordChecksumMultiplier < kRecordChecksumModulus);
static_assert(kRecordChecksumModulus - 1ull + 255ull * 255ull * kRecordChecksumMultiplier +
                  kRecordChecksumAddend <
              (1ull << 32));

// The checksum over the entries' 20 bytes, each entry least significant
// byte first (bytes 4 to 23 of the file). Always below the modulus.
uint32_t RecordChecksum(const int32_t (&entries)[kRecordEntryCount]);

enum class RecordRead {
  Read,     // 24 bytes with a matching checksum
  Missing,  // no file
  Damaged,  // shorter than 24 bytes, or the checksum does not match
  Failed,   // anything else: no path, locked for longer than the wait,
            // not a regular file, unreadable
};

// Reads the file at the resolved relative path under its lock, waiting for
// another copy of the program that holds it. After a checksum mismatch the
// array holds the file's entries; after any other failure it is untouched.
RecordRead ReadRecordFileStatus(int32_t (&entries)[kRecordEntryCount], const char* relativePath);

// The same, true only when the status is Read.
bool ReadRecordFile(int32_t (&entries)[kRecordEntryCount], const char* relativePath);

// Writes the entries with their checksum to the resolved relative path by
// way of a new file, so that a failed write leaves the old file whole.
// Fails when the old file stays locked by another open.
bool WriteRecordFile(const int32_t (&entries)[kRecordEntryCount], const char* relativePath);

// This run's change to the ranking the file holds now.
class RecordMerge {
 public:
  virtual void Merge(int32_t (&entries)[kRecordEntryCount]) = 0;

 protected:
  ~RecordMerge() = default;
};

// The write for a file that another copy of the program may have changed
// since we read it. Under the file's lock: when the file holds a valid
// ranking, entries become its entries and merge (if any) is applied to
// them; otherwise (missing, short, bad checksum) entries stay as given.
// The result is written unless the file holds exactly it already, so a
// valid file is never replaced by an older picture of it. Fails like
// WriteRecordFile, and when a file is there that cannot be read.
bool UpdateRecordFile(int32_t (&entries)[kRecordEntryCount], RecordMerge* merge,
                      const char* relativePath);

// The same with no merge: a valid file is kept as it is.
inline bool UpdateRecordFile(int32_t (&entries)[kRecordEntryCount], const char* relativePath) {
  return UpdateRecordFile(entries, static_cast<RecordMerge*>(nullptr), relativePath);
}

// The same with the merge as anything callable on the entries.
template <typename Fn>
bool UpdateRecordFile(int32_t (&entries)[kRecordEntryCount], const char* relativePath, Fn&& fn) {
  class Call final : public RecordMerge {
   public:
    explicit Call(Fn& fn) : fn_(fn) {}
    void Merge(int32_t (&merged)[kRecordEntryCount]) override { fn_(merged); }

   private:
    Fn& fn_;
  };
  Call call(fn);
  return UpdateRecordFile(entries, &call, relativePath);
}

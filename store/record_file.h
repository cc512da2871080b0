// The record file: the five best turn counts in 24 little-endian bytes,
// guarded by a checksum, with its read, write and checksum.
#pragma once

#include <cstdint>

inline constexpr int kRecordEntryCount = 5;
inline constexpr int kRecordFileBytes = 4 + 4 * kRecordEntryCount;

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
                  kRecordChecksumAddend < (1ull << 32));

// The checksum over the entries' 20 bytes, each entry least significant
// byte first (bytes 4 to 23 of the file). Always below the modulus.
uint32_t RecordChecksum(const int32_t (&entries)[kRecordEntryCount]);

// Reads the file at the resolved relative path. True only if 24 bytes were
// read and the checksum matches. After a checksum mismatch the array holds
// the file's entries; after any other failure it is untouched. A file that
// another open holds locked fails.
bool ReadRecordFile(int32_t (&entries)[kRecordEntryCount], const char* relativePath);

// Writes the entries with their checksum to the resolved relative path by
// way of a temporary file, so that a failed write leaves the old file whole.
// Fails when the old file is locked by another open.
bool WriteRecordFile(const int32_t (&entries)[kRecordEntryCount], const char* relativePath);

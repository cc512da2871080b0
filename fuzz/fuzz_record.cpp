// Fuzz target for the record file: any bytes as data/flipwell.sav go through
// ReadRecordFile. The read must accept exactly the files whose first 24
// bytes carry a matching checksum, hand over the entries as stored (also on
// a mismatch), leave the caller's array alone for a short file, and an
// accepted ranking written back must give the same 24 bytes.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_folder.h"
#include "platform/little_endian.h"
#include "store/record_file.h"

namespace {

constexpr const char* kRelativePath = "data\\flipwell.sav";
constexpr const char* kFilePath = "data/flipwell.sav";
constexpr int32_t kUntouched = 0x5A5A5A5A;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  EnterFuzzFolder();
  mkdir("data", 0777);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  WriteFuzzFile(kFilePath, data, size);

  int32_t entries[kRecordEntryCount];
  for (int32_t& entry : entries) entry = kUntouched;
  const bool read = ReadRecordFile(entries, kRelativePath);

  if (size < static_cast<size_t>(kRecordFileBytes)) {
    FUZZ_CHECK(!read);
    for (int32_t entry : entries) FUZZ_CHECK(entry == kUntouched);
    return 0;
  }
  int32_t stored[kRecordEntryCount];
  for (int i = 0; i < kRecordEntryCount; ++i) {
    stored[i] = static_cast<int32_t>(platform::ReadLittleEndian32(data + 4 + 4 * i));
    FUZZ_CHECK(entries[i] == stored[i]);
  }
  FUZZ_CHECK(read == (RecordChecksum(stored) == platform::ReadLittleEndian32(data)));
  if (!read) return 0;

  FUZZ_CHECK(WriteRecordFile(entries, kRelativePath));
  uint8_t written[kRecordFileBytes + 1];
  FUZZ_CHECK(ReadFuzzFile(kFilePath, written, sizeof written) == kRecordFileBytes);
  FUZZ_CHECK(std::memcmp(written, data, kRecordFileBytes) == 0);
  return 0;
}

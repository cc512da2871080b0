/*
 * Checks the record file, 24 bytes made of a checksum and five 32-bit entries in little-endian
 * order. Tests write and read back through the record functions, or put bytes in place themselves
 * and see whether the read takes them. The failure tests add held locks, size limits, odd paths
 * and steps that the fake platform refuses, then compare the file's bytes and the folder listing,
 * so that a half-written or leftover file shows. The fake's state is shared between tests, so
 * those that use it reset it first and before they end or read back.
 */
#include "store/record_file.h"

#include "platform/fake/fake_platform.h"
#include "store/file_replace.h"
#include "tests/store/store_test_folder.h"

#include <cstdint>
#include <set>
#include <string>

using store_test::FileSizeLimit;
using store_test::Fixture;
using store_test::FolderNames;
using store_test::ForeignLock;
using store_test::ReadBytes;
using store_test::WriteBytes;

namespace {

// The record calls take the name with a backslash, and the file appears under the path with a
// slash, which the tests use for their own system calls.
constexpr const char* kRecordName = "data\\flipwell.sav";
constexpr const char* kRecordPath = "data/flipwell.sav";

using Entries = int32_t[kRecordEntryCount];

std::vector<std::string> Names(std::initializer_list<const char*> names) {
  return std::vector<std::string>(names.begin(), names.end());
}

void ExpectEntries(const Entries& actual, std::initializer_list<int32_t> expected) {
  // The size check keeps the loop inside the array. A fatal failure here leaves only this helper,
  // so the calling test goes on after it.
  ASSERT_EQ(expected.size(), static_cast<size_t>(kRecordEntryCount));
  int i = 0;
  for (const int32_t value : expected) {
    EXPECT_EQ(actual[i], value) << "entry " << i;
    ++i;
  }
}

}  // namespace

TEST(RecordChecksumTest, AnySingleChangedByteChangesTheChecksum) {
  // Every value of every one of the 20 bytes, over a few surroundings:
  // within each position all 256 checksums must differ.
  const Entries bases[] = {
      {0, 0, 0, 0, 0},
      {-1, -1, -1, -1, -1},
      {12, 30, 45, 999, 0x5A5A5A5A},
  };
  for (const Entries& base : bases) {
    for (int position = 0; position < 4 * kRecordEntryCount; ++position) {
      std::set<uint32_t> seen;
      for (int value = 0; value < 256; ++value) {
        Entries entries;
        std::copy(std::begin(base), std::end(base), std::begin(entries));
        // Unsigned, so that negative entries can be masked and shifted bit by bit.
        uint32_t word = static_cast<uint32_t>(entries[position / 4]);
        // Position 6, for example, is entry 1 with a shift of 16: its third byte counted from the
        // low end, which is also the third in the file.
        const int shift = 8 * (position % 4);
        word = (word & ~(0xFFu << shift)) | static_cast<uint32_t>(value) << shift;
        entries[position / 4] = static_cast<int32_t>(word);
        const uint32_t checksum = RecordChecksum(entries);
        EXPECT_LT(checksum, kRecordChecksumModulus);
        seen.insert(checksum);
      }
      // A set of 256 means that no two values of this byte share a checksum, so changing any one
      // byte to another value is noticed for these bases.
      EXPECT_EQ(seen.size(), 256u) << "position " << position;
    }
  }
}

TEST(RecordChecksumTest, DependsOnTheBytesNotTheirOrder) {
  const Entries ranked = {12, 30, 45, 0, 0};
  const Entries swapped = {30, 12, 45, 0, 0};
  // 12 << 8 moves the byte 12 from the lowest place to the next one. The same bytes are present in
  // another order, so the checksum stays the same.
  const Entries bytesMoved = {12 << 8, 30, 45, 0, 0};
  EXPECT_EQ(RecordChecksum(ranked), RecordChecksum(swapped));
  EXPECT_EQ(RecordChecksum(ranked), RecordChecksum(bytesMoved));
}

using RecordFileTest = StoreFolderTest;

TEST_F(RecordFileTest, WritesTheExactLittleEndianLayout) {
  // The values show byte order and sign: 0x01020304 must be stored as 04 03 02 01, and -2 as FE FF
  // FF FF.
  const Entries entries = {1, -2, 0x01020304, INT32_MIN, INT32_MAX};
  ASSERT_TRUE(WriteRecordFile(entries, kRecordName));

  const std::string bytes = ReadBytes(kRecordPath).value_or("");
  ASSERT_EQ(bytes.size(), 24u);
  const uint32_t checksum = RecordChecksum(entries);
  // The checksum bytes are computed, so this test fixes only their place and order; the value
  // itself is pinned by the test with the committed file.
  const unsigned char expected[24] = {
      static_cast<unsigned char>(checksum),
      static_cast<unsigned char>(checksum >> 8),
      static_cast<unsigned char>(checksum >> 16),
      static_cast<unsigned char>(checksum >> 24),
      0x01,
      0x00,
      0x00,
      0x00,
      0xFE,
      0xFF,
      0xFF,
      0xFF,
      0x04,
      0x03,
      0x02,
      0x01,
      0x00,
      0x00,
      0x00,
      0x80,
      0xFF,
      0xFF,
      0xFF,
      0x7F,
  };
  // The size is passed because the array contains zero bytes, at which a plain C string would end.
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
  EXPECT_EQ(FolderNames("data"), Names({"flipwell.sav"}));
}

TEST_F(RecordFileTest, CommittedFileKeepsReading) {
  // A file made once with this build's checksum: a change of the format
  // constants or the layout shows here.
  ASSERT_EQ(mkdir("data", 0777), 0);
  WriteBytes(kRecordPath, Fixture("records/ranking.sav"));
  Entries entries = {};
  ASSERT_TRUE(ReadRecordFile(entries, kRecordName));
  ExpectEntries(entries, {12, 30, 45, 0, 0});
  // The literal ties the checksum to a known number. Writing and reading back alone would still
  // pass if both sides changed together.
  EXPECT_EQ(RecordChecksum(entries), 0x30AF0884u);
}

TEST_F(RecordFileTest, NoFileFailsThenAFreshFileReadsBack) {
  Entries entries = {7, 7, 7, 7, 7};
  EXPECT_FALSE(ReadRecordFile(entries, kRecordName));
  // The sevens must survive, since a caller may go on with its own entries after a failed read.
  ExpectEntries(entries, {7, 7, 7, 7, 7});
  EXPECT_TRUE(FolderNames("data").empty()) << "the read makes the folder, not the file";

  // Five zeros are a valid record and must not be taken for an absent or empty file.
  const Entries zeros = {};
  ASSERT_TRUE(WriteRecordFile(zeros, kRecordName));
  ASSERT_TRUE(ReadRecordFile(entries, kRecordName));
  ExpectEntries(entries, {0, 0, 0, 0, 0});
  EXPECT_EQ(ReadBytes(kRecordPath).value_or("").size(), 24u);
}

TEST_F(RecordFileTest, ReadsFilesByTheirFirst24Bytes) {
  struct Case {
    const char* fixture;
    bool accepted;
    // The array after the read: the sentinel when the read failed
    // before the entries were taken.
    std::initializer_list<int32_t> entries;
  };
  const std::initializer_list<int32_t> untouched = {-9, -9, -9, -9, -9};
  // Fewer than 24 bytes leave the array alone, but a wrong checksum is found only after the
  // entries were taken, so the caller's array then holds the refused numbers and must not be used.
  // A 25th byte is ignored. Swapped entries pass because the checksum does not depend on order,
  // and negative ones pass because the read checks no range.
  const Case cases[] = {
      {"records/empty.sav", false, untouched},
      {"records/short_23.sav", false, untouched},
      {"records/long_25.sav", true, {12, 30, 45, 0, 0}},
      {"records/changed_entry.sav", false, {12, 31, 45, 0, 0}},
      {"records/changed_checksum.sav", false, {12, 30, 45, 0, 0}},
      {"records/swapped.sav", true, {30, 12, 45, 0, 0}},
      {"records/negative.sav", true, {-5, 7, INT32_MIN, 3, 0}},
  };
  ASSERT_EQ(mkdir("data", 0777), 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fixture);
    WriteBytes(kRecordPath, Fixture(c.fixture));
    Entries entries = {-9, -9, -9, -9, -9};
    EXPECT_EQ(ReadRecordFile(entries, kRecordName), c.accepted);
    ExpectEntries(entries, c.entries);
  }
}

TEST_F(RecordFileTest, LockedFileFailsReadAndWriteAndStaysAsItWas) {
  // Starts from no error lines, so that the count of two below belongs to the two refused calls
  // alone.
  fake::ResetFake();
  const Entries old = {3, 4, 5, 0, 0};
  ASSERT_TRUE(WriteRecordFile(old, kRecordName));
  const std::string before = ReadBytes(kRecordPath).value_or("");
  {
    // The lock is held for this block only; the same file must read normally once the block has
    // ended.
    ForeignLock lock(kRecordPath);
    ASSERT_TRUE(lock.Locked());
    Entries entries = {-9, -9, -9, -9, -9};
    EXPECT_FALSE(ReadRecordFile(entries, kRecordName));
    ExpectEntries(entries, {-9, -9, -9, -9, -9});
    const Entries fresh = {1, 2, 3, 4, 5};
    EXPECT_FALSE(WriteRecordFile(fresh, kRecordName));
    EXPECT_EQ(ReadBytes(kRecordPath), before);
    EXPECT_EQ(FolderNames("data"), Names({"flipwell.sav"}));
  }
  // One line for standard error each time: the file, and that its lock was held.
  const std::vector<std::string>& lines = fake::Fake().errorLines;
  ASSERT_EQ(lines.size(), 2u);
  const std::string path = store_test::CurrentDirectory() + "/" + kRecordPath;
  for (const std::string& line : lines) {
    // rfind with start 0 matches only at the very beginning, so this checks how the line starts
    // and leaves its ending free.
    EXPECT_EQ(line.rfind(path + ": another program has held the file's lock (flock)", 0), 0u)
        << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
  }
  Entries entries = {};
  EXPECT_TRUE(ReadRecordFile(entries, kRecordName));
  ExpectEntries(entries, {3, 4, 5, 0, 0});
  EXPECT_EQ(lines.size(), 2u) << "a lock that is free says nothing";
  fake::ResetFake();
}

TEST_F(RecordFileTest, FailedWriteLeavesTheOldFileWhole) {
  const Entries old = {3, 4, 5, 0, 0};
  ASSERT_TRUE(WriteRecordFile(old, kRecordName));
  const Entries fresh = {1, 2, 3, 4, 5};
  {
    // The new bytes stop after ten, as on a full disk.
    FileSizeLimit limit(10);
    // A record has 24 bytes, so a limit of ten breaks the write off inside the second entry.
    EXPECT_FALSE(WriteRecordFile(fresh, kRecordName));
  }
  EXPECT_EQ(FolderNames("data"), Names({"flipwell.sav"})) << "the temporary file must go";
  Entries entries = {};
  EXPECT_TRUE(ReadRecordFile(entries, kRecordName));
  ExpectEntries(entries, {3, 4, 5, 0, 0});
}

TEST_F(RecordFileTest, SomethingElseInThePathFails) {
  struct Case {
    const char* what;
    void (*make)();
  };
  // The listing after the loop sees only what the last case left, so the FIFO must stay last.
  // Opening a FIFO for reading normally waits for a writer; both calls have to refuse it instead
  // of hanging.
  const Case cases[] = {
      {"a file where the data folder should be", [] { WriteBytes("data", "x"); }},
      {"a folder where the file should be",
       [] {
         ASSERT_EQ(mkdir("data", 0777), 0);
         ASSERT_EQ(mkdir(kRecordPath, 0777), 0);
       }},
      {"a FIFO where the file should be",
       [] {
         ASSERT_EQ(mkdir("data", 0777), 0);
         ASSERT_EQ(mkfifo(kRecordPath, 0666), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code error;
    std::filesystem::remove_all("data", error);
    // An ASSERT inside the lambda leaves only the lambda, so this wrapper is what stops the test
    // when the setup failed.
    ASSERT_NO_FATAL_FAILURE(c.make());
    Entries entries = {};
    EXPECT_FALSE(ReadRecordFile(entries, kRecordName));
    EXPECT_FALSE(WriteRecordFile(entries, kRecordName));
  }
  // Nothing of ours was left beside the FIFO.
  EXPECT_EQ(FolderNames("data"), Names({"flipwell.sav"}));
}

TEST_F(RecordFileTest, LinksAreFollowedAsFarAsTheSystemFollowsThem) {
  // data/flipwell.sav -> hop1 -> ... -> hopN -> ranking.sav, or a loop.
  struct Case {
    const char* what;
    int hops;   // links after the first
    bool loop;  // the last hop leads back to the first link
    bool works;
  };
  // The first link counts as well, so 39 hops make 40 links. In the loop, hop1 leads back to
  // flipwell.sav and ranking.sav is reached by no link.
  const Case cases[] = {
      {"40 links", 39, false, true},
      {"41 links", 40, false, false},
      {"a loop of two", 1, true, false},
  };
  const Entries old = {3, 4, 5, 0, 0};
  const Entries fresh = {1, 2, 3, 4, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code error;
    std::filesystem::remove_all("data", error);
    ASSERT_EQ(mkdir("data", 0777), 0);
    ASSERT_TRUE(WriteRecordFile(old, kRecordName));
    // The valid record moves to the far end of the chain, which frees its old name for the first
    // link.
    ASSERT_EQ(rename(kRecordPath, "data/ranking.sav"), 0);
    ASSERT_EQ(symlink("hop1", kRecordPath), 0);
    for (int i = 1; i <= c.hops; ++i) {
      // With 39 hops, hop1 leads to hop2 and so on, and hop39 leads to ranking.sav. Targets carry
      // no folder because a relative link is resolved from the folder it lies in.
      const std::string next = i < c.hops ? "hop" + std::to_string(i + 1)
                               : c.loop   ? "flipwell.sav"
                                          : "ranking.sav";
      ASSERT_EQ(symlink(next.c_str(), ("data/hop" + std::to_string(i)).c_str()), 0);
    }
    const std::vector<std::string> names = FolderNames("data");
    const std::optional<std::string> before = ReadBytes("data/ranking.sav");

    Entries entries = {};
    EXPECT_EQ(ReadRecordFile(entries, kRecordName), c.works);
    EXPECT_EQ(WriteRecordFile(fresh, kRecordName), c.works);
    // The same names before and after show that the write added no file, and that in the failing
    // cases nothing was removed either.
    EXPECT_EQ(FolderNames("data"), names) << "every link stays a link, nothing is left beside";
    if (c.works) {
      ASSERT_TRUE(ReadRecordFile(entries, kRecordName));
      ExpectEntries(entries, {1, 2, 3, 4, 5});
    } else {
      // A write that gives up on the chain must not have touched the record at its end.
      EXPECT_EQ(ReadBytes("data/ranking.sav"), before);
    }
  }
}

TEST_F(RecordFileTest, CurrentDirectoryOf242CharactersFailsBeforeTheFileIsTouched) {
  struct Case {
    size_t cwdLength;
    bool works;
  };
  // With the 17-character name the full path reaches 259 characters at
  // a current directory of 241.
  const Case cases[] = {{241, true}, {242, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cwdLength);
    // The case before ended in a deep folder, so the test returns to the top before it clears
    // everything away.
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    std::error_code error;
    for (const auto& name : FolderNames(".")) {
      std::filesystem::remove_all(name, error);
    }
    ASSERT_NO_FATAL_FAILURE(EnterFolderOfLength(c.cwdLength));
    const Entries written = {8, 9, 10, 0, 0};
    Entries read = {};
    // The write comes first, so in the refused case it would be the one to create the data folder
    // if the length were checked too late.
    EXPECT_EQ(WriteRecordFile(written, kRecordName), c.works);
    EXPECT_EQ(ReadRecordFile(read, kRecordName), c.works);
    if (c.works) {
      ExpectEntries(read, {8, 9, 10, 0, 0});
    } else {
      EXPECT_TRUE(FolderNames(".").empty()) << "no data folder may appear";
    }
  }
}

namespace {

// The merge of a save: adds one result behind equal ones, as the board does.
void AddTwentySeven(int32_t (&entries)[kRecordEntryCount], int& merges) {
  ++merges;
  int i = 0;
  // A zero is a free place and ends the ranking. Equal entries are passed over, so the new 27 goes
  // behind them; if five entries are 27 or less, i reaches 5 and nothing is added.
  while (i < kRecordEntryCount && entries[i] != 0 && entries[i] <= 27) {
    ++i;
  }
  // Runs from the back so that each entry is copied before it is overwritten. {26, 30, 0, 0, 0}
  // becomes {26, 27, 30, 0, 0}, and in a full ranking the last entry drops out.
  for (int j = kRecordEntryCount - 1; j > i; --j) {
    entries[j] = entries[j - 1];
  }
  if (i < kRecordEntryCount) {
    entries[i] = 27;
  }
}

}  // namespace

TEST_F(RecordFileTest, UpdateMergesIntoAValidFileAndWritesTheGivenEntriesOverAnyOther) {
  struct Case {
    const char* what;
    std::string before;  // the file's bytes; empty for no file
    bool merged;         // the merge ran on the file's entries
    std::initializer_list<int32_t> after;
  };
  // What another copy of the program stored meanwhile.
  const Entries other = {26, 30, 0, 0, 0};
  ASSERT_TRUE(WriteRecordFile(other, kRecordName));
  const std::string valid = ReadBytes(kRecordPath).value_or("");
  std::string badChecksum = valid;
  // Flips one bit of the stored checksum and leaves the entries as they are, so only the checksum
  // test can refuse this file.
  badChecksum[0] ^= 1;
  // With a valid file the merge starts from the file's entries, so the 40 of this run's board does
  // not appear in the result. In the other three cases the merge is not run, because the given
  // entries already contain the 27.
  const Case cases[] = {
      {"valid file: the result joins its ranking", valid, true, {26, 27, 30, 0, 0}},
      {"no file: this run's entries", "", false, {27, 40, 0, 0, 0}},
      {"short file: this run's entries", valid.substr(0, 23), false, {27, 40, 0, 0, 0}},
      {"bad checksum: this run's entries", badChecksum, false, {27, 40, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Also removes the file written for the setup or by the case before, so that the "no file"
    // case really has none.
    std::remove(kRecordPath);
    if (!c.before.empty()) {
      WriteBytes(kRecordPath, c.before);
    }
    Entries entries = {27, 40, 0, 0, 0};  // this run's board, with its result
    int merges = 0;
    ASSERT_TRUE(UpdateRecordFile(
        entries, kRecordName,
        [&merges](int32_t(&merged)[kRecordEntryCount]) { AddTwentySeven(merged, merges); }));
    EXPECT_EQ(merges, c.merged ? 1 : 0);
    // The caller's array must end up equal to the file, so that the program goes on with what was
    // stored.
    ExpectEntries(entries, c.after);
    Entries onDisk = {};
    ASSERT_TRUE(ReadRecordFile(onDisk, kRecordName));
    ExpectEntries(onDisk, c.after);
    EXPECT_EQ(FolderNames("data"), Names({"flipwell.sav"}));
  }
}

TEST_F(RecordFileTest, UpdateThatChangesNothingLeavesTheFileAlone) {
  // A fresh file wanted at start-up, but another copy made one meanwhile.
  const Entries theirs = {12, 20, 30, 0, 0};
  ASSERT_TRUE(WriteRecordFile(theirs, kRecordName));
  struct stat before;
  ASSERT_EQ(stat(kRecordPath, &before), 0);
  // Zeros stand for a fresh board. The valid file wins over them, and with no merge given there is
  // nothing to write.
  Entries entries = {};
  ASSERT_TRUE(UpdateRecordFile(entries, kRecordName));
  ExpectEntries(entries, {12, 20, 30, 0, 0});
  struct stat after;
  ASSERT_EQ(stat(kRecordPath, &after), 0);
  // A replaced file would be a new one with another inode number, so an equal number shows that no
  // new file was put in its place.
  EXPECT_EQ(after.st_ino, before.st_ino);
}

TEST_F(RecordFileTest, FileReplacedWhileWeWaitedForItsLockIsReadAsReplaced) {
  // Another copy holds the lock and saves its result meanwhile; the read
  // and the update that waited must take its new file, not the old one.
  const Entries old = {30, 40, 0, 0, 0};
  const Entries theirs = {26, 30, 40, 0, 0};
  ASSERT_TRUE(WriteRecordFile(theirs, kRecordName));
  const std::string theirImage = ReadBytes(kRecordPath).value_or("");
  for (const bool updating : {false, true}) {
    SCOPED_TRACE(updating ? "update" : "read");
    // Put back for each round, since the round before ended with the other copy's file in place.
    ASSERT_TRUE(WriteRecordFile(old, kRecordName));
    // A flock lock belongs to the opened file, not to its name. After the replacement, the one
    // that waited holds the lock of a file that is no longer at this path, so it has to open the
    // path again.
    store_test::ReplaceWhileLocked other(kRecordPath, theirImage, 100);
    ASSERT_TRUE(other.Ready());
    Entries entries = {30, 40, 0, 0, 0};
    if (updating) {
      int merges = 0;
      ASSERT_TRUE(UpdateRecordFile(
          entries, kRecordName,
          [&merges](int32_t(&merged)[kRecordEntryCount]) { AddTwentySeven(merged, merges); }));
      // Merging into the old file would give {27, 30, 40, 0, 0} and lose the other copy's 26.
      ExpectEntries(entries, {26, 27, 30, 40, 0});
    } else {
      ASSERT_TRUE(ReadRecordFile(entries, kRecordName));
      ExpectEntries(entries, {26, 30, 40, 0, 0});
    }
    EXPECT_TRUE(other.Finish());
    // Read again from disk, because the array alone would not show whether the update's result was
    // stored or overwritten.
    ASSERT_TRUE(ReadRecordFile(entries, kRecordName));
    ExpectEntries(entries, updating ? std::initializer_list<int32_t>{26, 27, 30, 40, 0}
                                    : std::initializer_list<int32_t>{26, 30, 40, 0, 0});
  }
}

TEST_F(RecordFileTest, EachFailingStepOfAWriteLeavesTheOldFileWholeAndNothingBeside) {
  using platform::FileStep;
  struct Case {
    FileStep step;
    bool replacing;  // a file is there to be replaced
    bool works;      // the write goes through all the same
  };
  // A refused Link is survived only when a file is being replaced, because the rename can then
  // finish the job; when creating, the same refusal fails the write. A refused CreateHidden is
  // survived in both situations.
  const Case cases[] = {
      {FileStep::Open, true, false},
      {FileStep::Lock, true, false},
      {FileStep::Create, true, false},
      {FileStep::Write, true, false},
      {FileStep::Flush, true, false},
      // A new file that cannot be given a name is written again as a
      // named temporary, which the rename puts in place.
      {FileStep::Link, true, true},
      {FileStep::Rename, true, false},
      // A file system without unnamed files: a named temporary instead.
      {FileStep::CreateHidden, true, true},
      {FileStep::CreateHidden, false, true},
      {FileStep::Create, false, false},
      {FileStep::Write, false, false},
      {FileStep::Link, false, false},
  };
  const Entries old = {3, 4, 5, 0, 0};
  const Entries fresh = {1, 2, 3, 4, 5};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    SCOPED_TRACE(c.replacing ? "replacing" : "creating");
    fake::ResetFake();
    std::error_code error;
    std::filesystem::remove_all("data", error);
    if (c.replacing) {
      // The old file is written before a step is set to fail, or this setup would be refused too.
      ASSERT_TRUE(WriteRecordFile(old, kRecordName));
    }
    // Holds no value when nothing is there, so the later comparison also covers that a failed
    // creation left no file.
    const std::optional<std::string> before = ReadBytes(kRecordPath);
    fake::Fake().failFileSteps[c.step] = -1;
    EXPECT_EQ(WriteRecordFile(fresh, kRecordName), c.works);
    // A refused lock is given up only after the whole wait, on the fake's clock.
    EXPECT_EQ(fake::Fake().now, c.step == FileStep::Lock ? kFileLockWaitMilliseconds : 0u);
    // Comes after the clock was read, which the reset clears, and before the read below, which
    // would otherwise meet the same refused step.
    fake::ResetFake();
    if (c.works) {
      Entries entries = {};
      EXPECT_TRUE(ReadRecordFile(entries, kRecordName));
      ExpectEntries(entries, {1, 2, 3, 4, 5});
    } else {
      EXPECT_EQ(ReadBytes(kRecordPath), before);
    }
    // One file remains if it was there before or the write worked. Otherwise the folder must be
    // empty, with no temporary file in it.
    EXPECT_EQ(FolderNames("data"), c.replacing || c.works ? Names({"flipwell.sav"}) : Names({}));
  }
}

TEST_F(RecordFileTest, LinkedFileStaysALinkAndReadOnlyFileIsNotReplaced) {
  ASSERT_EQ(mkdir("data", 0777), 0);
  ASSERT_EQ(mkdir("keep", 0777), 0);
  const Entries old = {3, 4, 5, 0, 0};
  const Entries fresh = {1, 2, 3, 4, 5};
  // The target is relative to the data folder in which the link lies, hence the "../".
  ASSERT_EQ(symlink("../keep/ranking.sav", kRecordPath), 0);
  // The first write has to create the target through the dangling link; the second replaces an
  // existing target.
  ASSERT_TRUE(WriteRecordFile(old, kRecordName)) << "a link to nothing yet";
  ASSERT_TRUE(WriteRecordFile(fresh, kRecordName));
  std::error_code error;
  EXPECT_EQ(std::filesystem::read_symlink(kRecordPath, error).string(), "../keep/ranking.sav");
  Entries entries = {};
  ASSERT_TRUE(ReadRecordFile(entries, kRecordName));
  ExpectEntries(entries, {1, 2, 3, 4, 5});
  // Shows that the folder of the real file is left without a temporary file as well.
  EXPECT_EQ(FolderNames("keep"), Names({"ranking.sav"}));

  // Made read-only, the file is refused as a write in place would be.
  const std::string before = ReadBytes("keep/ranking.sav").value_or("");
  // Anyone may create and rename files in this folder, so a plain replacement would succeed. Only
  // the file's own 0444 can be the reason for the refusal.
  ASSERT_EQ(chmod("keep", 0777), 0);
  ASSERT_EQ(chmod("keep/ranking.sav", 0444), 0);
  // Run as another user because root is not bound by file permissions, which would hide the
  // refusal when the tests run as root.
  EXPECT_FALSE(store_test::AsAnotherUser([&old] { return WriteRecordFile(old, kRecordName); }));
  EXPECT_EQ(ReadBytes("keep/ranking.sav"), before);
  EXPECT_EQ(FolderNames("keep"), Names({"ranking.sav"}));
  // Reading it needs no right to write.
  EXPECT_TRUE(store_test::AsAnotherUser([] {
    Entries read = {};
    return ReadRecordFile(read, kRecordName);
  }));
}

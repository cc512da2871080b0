// Our own reading and writing of INI text: the section list, a section's
// key list, one value, and the rewrite of one section of a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The largest settings file we read or rewrite. Everything the settings
// model can hold (32 sections of 32 entries of at most 255 + 254
// characters) takes about half of this, so a larger file is not one of
// ours; it is refused rather than cut, since rewriting a cut file would
// lose its tail.
inline constexpr size_t kIniMaxFileBytes = 1024 * 1024;

// The whole text of an INI file. The bytes need not end in a NUL, and
// nothing outside them is read.
//
// How the text reads: lines end at a line feed, with or without a carriage
// return before it. Blanks (space, tab, carriage return, vertical tab, form
// feed) around names and values do not count. A line "[name]" opens a
// section; text after the first "]" is ignored. A line "key = value" is an
// entry of the section above it; the value is everything after the first
// "=". Blank lines, comment lines starting with ";", lines before the first
// section, lines with neither brackets nor "=", lines with an empty key and
// lines holding a NUL byte are not entries. Names are compared exactly. A
// section that occurs twice reads as one with the entries of both, and the
// first occurrence of a key gives its value.
//
// A UTF-8 byte-order mark at the very start, as some editors write, is no
// part of the first line; ReplaceIniSection keeps it in front.
struct IniText {
  const char* bytes;
  size_t size;
};

// Writes the names of all sections, in file order and each once, into list
// as NUL-terminated names followed by one more NUL. Returns the list's
// length without that last NUL; when the list would need listSize - 2
// characters or more it is cut to fit and the result is listSize - 2.
int32_t GetIniSectionNames(IniText text, char* list, int32_t listSize);

// The keys of a section, in file order and each once, in the same form and
// with the same result as GetIniSectionNames. A missing section gives an
// empty list.
int32_t GetIniKeyNames(IniText text, const char* section, char* list, int32_t listSize);

// Where the first header line of the section starts, or text.size when it
// has none. Nothing before that belongs to the section, so the text from
// there on gives the same key list and values as the whole text; LoadSettings
// reads each section that way, which keeps a file with a long stretch of
// other lines from being scanned again for every key.
size_t FindIniSection(IniText text, const char* section);

// Copies the value of a key, without the blanks around it, into value and
// returns its length; a value of valueSize - 1 characters or more is cut to
// valueSize - 1 and that is the result. A missing key gives "" and 0.
int32_t GetIniValue(IniText text, const char* section, const char* key, char* value,
                    int32_t valueSize);

// Gives the text with every line of the section replaced by a header line
// "[section]" and the lines of sectionText (separated by line feeds), each
// ended by a line feed. The section stays where it first occurs; later
// occurrences are dropped; blank and comment lines that close a section
// stay, since they usually belong to what follows. A missing section is
// added at the end. All other lines are kept byte for byte. Fails for a
// name that could not be read back as the same section.
bool ReplaceIniSection(IniText text, const char* section, const char* sectionText,
                       std::string& result);

// One key to set in a section by UpdateIniKeys.
struct IniKeyValue {
  const char* key;
  const char* value;
  bool replace;  // the value replaces the file's; else only a missing or empty one
};

// As many keys as one section holds.
inline constexpr int32_t kIniMaxKeysUpdated = 32;

// Gives the text with the keys set in the section and every other byte as it
// was: a key marked replace has its first line in the section (the one a
// read gives) rewritten as "key = value", and so has a key whose value there
// is empty (which reads as the default); a key the section lacks is added
// in the order given, after the last entry of the section's last occurrence
// (so it reads back after the keys the file has); a missing section is added
// at the end with them. Fails for
// more than kIniMaxKeysUpdated keys, or a name or value that could not be
// read back as written.
bool UpdateIniKeys(IniText text, const char* section, const IniKeyValue* keys, int32_t count,
                   std::string& result);

// The bytes of a whole file as read by ReadIniFile.
struct IniFileBytes {
  std::unique_ptr<char[]> bytes;
  size_t size = 0;

  IniText Text() const { return IniText{bytes.get(), size}; }
};

enum class IniReadResult {
  Read,
  Missing,
  Failed,
};

// Reads the whole file. Missing means there is no file of that name;
// Failed means a file is there but cannot be read whole, is not a regular
// file, or is larger than kIniMaxFileBytes.
IniReadResult ReadIniFile(const char* path, IniFileBytes& contents);

// What a rewrite's new text must pass to be written: the caller's own reader
// must be able to read it back.
using IniTextCheck = bool (*)(IniText text);

// Rewrites the file with ReplaceIniSection, creating it when missing. The
// file is read again under its lock and replaced whole (see RewriteFile), so
// a failure leaves the old file whole. A file that cannot be read is left
// alone and the write fails; so is one whose new text fails readable, when
// one is given.
bool WriteIniSection(const char* path, const char* section, const char* sectionText,
                     IniTextCheck readable = nullptr);

// The same with UpdateIniKeys: only the given keys change, and every other
// line is as the file holds it now, whoever wrote it.
bool WriteIniKeys(const char* path, const char* section, const IniKeyValue* keys, int32_t count,
                  IniTextCheck readable = nullptr);

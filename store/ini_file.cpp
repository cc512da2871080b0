#include "store/ini_file.h"

#include "store/file_replace.h"

#include <cstring>
#include <new>

namespace {

enum class LineKind {
  Blank,
  Comment,
  Header,
  Entry,
  Other,
};

struct Span {
  const char* begin = nullptr;
  size_t length = 0;
};

// One line of the text: its kind, the section name of a header or the key
// and value of an entry, and where the next line starts.
struct Line {
  LineKind kind = LineKind::Other;
  Span name;
  Span value;
  size_t next = 0;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

Span Trim(const char* begin, const char* end) {
  while (begin < end && IsBlank(*begin)) {
    ++begin;
  }
  while (end > begin && IsBlank(end[-1])) {
    --end;
  }
  return Span{begin, static_cast<size_t>(end - begin)};
}

// The UTF-8 byte-order mark some editors put at the start of a text file.
// It is not part of the first line, so a header there still reads.
size_t ByteOrderMarkLength(IniText text) {
  return text.size >= 3 && memcmp(text.bytes, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
}

bool Equals(Span span, const char* name) {
  return strlen(name) == span.length && memcmp(span.begin, name, span.length) == 0;
}

bool Equals(Span a, Span b) {
  return a.length == b.length && memcmp(a.begin, b.begin, a.length) == 0;
}

// Reads the line that starts at pos, which must lie inside the text. Every
// look stays between pos and the end of the text.
Line ReadLine(IniText text, size_t pos) {
  Line line;
  const char* start = text.bytes + pos;
  const size_t rest = text.size - pos;
  const char* feed = static_cast<const char*>(memchr(start, '\n', rest));
  const size_t length = feed != nullptr ? static_cast<size_t>(feed - start) : rest;
  line.next = pos + length + (feed != nullptr ? 1 : 0);

  // A NUL would cut a name short in the NUL-separated lists, so such a
  // line is no header or entry at all.
  if (memchr(start, '\0', length) != nullptr) {
    return line;
  }
  const Span all = Trim(start, start + length);
  const char* end = all.begin + all.length;
  if (all.length == 0) {
    line.kind = LineKind::Blank;
  } else if (all.begin[0] == ';') {
    line.kind = LineKind::Comment;
  } else if (all.begin[0] == '[') {
    const char* close = static_cast<const char*>(memchr(all.begin + 1, ']', all.length - 1));
    if (close != nullptr) {
      line.kind = LineKind::Header;
      line.name = Trim(all.begin + 1, close);
    }
  } else {
    const char* equals = static_cast<const char*>(memchr(all.begin, '=', all.length));
    if (equals != nullptr) {
      line.name = Trim(all.begin, equals);
      line.value = Trim(equals + 1, end);
      if (line.name.length > 0) {
        line.kind = LineKind::Entry;
      }
    }
  }
  return line;
}

// Builds a list of NUL-terminated names ended by one more NUL, each name
// once, cut to fit the caller's buffer.
class NameList {
 public:
  NameList(char* list, int32_t size) : list_(list), size_(size) {
    if (size_ > 0) {
      list_[0] = '\0';
    }
  }

  bool Full() const { return cut_; }

  void Add(Span name) {
    if (cut_ || size_ < 2 || Contains(name)) {
      return;
    }
    // A complete list, with its final NUL, must leave the last two
    // characters of the buffer free, so that a result of size - 2
    // always means the list was cut.
    const size_t limit = static_cast<size_t>(size_) - 2;
    if (used_ + name.length + 1 < limit) {
      memcpy(list_ + used_, name.begin, name.length);
      used_ += name.length;
      list_[used_++] = '\0';
      return;
    }
    const size_t fits = limit - used_;
    const size_t copied = fits < name.length ? fits : name.length;
    memcpy(list_ + used_, name.begin, copied);
    used_ += copied;
    memset(list_ + used_, 0, static_cast<size_t>(size_) - used_);
    cut_ = true;
  }

  int32_t Finish() {
    if (size_ < 2) {
      return 0;
    }
    if (cut_) {
      list_[size_ - 2] = '\0';
      list_[size_ - 1] = '\0';
      return size_ - 2;
    }
    list_[used_] = '\0';
    list_[used_ + 1] = '\0';
    return static_cast<int32_t>(used_);
  }

 private:
  bool Contains(Span name) const {
    size_t pos = 0;
    while (pos < used_) {
      const size_t length = strlen(list_ + pos);
      if (Equals(Span{list_ + pos, length}, name)) {
        return true;
      }
      pos += length + 1;
    }
    return false;
  }

  char* list_;
  int32_t size_;
  size_t used_ = 0;
  bool cut_ = false;
};

// Whether text starts or ends with a blank, which a read would trim away.
bool HasBlankEnd(const char* text) {
  const size_t length = strlen(text);
  return length > 0 && (IsBlank(text[0]) || IsBlank(text[length - 1]));
}

// A name we write as "[name]" must read back as the same section.
bool IsWritableSectionName(const char* section) {
  return section[0] != '\0' && !HasBlankEnd(section) && strpbrk(section, "]\n") == nullptr;
}

// A key we write as "key = value" must read back as the same entry.
bool IsWritableKey(const char* key) {
  return key != nullptr && key[0] != '\0' && key[0] != '[' && key[0] != ';' && !HasBlankEnd(key) &&
         strpbrk(key, "=\n") == nullptr;
}

// A value must stay on its line and keep its blanks-free ends.
bool IsWritableValue(const char* value) {
  return value != nullptr && !HasBlankEnd(value) && strchr(value, '\n') == nullptr;
}

// Where a section whose body starts at bodyStart ends: after its last line
// that is neither blank nor a comment before the next header, so trailing
// blanks and comments stay with what follows.
size_t SectionEnd(IniText text, size_t bodyStart) {
  size_t end = bodyStart;
  for (size_t pos = bodyStart; pos < text.size;) {
    const Line line = ReadLine(text, pos);
    if (line.kind == LineKind::Header) {
      break;
    }
    if (line.kind != LineKind::Blank && line.kind != LineKind::Comment) {
      end = line.next;
    }
    pos = line.next;
  }
  return end;
}

// Ends the text's last line, if it is open, so that what is added starts a
// line of its own; the byte-order mark before offset mark is no line.
void EndLastLine(std::string& result, size_t mark) {
  if (result.size() > mark && result.back() != '\n') {
    result += '\n';
  }
}

void AppendSection(std::string& result, const char* section, const char* sectionText) {
  result += '[';
  result += section;
  result += "]\n";
  const size_t length = strlen(sectionText);
  result.append(sectionText, length);
  if (length > 0 && sectionText[length - 1] != '\n') {
    result += '\n';
  }
}

}  // namespace

int32_t GetIniSectionNames(IniText text, char* list, int32_t listSize) {
  NameList names(list, listSize);
  for (size_t pos = ByteOrderMarkLength(text); pos < text.size && !names.Full();) {
    const Line line = ReadLine(text, pos);
    // A header without a name cannot be listed: its empty name would
    // end the list early.
    if (line.kind == LineKind::Header && line.name.length > 0) {
      names.Add(line.name);
    }
    pos = line.next;
  }
  return names.Finish();
}

int32_t GetIniKeyNames(IniText text, const char* section, char* list, int32_t listSize) {
  NameList keys(list, listSize);
  if (section == nullptr) {
    return keys.Finish();
  }
  bool inSection = false;
  for (size_t pos = ByteOrderMarkLength(text); pos < text.size && !keys.Full();) {
    const Line line = ReadLine(text, pos);
    if (line.kind == LineKind::Header) {
      inSection = Equals(line.name, section);
    } else if (line.kind == LineKind::Entry && inSection) {
      keys.Add(line.name);
    }
    pos = line.next;
  }
  return keys.Finish();
}

size_t FindIniSection(IniText text, const char* section) {
  if (section == nullptr) {
    return text.size;
  }
  for (size_t pos = ByteOrderMarkLength(text); pos < text.size;) {
    const Line line = ReadLine(text, pos);
    if (line.kind == LineKind::Header && Equals(line.name, section)) {
      return pos;
    }
    pos = line.next;
  }
  return text.size;
}

int32_t GetIniValue(IniText text, const char* section, const char* key, char* value,
                    int32_t valueSize) {
  if (valueSize <= 0) {
    return 0;
  }
  value[0] = '\0';
  if (section == nullptr || key == nullptr) {
    return 0;
  }
  bool inSection = false;
  for (size_t pos = ByteOrderMarkLength(text); pos < text.size;) {
    const Line line = ReadLine(text, pos);
    if (line.kind == LineKind::Header) {
      inSection = Equals(line.name, section);
    } else if (line.kind == LineKind::Entry && inSection && Equals(line.name, key)) {
      const size_t room = static_cast<size_t>(valueSize) - 1;
      const size_t length = line.value.length < room ? line.value.length : room;
      memcpy(value, line.value.begin, length);
      value[length] = '\0';
      return static_cast<int32_t>(length);
    }
    pos = line.next;
  }
  return 0;
}

bool ReplaceIniSection(IniText text, const char* section, const char* sectionText,
                       std::string& result) {
  result.clear();
  if (section == nullptr || sectionText == nullptr || !IsWritableSectionName(section)) {
    return false;
  }
  result.reserve(text.size + strlen(section) + strlen(sectionText) + 4);

  // A byte-order mark stays in front of whatever comes first.
  const size_t mark = ByteOrderMarkLength(text);
  result.append(text.bytes, mark);
  bool placed = false;
  for (size_t pos = mark; pos < text.size;) {
    const Line line = ReadLine(text, pos);
    if (line.kind != LineKind::Header || !Equals(line.name, section)) {
      result.append(text.bytes + pos, line.next - pos);
      pos = line.next;
      continue;
    }
    if (!placed) {
      AppendSection(result, section, sectionText);
      placed = true;
    }
    pos = SectionEnd(text, line.next);
  }

  if (!placed) {
    EndLastLine(result, mark);
    AppendSection(result, section, sectionText);
  }
  return true;
}

bool UpdateIniKeys(IniText text, const char* section, const IniKeyValue* keys, int32_t count,
                   std::string& result) {
  result.clear();
  if (section == nullptr || !IsWritableSectionName(section) || count < 0 ||
      count > kIniMaxKeysUpdated || (count > 0 && keys == nullptr)) {
    return false;
  }
  for (int32_t i = 0; i < count; ++i) {
    if (!IsWritableKey(keys[i].key) || !IsWritableValue(keys[i].value)) {
      return false;
    }
  }

  // Where each key's first line is (the one a read gives), and where the
  // last occurrence of the section ends, as ReplaceIniSection sees an end.
  constexpr size_t kNowhere = static_cast<size_t>(-1);
  size_t keyLine[kIniMaxKeysUpdated];
  bool overwrite[kIniMaxKeysUpdated];
  for (int32_t i = 0; i < count; ++i) {
    keyLine[i] = kNowhere;
    overwrite[i] = false;
  }
  size_t insertAt = kNowhere;
  bool inSection = false;
  const size_t mark = ByteOrderMarkLength(text);
  for (size_t pos = mark; pos < text.size;) {
    const Line line = ReadLine(text, pos);
    if (line.kind == LineKind::Header) {
      inSection = Equals(line.name, section);
      // Added keys go to the end of the last occurrence, so that they
      // read back after every key the file has, as the model holds them.
      if (inSection) {
        insertAt = SectionEnd(text, line.next);
      }
    } else if (line.kind == LineKind::Entry && inSection) {
      for (int32_t i = 0; i < count; ++i) {
        if (keyLine[i] == kNowhere && Equals(line.name, keys[i].key)) {
          keyLine[i] = pos;
          // An empty value reads as the default, as if missing.
          overwrite[i] = keys[i].replace || line.value.length == 0;
        }
      }
    }
    pos = line.next;
  }

  auto appendLine = [&result](const IniKeyValue& entry) {
    result += entry.key;
    result += " = ";
    result += entry.value;
    result += '\n';
  };
  bool anyMissing = false;
  for (int32_t i = 0; i < count; ++i) {
    anyMissing |= keyLine[i] == kNowhere;
  }
  auto appendMissing = [&]() {
    if (!anyMissing) {
      return;
    }
    EndLastLine(result, mark);
    for (int32_t i = 0; i < count; ++i) {
      if (keyLine[i] == kNowhere) {
        appendLine(keys[i]);
      }
    }
  };

  result.reserve(text.size + 64 * static_cast<size_t>(count) + strlen(section) + 4);
  // A byte-order mark stays in front, and is no part of the first line.
  result.append(text.bytes, mark);
  for (size_t pos = mark; pos < text.size;) {
    if (pos == insertAt) {
      appendMissing();
    }
    const Line line = ReadLine(text, pos);
    int32_t replaced = -1;
    for (int32_t i = 0; i < count && replaced < 0; ++i) {
      if (keyLine[i] == pos && overwrite[i]) {
        replaced = i;
      }
    }
    if (replaced >= 0) {
      appendLine(keys[replaced]);
    } else {
      result.append(text.bytes + pos, line.next - pos);
    }
    pos = line.next;
  }
  if (insertAt == text.size) {
    appendMissing();
  } else if (insertAt == kNowhere) {
    if (anyMissing) {
      EndLastLine(result, mark);
      AppendSection(result, section, "");
      appendMissing();
    }
  }
  return true;
}

namespace {

// Reads the whole of an open file, refusing one larger than we write. One
// byte more than the file's size tells us if it grew while we read it; a
// file being rewritten in place is not read.
bool ReadWholeIniFile(platform::FileHandle file, IniFileBytes& contents) {
  uint64_t fileSize = 0;
  if (!platform::GetFileSize(file, fileSize) || fileSize > kIniMaxFileBytes) {
    return false;
  }
  const size_t capacity = static_cast<size_t>(fileSize) + 1;
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[capacity]);
  size_t got = 0;
  if (bytes == nullptr || !platform::ReadFile(file, bytes.get(), capacity, got) ||
      got >= capacity) {
    return false;
  }
  contents.bytes = std::move(bytes);
  contents.size = got;
  return true;
}

// What a rewrite builds its text from: the file as it is under the lock.
bool ReadOldText(platform::FileHandle old, IniFileBytes& contents) {
  return old == platform::FileHandle::None || ReadWholeIniFile(old, contents);
}

// The new text in place of the old, unless it is the same or could not be
// read back next time: too large, or refused by the caller's check.
Rewrite OfferText(const IniFileBytes& old, const std::string& text, IniTextCheck readable,
                  const unsigned char*& bytes, size_t& size) {
  if (text.size() > kIniMaxFileBytes ||
      (readable != nullptr && !readable(IniText{text.data(), text.size()}))) {
    return Rewrite::Fail;
  }
  if (old.bytes != nullptr && text.size() == old.size &&
      memcmp(text.data(), old.bytes.get(), old.size) == 0) {
    return Rewrite::Keep;
  }
  bytes = reinterpret_cast<const unsigned char*>(text.data());
  size = text.size();
  return Rewrite::Write;
}

// The file's text as it is under the lock, changed by edit (a callable that
// writes the new text from the old and says whether it could).
template <typename Edit>
class TextRewrite final : public RewriteContents {
 public:
  TextRewrite(Edit& edit, IniTextCheck readable) : edit_(edit), readable_(readable) {}

  Rewrite Build(platform::FileHandle old, const unsigned char*& bytes, size_t& size) override {
    IniFileBytes contents;
    if (!ReadOldText(old, contents) || !edit_(contents.Text(), result_)) {
      return Rewrite::Fail;
    }
    return OfferText(contents, result_, readable_, bytes, size);
  }

 private:
  Edit& edit_;
  IniTextCheck readable_;
  std::string result_;
};

template <typename Edit>
bool RewriteIniFile(const char* path, Edit edit, IniTextCheck readable) {
  TextRewrite<Edit> rewrite(edit, readable);
  return RewriteFile(path, rewrite);
}

}  // namespace

IniReadResult ReadIniFile(const char* path, IniFileBytes& contents) {
  contents.bytes.reset();
  contents.size = 0;
  if (path == nullptr) {
    return IniReadResult::Failed;
  }
  platform::FileHandle file = platform::FileHandle::None;
  const platform::FileResult opened = platform::OpenFileForReading(path, file);
  if (opened == platform::FileResult::Missing) {
    return IniReadResult::Missing;
  }
  if (opened != platform::FileResult::Done) {
    return IniReadResult::Failed;
  }
  const bool read = ReadWholeIniFile(file, contents);
  if (!platform::CloseFile(file) || !read) {
    contents.bytes.reset();
    contents.size = 0;
    return IniReadResult::Failed;
  }
  return IniReadResult::Read;
}

bool WriteIniSection(const char* path, const char* section, const char* sectionText,
                     IniTextCheck readable) {
  if (path == nullptr) {
    return false;
  }
  return RewriteIniFile(
      path,
      [&](IniText old, std::string& result) {
        return ReplaceIniSection(old, section, sectionText, result);
      },
      readable);
}

bool WriteIniKeys(const char* path, const char* section, const IniKeyValue* keys, int32_t count,
                  IniTextCheck readable) {
  if (path == nullptr) {
    return false;
  }
  return RewriteIniFile(
      path,
      [&](IniText old, std::string& result) {
        return UpdateIniKeys(old, section, keys, count, result);
      },
      readable);
}

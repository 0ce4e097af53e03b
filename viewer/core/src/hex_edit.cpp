#include "viewer/hex_edit.h"

#include "platform/ui.h"
#include "viewer/document.h"
#include "viewer/line_builder.h"
#include "viewer/line_store.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace lorvane {

namespace {

using hex_layout::kPairStride;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

int DigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// One pair of the hexadecimal field: a byte, a blank pair (no byte: the data ends there),
// or something that stands for no byte at all.
struct Pair {
  enum class Kind { Byte, Blank, Invalid } kind;
  unsigned char value = 0;
};

Pair ReadPair(char high, char low) {
  if (IsBlank(high) && IsBlank(low)) return {Pair::Kind::Blank};
  const int h = DigitValue(high);
  const int l = DigitValue(low);
  if (h < 0 || l < 0) return {Pair::Kind::Invalid};
  return {Pair::Kind::Byte, static_cast<unsigned char>(h * 16 + l)};
}

char ShownChar(unsigned char b) { return (b < 32 || b >= 128) ? '.' : static_cast<char>(b); }

constexpr char kDigits[] = "0123456789ABCDEF";

// A pair that mixes a digit and a blank stands for no byte; OK refuses it.
bool HasMixedPair(std::string_view hex) {
  for (std::size_t k = 0; k < kCharFieldLength; ++k) {
    const char high = hex[kPairStride * k];
    const char low = hex[kPairStride * k + 1];
    if (IsBlank(high) != IsBlank(low)) return true;
  }
  return false;
}

// Where hex line n begins in the file.
FileOffset HexLineStart(LineNumber n) {
  return FileOffset{n.value() * static_cast<FileSize>(kHexBytesPerLine)};
}

// Writes all of `bytes` at `offset`. Hex lines are 16 bytes at offsets that are multiples
// of 16, so one line never straddles a page: a single pwrite lands in one page of the
// cache, and a save killed at any moment leaves each line with its old or its new bytes.
bool WriteAllAt(int fd, const unsigned char* bytes, std::size_t count, FileOffset offset) {
  while (count > 0) {
    const ssize_t n = ::pwrite(fd, bytes, count, static_cast<off_t>(offset.value()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// Writes to a new file, leaving holes where whole blocks are zero, so that saving an edit
// of a large sparse file (a disk image) neither fills the disk nor takes minutes.
class SparseWriter {
 public:
  explicit SparseWriter(int fd) : fd_(fd) {}
  bool Write(const unsigned char* bytes, std::size_t count) {
    const FileOffset at = size_;
    size_ += static_cast<FileSize>(count);
    // A whole block of zeros is left unwritten: a hole.
    if (count >= 4096 && bytes[0] == 0 && std::memcmp(bytes, bytes + 1, count - 1) == 0) return true;
    return WriteAllAt(fd_, bytes, count, at);
  }
  // Gives the file its length, which a final hole alone does not.
  bool Finish() { return ::ftruncate(fd_, static_cast<off_t>(size_.value())) == 0; }

 private:
  int fd_;
  FileOffset size_;
};

// Streams the bytes of the hex lines to `out`. Unedited lines are the file's own bytes and
// are copied in large blocks; edited lines are their edited bytes. The first blank pair,
// edited or at the short end of the file, ends the data. A file that now ends before what
// was loaded ends the data too; the edited lines past that point are noted in `unwritten`.
bool StreamHexLines(const LineStore& store, SparseWriter& out, std::vector<LineNumber>& unwritten) {
  constexpr std::size_t kCopyBlock = std::size_t{4} << 20;
  std::vector<unsigned char> buffer(kCopyBlock);
  const auto& edits = store.EditedLines();
  const LineNumber after = LineAfter(store.Count());
  auto edit = edits.begin();
  LineNumber line{0};
  while (line < after) {
    // Lines line ... runEnd - 1 are unedited.
    const LineNumber runEnd = edit != edits.end() ? std::min(edit->first, after) : after;
    if (runEnd > line) {
      FileOffset pos = HexLineStart(line);
      const FileOffset end = std::min(HexLineStart(runEnd), OffsetAfter(store.IndexedSize()));
      while (pos < end) {
        const auto want = static_cast<std::size_t>(std::min<FileSize>(kCopyBlock, end - pos));
        const std::size_t got = store.ReadBytes(pos, buffer.data(), want);
        if (!out.Write(buffer.data(), got)) return false;
        if (got < want) {
          // The file shrank: what the later edited lines stood beside is gone.
          for (; edit != edits.end(); ++edit) unwritten.push_back(edit->first);
          return true;
        }
        pos += static_cast<FileSize>(got);
      }
      // A short last line ends in blank pairs.
      if (end < HexLineStart(runEnd)) return true;
      line = runEnd;
      continue;
    }
    const HexLineBytes& bytes = edit->second;
    if (!out.Write(bytes.bytes.data(), bytes.count)) return false;
    if (bytes.count < kHexBytesPerLine) return true;
    ++edit;
    ++line;
  }
  return true;
}

// Gives the file open as `fd` the extended attributes of the file `from`. A POSIX ACL is
// one of them (system.posix_acl_access): it decides who may read the file, so failing to
// carry it over fails the copy. Attributes that only a privileged process may set
// (trusted., security.) are left behind when the system refuses them.
bool CopyExtendedAttributes(const std::string& from, int fd) {
  std::vector<char> names;
  ssize_t size = 0;
  for (;;) {
    size = ::listxattr(from.c_str(), names.data(), names.size());
    if (size < 0 && errno == ERANGE) {
      names.clear();  // the list grew meanwhile: ask for its size again
      continue;
    }
    if (size < 0) return errno == ENOTSUP;  // a file system without them has none to keep
    if (static_cast<std::size_t>(size) <= names.size()) break;
    names.resize(static_cast<std::size_t>(size));
  }
  std::vector<char> value;
  for (std::size_t at = 0; at < static_cast<std::size_t>(size);) {
    const char* name = names.data() + at;
    at += std::strlen(name) + 1;
    ssize_t length = 0;
    for (;;) {
      length = ::getxattr(from.c_str(), name, value.data(), value.size());
      if (length < 0 && errno == ERANGE) {
        value.clear();
        continue;
      }
      if (length < 0 || static_cast<std::size_t>(length) <= value.size()) break;
      value.resize(static_cast<std::size_t>(length));
    }
    if (length < 0) {
      if (errno == ENODATA) continue;  // removed since it was listed
      return false;
    }
    if (::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(length), 0) != 0 &&
        std::strncmp(name, "system.", 7) == 0) {
      return false;
    }
  }
  return true;
}

// Makes a rename in `dir` survive a crash.
bool SyncDirectory(const std::string& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// The file a save really replaces: a symbolic link is followed, so the link stays.
std::string RealTarget(const std::string& target) {
  char resolved[PATH_MAX];
  if (::realpath(target.c_str(), resolved) != nullptr) return resolved;
  return target;
}

}  // namespace

std::string HexFieldOf(std::string_view line) {
  if (line.size() < kHexFieldStart + kHexFieldLength) return {};
  std::string field(line.substr(HexFieldStartIn(line.size()), kHexFieldLength));
  std::replace(field.begin(), field.end(), '\t', ' ');
  return field;
}

std::string CharFieldOf(std::string_view line) {
  return std::string(line.size() <= kCharFieldLength ? line : line.substr(line.size() - kCharFieldLength));
}

std::string HexFromChars(std::string_view chars, std::string_view startChars, std::string_view startHex) {
  std::string hex;
  hex.reserve(kHexFieldLength);
  for (std::size_t k = 0; k < kCharFieldLength; ++k) {
    if (k > 0) hex.push_back(' ');
    const char c = k < chars.size() ? chars[k] : ' ';
    const bool same = k < startChars.size() && c == startChars[k];
    if (same && kPairStride * k + 1 < startHex.size()) {
      hex.append(startHex.substr(kPairStride * k, 2));
    } else {
      const auto b = static_cast<unsigned char>(c);
      hex.push_back(kDigits[b >> 4]);
      hex.push_back(kDigits[b & 15]);
    }
  }
  return hex;
}

std::optional<std::string> CharsFromHex(std::string_view hex) {
  if (hex.size() != kHexFieldLength) return std::nullopt;
  for (char c : hex) {
    if (!IsBlank(c) && DigitValue(c) < 0) return std::nullopt;
  }
  std::string chars;
  chars.reserve(kCharFieldLength);
  for (std::size_t k = 0; k < kCharFieldLength; ++k) {
    const char high = hex[kPairStride * k];
    const char low = hex[kPairStride * k + 1];
    if (IsBlank(high)) {
      chars.push_back(' ');
      continue;
    }
    // A low blank has no value; the character shows the high digit alone until OK refuses it.
    const int l = IsBlank(low) ? 0 : DigitValue(low);
    chars.push_back(ShownChar(static_cast<unsigned char>(DigitValue(high) * 16 + l)));
  }
  return chars;
}

HexEditOutcome AcceptHexEdit(std::string_view hex, std::string_view chars, std::string_view startHex) {
  HexEditOutcome outcome;
  if (hex.size() != kHexFieldLength) {
    outcome.error = "The Hex Line must contain 16 hex pairs";
    return outcome;
  }
  if (chars.size() != kCharFieldLength) {
    outcome.error = "The Ascii Text must be 16 chars in length";
    return outcome;
  }
  if (hex == startHex) return outcome;
  std::string field(hex);
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (i % kPairStride == kPairStride - 1) {
      field[i] = '\t';
    } else if (field[i] >= 'a' && field[i] <= 'f') {
      field[i] = static_cast<char>(field[i] - 32);
    }
  }
  std::optional<std::string> shown = CharsFromHex(field);
  if (!shown || HasMixedPair(field)) {
    outcome.error = "Invalid Hex Character, only 0123456789ABCDEF are valid";
    return outcome;
  }
  outcome.changed = true;
  outcome.hexField = std::move(field);
  outcome.charField = std::move(*shown);
  return outcome;
}

std::optional<HexLineBytes> HexLineBytesOf(std::string_view line) {
  HexLineBytes bytes;
  for (std::size_t k = 0; k < kHexBytesPerLine; ++k) {
    const std::size_t at = HexFieldStartIn(line.size()) + hex_layout::kPairStride * k;
    const Pair pair = at + 1 < line.size() ? ReadPair(line[at], line[at + 1]) : Pair{Pair::Kind::Blank};
    if (pair.kind == Pair::Kind::Invalid) return std::nullopt;
    if (pair.kind == Pair::Kind::Blank) break;
    bytes.bytes[bytes.count++] = pair.value;
  }
  return bytes;
}

std::string ReplaceHexFields(std::string line, std::string_view hexField, std::string_view charField) {
  if (line.size() < kHexLineLength) line.resize(kHexLineLength, ' ');
  line.replace(HexFieldStartIn(line.size()), kHexFieldLength, hexField.substr(0, kHexFieldLength));
  line.replace(line.size() - kCharFieldLength, kCharFieldLength, charField.substr(0, kCharFieldLength));
  return line;
}

HexWriteResult WriteHexLines(const LineStore& store, const std::string& target) {
  HexWriteResult result;
  const std::string real = RealTarget(target);
  const std::size_t slash = real.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : real.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? real : real.substr(slash + 1);
  std::string temp = dir + (dir.back() == '/' ? "" : "/") + "." + base + ".lorvane-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return result;

  SparseWriter out(fd);
  bool ok = StreamHexLines(store, out, result.unwritten) && out.Finish();
  struct stat old {};
  if (ok && ::stat(real.c_str(), &old) == 0) {
    // The new file takes the place of the old one with its permissions, ACL and extended
    // attributes and, where the system lets us, its owner.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Not permitted for an ordinary user on someone else's file; the user then owns it.
    }
    ok = ::fchmod(fd, old.st_mode & 07777) == 0 && CopyExtendedAttributes(real, fd);
  } else if (ok) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ok = ::fchmod(fd, 0666 & ~mask) == 0;
  }
  // The bytes are on disk before the name points at them, and the name after the rename.
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), real.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(temp.c_str());
    result.unwritten.clear();
    return result;
  }
  result.written = SyncDirectory(dir);
  return result;
}

HexWriteResult WriteHexEditsInPlace(const LineStore& store, const std::string& file) {
  HexWriteResult result;
  // No O_TRUNC, no O_CREAT: the file stays the one it is, whatever else refers to it.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return result;
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  const FileOffset now = OffsetAfter(info.st_size);
  const FileOffset loaded = OffsetAfter(store.IndexedSize());
  const auto lineBytes = static_cast<FileSize>(kHexBytesPerLine);
  const auto& edits = store.EditedLines();
  for (auto edit = edits.begin(); ok && edit != edits.end(); ++edit) {
    const LineNumber line = edit->first;
    const FileOffset start = HexLineStart(line);
    const FileOffset loadedEnd = std::min(start + lineBytes, loaded);
    // A file that no longer holds all of what the line showed would get the line's bytes
    // after a gap of zeros, or without the bytes that stood beside them.
    if (now < loadedEnd) {
      result.unwritten.push_back(line);
      continue;
    }
    const HexLineBytes& bytes = edit->second;
    ok = WriteAllAt(fd, bytes.bytes.data(), bytes.count, start);
    if (!ok) break;
    const FileOffset dataEnd = start + static_cast<FileSize>(bytes.count);
    if (bytes.count < kHexBytesPerLine && dataEnd < loadedEnd) {
      // The user ended the data inside the file: it ends there, and later lines are gone.
      ok = ::ftruncate(fd, static_cast<off_t>(dataEnd.value())) == 0;
      for (auto later = std::next(edit); later != edits.end(); ++later) result.settled.push_back(later->first);
      break;
    }
    // A line that lengthened the file stays an edit in the store, which reads no further
    // than what it loaded; any other line reads the same from the file now.
    if (dataEnd == loadedEnd) result.settled.push_back(line);
  }
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (!ok) return HexWriteResult{};
  result.written = true;
  return result;
}

bool IsSameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat x {};
  struct stat y {};
  return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

std::string UnsavedLinesMessage(const std::vector<LineNumber>& lines) {
  // A long list would make the box taller than the screen.
  constexpr std::size_t kNamed = 20;
  std::string list;
  for (std::size_t i = 0; i < lines.size() && i < kNamed; ++i) {
    if (i > 0) list += ", ";
    list += std::to_string(ShownNumber(lines[i]));
  }
  if (lines.size() > kNamed) list += " and " + std::to_string(lines.size() - kNamed) + " more";
  return std::string(lines.size() == 1 ? "Line " : "Lines ") + list +
         " could not be saved: the file has become shorter since it was loaded and no longer "
         "reaches " + (lines.size() == 1 ? "it" : "them") +
         ". The other changes were saved; these are kept as unsaved changes.";
}

HexSaveOutcome SaveHexLines(Document& document, const SaveTargetChooser& chooseTarget) {
  const std::string target = chooseTarget ? chooseTarget(document.Path()) : std::string();
  if (target.empty()) return HexSaveOutcome::NotSaved;
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    if ((info.st_mode & S_IWUSR) == 0) {
      platform::ErrorBox("File is read only, can not update it!");
      return HexSaveOutcome::NotSaved;
    }
    if (!platform::QuestionBox("File exists, do you want to overwrite it?")) return HexSaveOutcome::NotSaved;
  }
  EditsSaveResult result;
  {
    platform::WaitCursor wait;
    result = document.SaveEdits(target);
  }
  if (!result.written) {
    platform::ErrorBox("Error writing to file");
    return HexSaveOutcome::NotSaved;
  }
  if (!result.unwritten.empty()) {
    platform::ErrorBox(UnsavedLinesMessage(result.unwritten));
    return HexSaveOutcome::PartlySaved;
  }
  platform::ShowMessageBox({"File Saved!", "Lorvane Message", platform::BoxIcon::Information,
                            platform::BoxButtons::Ok, platform::Beep::Yes});
  return HexSaveOutcome::Saved;
}

}  // namespace lorvane

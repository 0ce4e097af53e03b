#include "viewer/hex_edit.h"

#include "platform/ui.h"
#include "viewer/line_builder.h"
#include "viewer/line_store.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lorvane {

namespace {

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
    const char high = hex[3 * k];
    const char low = hex[3 * k + 1];
    if (IsBlank(high) != IsBlank(low)) return true;
  }
  return false;
}

// Writes all of `bytes`, retrying short writes.
bool WriteAll(int fd, const unsigned char* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    count -= static_cast<std::size_t>(n);
  }
  return true;
}

// Writes to a new file, leaving holes where whole blocks are zero, so that saving an edit
// of a large sparse file (a disk image) neither fills the disk nor takes minutes.
class SparseWriter {
 public:
  explicit SparseWriter(int fd) : fd_(fd) {}
  bool Write(const unsigned char* bytes, std::size_t count) {
    if (count >= 4096 && bytes[0] == 0 && std::memcmp(bytes, bytes + 1, count - 1) == 0) {
      if (::lseek(fd_, static_cast<off_t>(count), SEEK_CUR) < 0) return false;
      size_ += static_cast<FileOffset>(count);
      return true;
    }
    size_ += static_cast<FileOffset>(count);
    return WriteAll(fd_, bytes, count);
  }
  // Gives the file its length, which a final hole alone does not.
  bool Finish() { return ::ftruncate(fd_, static_cast<off_t>(size_)) == 0; }

 private:
  int fd_;
  FileOffset size_ = 0;
};

// Streams the bytes of the hex lines to `fd`. Unedited lines are the file's own bytes and
// are copied in large blocks; edited lines are read pair by pair. The first blank pair,
// edited or at the short end of the file, ends the data.
bool StreamHexLines(const LineStore& store, SparseWriter& out) {
  constexpr std::size_t kCopyBlock = std::size_t{4} << 20;
  std::vector<unsigned char> buffer(kCopyBlock);
  const auto& edits = store.EditedLines();
  const LineCount count = store.Count();
  const auto lineBytes = static_cast<FileOffset>(kHexBytesPerLine);
  auto edit = edits.begin();
  LineNumber line = 1;
  while (line <= count) {
    // Lines line ... runEnd - 1 are unedited.
    const LineNumber runEnd = edit != edits.end() ? std::min<LineNumber>(edit->first, count + 1) : count + 1;
    if (runEnd > line) {
      FileOffset pos = (line - 1) * lineBytes;
      const FileOffset end = std::min<FileOffset>((runEnd - 1) * lineBytes, store.IndexedSize());
      while (pos < end) {
        const auto want = static_cast<std::size_t>(std::min<FileOffset>(kCopyBlock, end - pos));
        const std::size_t got = store.ReadBytes(pos, buffer.data(), want);
        if (!out.Write(buffer.data(), got)) return false;
        // A short read means the file shrank: the lines now end in blanks there.
        if (got < want) return true;
        pos += static_cast<FileOffset>(got);
      }
      // A short last line ends in blank pairs.
      if (end < (runEnd - 1) * lineBytes) return true;
      line = runEnd;
      continue;
    }
    if (line > count) break;
    const std::string& text = edit->second;
    unsigned char bytes[kHexBytesPerLine];
    std::size_t used = 0;
    bool ended = false;
    for (std::size_t k = 0; k < kHexBytesPerLine; ++k) {
      const std::size_t at = HexFieldStartIn(text.size()) + 3 * k;
      const Pair pair = at + 1 < text.size() ? ReadPair(text[at], text[at + 1]) : Pair{Pair::Kind::Blank};
      if (pair.kind == Pair::Kind::Byte) {
        bytes[used++] = pair.value;
        continue;
      }
      if (pair.kind == Pair::Kind::Invalid) return false;  // never produced by the editor
      ended = true;
      break;
    }
    if (!out.Write(bytes, used)) return false;
    if (ended) return true;
    ++edit;
    ++line;
  }
  return true;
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
    if (same && 3 * k + 1 < startHex.size()) {
      hex.append(startHex.substr(3 * k, 2));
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
    const char high = hex[3 * k];
    const char low = hex[3 * k + 1];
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
    if (i % 3 == 2) {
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

std::string ReplaceHexFields(std::string line, std::string_view hexField, std::string_view charField) {
  if (line.size() < kHexLineLength) line.resize(kHexLineLength, ' ');
  line.replace(HexFieldStartIn(line.size()), kHexFieldLength, hexField.substr(0, kHexFieldLength));
  line.replace(line.size() - kCharFieldLength, kCharFieldLength, charField.substr(0, kCharFieldLength));
  return line;
}

bool WriteHexLines(const LineStore& store, const std::string& target) {
  const std::string real = RealTarget(target);
  const std::size_t slash = real.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "." : real.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? real : real.substr(slash + 1);
  std::string temp = dir + (dir.back() == '/' ? "" : "/") + "." + base + ".lorvane-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;

  SparseWriter out(fd);
  bool ok = StreamHexLines(store, out) && out.Finish();
  struct stat old {};
  if (ok && ::stat(real.c_str(), &old) == 0) {
    // The new file takes the place of the old one with its permissions and, where the
    // system lets us, its owner.
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Not permitted for an ordinary user on someone else's file; the user then owns it.
    }
    ok = ::fchmod(fd, old.st_mode & 07777) == 0;
  } else if (ok) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ok = ::fchmod(fd, 0666 & ~mask) == 0;
  }
  if (::close(fd) != 0) ok = false;
  if (ok && ::rename(temp.c_str(), real.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool SaveHexLines(const LineStore& store, const std::string& suggested,
                  const SaveTargetChooser& chooseTarget) {
  const std::string target = chooseTarget ? chooseTarget(suggested) : std::string();
  if (target.empty()) return false;
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0) {
    if ((info.st_mode & S_IWUSR) == 0) {
      platform::ErrorBox("File is read only, can not update it!");
      return false;
    }
    if (!platform::QuestionBox("File exists, do you want to overwrite it?")) return false;
  }
  bool written;
  {
    platform::WaitCursor wait;
    written = WriteHexLines(store, target);
  }
  if (!written) {
    platform::ErrorBox("Error writing to file");
    return false;
  }
  platform::ShowMessageBox({"File Saved!", "Lorvane Message", platform::BoxIcon::Information,
                            platform::BoxButtons::Ok, platform::Beep::Yes});
  return true;
}

}  // namespace lorvane

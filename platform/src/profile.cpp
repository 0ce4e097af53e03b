#include "platform/profile.h"

#include "platform/windir.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; };
           return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
         });
}

std::string_view Trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// One physical line of the file: its text without the line end, and the end itself,
// kept so that a write gives back every other line byte for byte.
struct Line {
  std::string text;
  std::string end;
};

std::vector<Line> SplitLines(const std::string& data) {
  std::vector<Line> lines;
  std::size_t start = 0;
  while (start < data.size()) {
    std::size_t lf = data.find('\n', start);
    if (lf == std::string::npos) {
      lines.push_back({data.substr(start), ""});
      break;
    }
    std::size_t textEnd = lf;
    if (textEnd > start && data[textEnd - 1] == '\r') --textEnd;
    lines.push_back({data.substr(start, textEnd - start), data.substr(textEnd, lf + 1 - textEnd)});
    start = lf + 1;
  }
  return lines;
}

// Section name of a "[name]" line, or nothing when the line is not a section header.
bool SectionOf(std::string_view text, std::string_view& name) {
  std::string_view t = Trim(text);
  if (t.empty() || t.front() != '[') return false;
  std::size_t close = t.find(']');
  name = Trim(close == std::string_view::npos ? t.substr(1) : t.substr(1, close - 1));
  return true;
}

// Key and value of a "key=value" line; comment lines and lines without "=" have none.
bool KeyValueOf(std::string_view text, std::string_view& key, std::string_view& value) {
  std::string_view t = Trim(text);
  if (t.empty() || t.front() == ';') return false;
  std::size_t eq = t.find('=');
  if (eq == std::string_view::npos) return false;
  key = Trim(t.substr(0, eq));
  value = Trim(t.substr(eq + 1));
  return !key.empty();
}

bool ReadWholeFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// The file a write must replace: a symbolic link is followed to the file it names, so that
// the link stays a link and its target gets the new contents.
std::filesystem::path WriteTargetOf(std::filesystem::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error)) break;
    const std::filesystem::path next = std::filesystem::read_symlink(path, error);
    if (error) break;
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return path;
}

// Holds an exclusive lock on the directory of a settings file for one read-modify-write,
// so that two running programs never write from the same old contents and lose one
// change. Locking the directory, not the file, holds across the rename that replaces the
// file. Where the file system has no locks the write goes ahead unlocked.
class DirectoryLock {
 public:
  explicit DirectoryLock(const std::filesystem::path& file) {
    std::filesystem::path dir = file.parent_path();
    if (dir.empty()) dir = ".";
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) return;
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~DirectoryLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace

namespace {

// Calls `visit(key, value)` for each entry of `section` in `file`, in file order, until it
// returns true. The views live only for the call. False when the file cannot be read.
template <typename Visit>
bool VisitSection(std::string_view file, std::string_view section, Visit visit) {
  std::string data;
  if (!ReadWholeFile(ResolveProfilePath(file), data)) return false;
  bool inSection = false;
  for (const Line& line : SplitLines(data)) {
    std::string_view name;
    if (SectionOf(line.text, name)) {
      inSection = EqualNoCase(name, section);
      continue;
    }
    std::string_view k, v;
    if (inSection && KeyValueOf(line.text, k, v) && visit(k, v)) break;
  }
  return true;
}

}  // namespace

std::string ReadProfileString(std::string_view file, std::string_view section,
                              std::string_view key, std::string_view fallback,
                              std::size_t capacity) {
  auto cut = [capacity](std::string_view v) {
    if (capacity == 0) return std::string();
    return std::string(v.substr(0, std::min(v.size(), capacity - 1)));
  };
  std::optional<std::string> found;
  VisitSection(file, section, [&](std::string_view k, std::string_view v) {
    if (!EqualNoCase(k, key)) return false;
    found = cut(v);
    return true;
  });
  return found ? *found : cut(fallback);
}

std::vector<std::string> ReadProfileKeys(std::string_view file, std::string_view section) {
  std::vector<std::string> keys;
  VisitSection(file, section, [&keys](std::string_view k, std::string_view) {
    keys.emplace_back(k);
    return false;
  });
  return keys;
}

bool WriteProfileString(std::string_view file, std::string_view section, std::string_view key,
                        std::string_view value) {
  // A line break inside a value would start a new key of its own in the file.
  value = value.substr(0, std::min(value.find('\n'), value.find('\r')));
  const std::filesystem::path path = WriteTargetOf(ResolveProfilePath(file));
  DirectoryLock lock(path);
  std::string data;
  if (std::filesystem::exists(path) && !ReadWholeFile(path, data)) return false;

  std::vector<Line> lines = SplitLines(data);
  const std::string eol =
      (!lines.empty() && lines.front().end == "\r\n") ? std::string("\r\n") : std::string("\n");
  const std::string entry = std::string(key) + "=" + std::string(value);

  bool inSection = false;
  std::ptrdiff_t sectionLast = -1;  // last non-blank line of the matching section
  bool done = false;
  for (std::size_t i = 0; i < lines.size() && !done; ++i) {
    std::string_view name;
    if (SectionOf(lines[i].text, name)) {
      if (inSection) break;  // the section ended without the key
      inSection = EqualNoCase(name, section);
      if (inSection) sectionLast = static_cast<std::ptrdiff_t>(i);
      continue;
    }
    if (!inSection) continue;
    std::string_view k, v;
    if (KeyValueOf(lines[i].text, k, v) && EqualNoCase(k, key)) {
      lines[i].text = entry;
      done = true;
    } else if (!Trim(lines[i].text).empty()) {
      sectionLast = static_cast<std::ptrdiff_t>(i);
    }
  }
  if (!done) {
    if (sectionLast >= 0) {
      Line& last = lines[static_cast<std::size_t>(sectionLast)];
      if (last.end.empty()) last.end = eol;
      lines.insert(lines.begin() + sectionLast + 1, Line{entry, eol});
    } else {
      if (!lines.empty() && lines.back().end.empty()) lines.back().end = eol;
      std::string header(1, '[');
      header.append(section).push_back(']');
      lines.push_back({std::move(header), eol});
      lines.push_back({entry, eol});
    }
  }
  std::string out;
  out.reserve(data.size() + entry.size() + 16);
  for (const Line& line : lines) out += line.text + line.end;
  return ReplaceFileAtomically(path.string(), out);
}

bool ReplaceFileAtomically(const std::string& target, std::string_view contents) {
  std::string temp = target + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = true;
  std::size_t written = 0;
  while (ok && written < contents.size()) {
    ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else written += static_cast<std::size_t>(n);
  }
  struct stat st {};
  mode_t mode = 0644;
  if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
  else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (ok && ::fchmod(fd, mode) != 0) ok = false;
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(temp.c_str(), target.c_str()) != 0) ok = false;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace platform

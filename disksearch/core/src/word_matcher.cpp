#include "disksearch/word_matcher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace lorvane {
namespace {

// The first read is small, so a word near the start of many small files costs little;
// later reads are large, so a long file costs few calls.
constexpr std::size_t kFirstBlock = 64 * 1024;
constexpr std::size_t kBlock = 1024 * 1024;

bool Printable(unsigned char c) { return c >= 0x20 && c != 0x7F; }

class FileCloser {
 public:
  explicit FileCloser(int fd) : fd_(fd) {}
  ~FileCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  int fd_;
};

}  // namespace

WordMatcher::WordMatcher(std::string_view word, bool caseSensitive) : word_(word) {
  for (int c = 0; c < 256; ++c) {
    fold_[static_cast<std::size_t>(c)] =
        static_cast<std::uint8_t>(!caseSensitive && c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  for (char& c : word_) c = static_cast<char>(fold_[static_cast<unsigned char>(c)]);
  // Horspool's shift table over folded bytes: every byte of the input is looked up folded.
  const std::size_t n = word_.size();
  skip_.fill(n == 0 ? 1 : n);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    skip_[static_cast<unsigned char>(word_[i])] = n - 1 - i;
  }
  if (!caseSensitive) {
    for (int c = 'a'; c <= 'z'; ++c) skip_[static_cast<std::size_t>(c)] = skip_[fold_[static_cast<std::size_t>(c)]];
  }
}

std::optional<std::size_t> WordMatcher::Find(std::string_view data) const {
  const std::size_t n = word_.size();
  if (n == 0 || data.size() < n) return std::nullopt;
  const auto* text = reinterpret_cast<const unsigned char*>(data.data());
  const auto* word = reinterpret_cast<const unsigned char*>(word_.data());
  const unsigned char last = word[n - 1];
  std::size_t at = 0;
  const std::size_t end = data.size() - n;
  while (at <= end) {
    const unsigned char c = fold_[text[at + n - 1]];
    if (c == last) {
      std::size_t i = 0;
      while (i + 1 < n && fold_[text[at + i]] == word[i]) ++i;
      if (i + 1 == n) return at;
    }
    at += skip_[text[at + n - 1]];
  }
  return std::nullopt;
}

WordScan ScanFileForWord(const std::string& path, const WordMatcher& matcher,
                         const std::atomic<bool>* stop) {
  return ScanFileForWordAt(AT_FDCWD, path.c_str(), matcher, stop);
}

WordScan ScanFileForWordAt(int directoryFd, const char* name, const WordMatcher& matcher,
                           const std::atomic<bool>* stop) {
  WordScan scan;
  // O_NONBLOCK: should the name have turned into a FIFO since it was listed, opening it
  // must not wait for a writer. O_NOFOLLOW: a link put in its place is not followed.
  const int fd = ::openat(directoryFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    scan.end = WordScanEnd::Unreadable;
    scan.error = errno;
    return scan;
  }
  FileCloser closer(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    scan.end = WordScanEnd::Unreadable;
    scan.error = errno;
    return scan;
  }
  if (!S_ISREG(info.st_mode)) {
    // It turned into something else since it was listed: not a file to search.
    scan.end = WordScanEnd::Unreadable;
    return scan;
  }
  scan.size = info.st_size;
  scan.modified = info.st_mtime;

  const std::size_t keep = matcher.Length() == 0 ? 0 : matcher.Length() - 1;
  thread_local std::vector<char> buffer;
  buffer.resize(kBlock + keep);
  std::size_t carried = 0;
  std::size_t want = kFirstBlock;
  std::int64_t total = 0;
  // The file as it stood when opened: once that many bytes are read, the scan is done.
  // A file that reports no size is read to its end.
  while (scan.size == 0 || total < scan.size) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
      scan.end = WordScanEnd::Stopped;
      return scan;
    }
    const ssize_t got = ::read(fd, buffer.data() + carried, want);
    if (got < 0) {
      if (errno == EINTR) continue;
      scan.end = WordScanEnd::Unreadable;
      scan.error = errno;
      return scan;
    }
    if (got == 0) break;
    total += got;
    const std::size_t filled = carried + static_cast<std::size_t>(got);
    const std::string_view data(buffer.data(), filled);
    if (const auto at = matcher.Find(data)) {
      scan.hit = WordHit{PrintableAround(data, *at, matcher.Length())};
      return scan;
    }
    carried = std::min(keep, filled);
    std::copy(buffer.data() + filled - carried, buffer.data() + filled, buffer.data());
    want = kBlock;
  }
  scan.end = WordScanEnd::NotFound;
  return scan;
}

std::string PrintableAround(std::string_view data, std::size_t offset, std::size_t length,
                            std::size_t reach) {
  offset = std::min(offset, data.size());
  length = std::min(length, data.size() - offset);
  std::size_t begin = offset;
  while (begin > 0 && offset - begin < reach && Printable(static_cast<unsigned char>(data[begin - 1]))) {
    --begin;
  }
  std::size_t end = offset + length;
  while (end < data.size() && end - (offset + length) < reach &&
         Printable(static_cast<unsigned char>(data[end]))) {
    ++end;
  }
  std::string text(data.substr(begin, end - begin));
  // A control byte inside the word itself would break the line of the question.
  for (char& c : text) {
    if (!Printable(static_cast<unsigned char>(c))) c = '.';
  }
  return text;
}

}  // namespace lorvane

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

// The line of `lines` that holds the byte at `at`: [begin, end), its line feed not in it.
std::pair<std::size_t, std::size_t> LineAround(std::string_view lines, std::size_t from, std::size_t at) {
  std::size_t begin = from;
  if (at > from) {
    const std::size_t feed = lines.rfind('\n', at - 1);
    if (feed != std::string_view::npos && feed >= from) begin = feed + 1;
  }
  const std::size_t feed = lines.find('\n', at);
  return {begin, feed == std::string_view::npos ? lines.size() : feed};
}

}  // namespace

WordMatcher::~WordMatcher() = default;

bool WordMatcher::Valid() const { return line_ == nullptr || line_->Valid(); }

std::string WordMatcher::Error() const { return line_ == nullptr ? std::string() : line_->Error(); }

WordMatcher::WordMatcher(std::string_view word, bool caseSensitive, PatternSyntax syntax) : word_(word) {
  if (syntax == PatternSyntax::Regex) {
    PatternOptions options;
    options.syntax = PatternSyntax::Regex;
    options.sensitivity = caseSensitive ? CaseSensitivity::Sensitive : CaseSensitivity::Insensitive;
    line_ = std::make_unique<Pattern>(word, options);
    if (line_->Valid() && ReadsAsMultiLine(word)) {
      block_ = std::make_unique<Pattern>("(?m)" + std::string(word), options);
      if (!block_->Valid()) block_.reset();
    }
    return;
  }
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

std::optional<MatchSpan> WordMatcher::FindInLines(std::string_view lines) const {
  if (line_ == nullptr || !line_->Valid()) return std::nullopt;
  std::size_t from = 0;
  // The block pattern matches wherever a line does, and perhaps where none does (a class
  // that takes in the line feed): each candidate's line is checked on its own, and no line
  // before the first candidate's can match. After a few false candidates the rest goes
  // line by line, so that a search from each line start cannot cost time quadratic in the
  // block.
  constexpr int kFalseCandidates = 8;
  for (int misses = 0; block_ != nullptr && misses < kFalseCandidates; ++misses) {
    const std::optional<MatchSpan> candidate = block_->Find(lines, from);
    if (!candidate) return std::nullopt;
    const auto [begin, end] = LineAround(lines, from, candidate->begin);
    if (const auto hit = line_->Find(lines.substr(begin, end - begin))) {
      return MatchSpan{begin + hit->begin, begin + hit->end};
    }
    if (end == lines.size()) return std::nullopt;
    from = end + 1;
  }
  for (;;) {
    const std::size_t feed = lines.find('\n', from);
    const std::size_t end = feed == std::string_view::npos ? lines.size() : feed;
    if (const auto hit = line_->Find(lines.substr(from, end - from))) {
      return MatchSpan{from + hit->begin, from + hit->end};
    }
    if (feed == std::string_view::npos) return std::nullopt;
    from = feed + 1;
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

  const bool lines = matcher.IsExpression();
  const std::size_t keep = lines ? kLongestLine : matcher.Length() == 0 ? 0 : matcher.Length() - 1;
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
    if (lines) {
      // The whole lines go to the matcher; the unfinished last one waits for its end,
      // unless it has grown too long to wait for.
      const std::size_t lastFeed = data.rfind('\n');
      std::size_t whole = 0;
      if (lastFeed != std::string_view::npos) whole = lastFeed + 1;
      else if (filled >= kLongestLine) whole = filled;
      if (whole > 0) {
        const std::size_t end = lastFeed != std::string_view::npos ? lastFeed : filled;
        if (const auto hit = matcher.FindInLines(data.substr(0, end))) {
          scan.hit = WordHit{PrintableAround(data, hit->begin, hit->end - hit->begin)};
          return scan;
        }
      }
      carried = filled - whole;
    } else {
      if (const auto at = matcher.Find(data)) {
        scan.hit = WordHit{PrintableAround(data, *at, matcher.Length())};
        return scan;
      }
      carried = std::min(keep, filled);
    }
    std::copy(buffer.data() + filled - carried, buffer.data() + filled, buffer.data());
    want = kBlock;
  }
  // A last line without a line feed after it.
  if (lines && carried > 0) {
    const std::string_view data(buffer.data(), carried);
    if (const auto hit = matcher.FindInLines(data)) {
      scan.hit = WordHit{PrintableAround(data, hit->begin, hit->end - hit->begin)};
      return scan;
    }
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

#include "racing_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace testing_support {
namespace {

void WriteAllAt(int fd, const char* bytes, std::size_t count, off_t at) {
  while (count > 0) {
    const ssize_t n = ::pwrite(fd, bytes, count, at);
    if (n <= 0) return;
    bytes += n;
    count -= static_cast<std::size_t>(n);
    at += n;
  }
}

// A read that races a truncation may copy the zeros the kernel puts in the cut page, which
// a reader can only tell by the file's stamp. The stamp's time moves in ticks of the
// kernel's coarse clock (up to 10 ms); a pause longer than that after each round that cuts
// the file gives every round a time of its own, as writers that are not this fast have.
void PauseForTheClock() { std::this_thread::sleep_for(std::chrono::milliseconds(12)); }

}  // namespace

const char* RaceKindName(RaceKind kind) {
  switch (kind) {
    case RaceKind::Rewrite: return "Rewrite";
    case RaceKind::FlipLineFeeds: return "FlipLineFeeds";
    case RaceKind::TruncateAndRestore: return "TruncateAndRestore";
    case RaceKind::Grow: return "Grow";
  }
  return "Unknown";
}

std::string RaceText(std::size_t size) {
  std::mt19937 rng(7);
  std::string out;
  out.reserve(size + 512);
  while (out.size() < size) {
    const std::size_t length = rng() % 401;
    for (std::size_t i = 0; i < length; ++i) {
      const unsigned r = rng() % 64;
      out.push_back(r == 0 ? '\t' : r == 1 ? '\r' : static_cast<char>(r < 40 ? 'a' + r % 26 : '0' + r % 10));
    }
    out.push_back('\n');
  }
  return out;
}

RacingWriter::RacingWriter(RaceKind kind, std::string path, std::string text)
    : kind_(kind), path_(std::move(path)), text_(std::move(text)), thread_([this] { Run(); }) {}

RacingWriter::~RacingWriter() {
  stop_ = true;
  thread_.join();
}

void RacingWriter::Run() {
  std::mt19937 rng(11);
  std::vector<std::size_t> lineFeeds;
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == '\n') lineFeeds.push_back(i);
  }
  const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0 || lineFeeds.empty() || text_.size() < 1024) return;
  std::size_t grown = 0;
  while (!stop_) {
    switch (kind_) {
      case RaceKind::Rewrite: {
        const int again = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        for (std::size_t at = 0; again >= 0 && at < text_.size(); at += 65536) {
          WriteAllAt(again, text_.data() + at, std::min<std::size_t>(65536, text_.size() - at),
                     static_cast<off_t>(at));
        }
        if (again >= 0) ::close(again);
        PauseForTheClock();
        break;
      }
      case RaceKind::FlipLineFeeds:
        for (int k = 0; k < 64; ++k) {
          const std::size_t at = lineFeeds[rng() % lineFeeds.size()];
          const char now = rng() % 2 == 0 ? 'z' : '\n';
          WriteAllAt(fd, &now, 1, static_cast<off_t>(at));
        }
        break;
      case RaceKind::TruncateAndRestore: {
        const std::size_t keep = rng() % text_.size();
        if (::ftruncate(fd, static_cast<off_t>(keep)) != 0) break;
        WriteAllAt(fd, text_.data() + keep, text_.size() - keep, static_cast<off_t>(keep));
        PauseForTheClock();
        break;
      }
      case RaceKind::Grow: {
        // Bounded, so that a long run does not fill the disk.
        if (grown > text_.size()) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          break;
        }
        const std::size_t length = 1 + rng() % 300;
        const off_t end = ::lseek(fd, 0, SEEK_END);
        WriteAllAt(fd, text_.data() + rng() % (text_.size() - length), length, end);
        grown += length;
        break;
      }
    }
  }
  ::close(fd);
}

}  // namespace testing_support

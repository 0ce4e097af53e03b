#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace testing_support {

// How a racing writer changes its file, over and over.
enum class RaceKind {
  Rewrite,             // truncated and written anew, as `cp` over it does
  FlipLineFeeds,       // line feeds turned into letters and back, in place
  TruncateAndRestore,  // cut at a random length, then the rest written back
  Grow,                // lines appended, as a log grows
};

// The name a test shows for a kind.
[[nodiscard]] const char* RaceKindName(RaceKind kind);

// Lines of 0 to 400 bytes of letters, digits, tabs and CRs, `size` bytes or a little more:
// no zero byte and no space, so a blank where no tab stands, or a "00" pair in a hex line,
// is a byte the file never held.
[[nodiscard]] std::string RaceText(std::size_t size);

// Changes the file `path`, which holds `text`, on a thread of its own until destroyed. The
// file never holds a byte that is not in `text`.
class RacingWriter {
 public:
  RacingWriter(RaceKind kind, std::string path, std::string text);
  ~RacingWriter();
  RacingWriter(const RacingWriter&) = delete;
  RacingWriter& operator=(const RacingWriter&) = delete;

 private:
  void Run();

  RaceKind kind_;
  std::string path_;
  std::string text_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace testing_support

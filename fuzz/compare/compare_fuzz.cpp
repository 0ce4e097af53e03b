// Differential target: comparing two windows by the bytes behind their lines must end
// exactly where comparing their line texts one by one ends, for any pair of files, view
// options and starting lines.
//
// Input layout: byte 0 mode and options, byte 1 line length, bytes 2 and 3 the two windows'
// starting lines for a continued comparison, bytes 4-5 the length of the first file, then
// the first file's bytes and the second file's.
#include "base/little_endian.h"
#include "frame/compare.h"
#include "viewer/document.h"
#include "viewer/line_store.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// Serves one loaded store as a comparison window. Store hands out the store only in byte mode, and
// that is the only difference between the two runs.
class Window : public lorvane::CompareWindow {
 public:
  Window(const lorvane::LineStore& store, bool byBytes, lorvane::LineNumber current)
      : store_(store), byBytes_(byBytes), current_(current) {}
  bool IsViewer() const override { return true; }
  lorvane::LineNumber CurrentLine() const override { return current_; }
  lorvane::LineCount Lines() const override { return store_.Count(); }
  std::string LineText(lorvane::LineNumber line) const override {
    // A line past the end reads as empty text rather than failing.
    return store_.TextAt(line).value_or(std::string());
  }
  void ShowNote(const std::string& text) override { note = text; }
  // The comparison moves the selection here, and the harness reads it back afterwards as currentB.
  void SelectLine(lorvane::LineNumber line) override { current_ = line; }
  const lorvane::LineStore* Store() const override { return byBytes_ ? &store_ : nullptr; }
  std::string note;

 private:
  const lorvane::LineStore& store_;
  bool byBytes_;
  lorvane::LineNumber current_;
};

// Never asks to cancel, so every comparison runs to the end.
class NoProgress : public lorvane::CompareProgress {
 public:
  void Open() override {}
  void ShowPercent(int) override {}
  bool CancelRequested() override { return false; }
  void Close() override {}
};

bool Load(const std::uint8_t* bytes, std::size_t size, const lorvane::LineBuildOptions& options,
          lorvane::LineStore& store) {
  // The bytes go into an anonymous memory file, which is opened by its /proc path because the
  // loader takes a file name; the write is skipped for empty input.
  const int fd = memfd_create("compare-fuzz", 0);
  if (fd < 0) return false;
  const bool written = size == 0 || write(fd, bytes, size) == static_cast<ssize_t>(size);
  const bool loaded =
      written && lorvane::LoadDocument("/proc/self/fd/" + std::to_string(fd), options, store).Ok();
  close(fd);
  return loaded;
}

// Everything a run leaves behind that the byte path and the text path must agree on.
struct Seen {
  lorvane::CompareResult result;
  lorvane::LineNumber line;
  std::string noteA, noteB;
  lorvane::LineNumber currentB;
};

Seen Compare(const lorvane::LineStore& a, const lorvane::LineStore& b, bool byBytes,
             lorvane::CompareMode mode, lorvane::LineNumber startA, lorvane::LineNumber startB) {
  // Fresh windows for each run, since SelectLine moves current_ and a continued comparison must
  // start both runs from the same lines.
  Window wa(a, byBytes, startA), wb(b, byBytes, startB);
  NoProgress progress;
  lorvane::Comparison comparison;
  const lorvane::CompareOutcome outcome = comparison.Run(mode, {&wa, &wb}, &wa, progress);
  return {outcome.result, outcome.line, wa.note, wb.note, wb.CurrentLine()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  lorvane::LineBuildOptions options;
  // Bits 0-1 give the mode, bits 2-4 the switches and bits 5-6 a tab length of 1 to 4; bit 7 is
  // ignored.
  options.mode = static_cast<lorvane::ViewMode>(data[0] & 3);
  options.showEdit = (data[0] & 4) != 0;
  options.replace = (data[0] & 8) != 0;
  options.expandTabs = (data[0] & 16) != 0;
  options.tabLength = 1 + ((data[0] >> 5) & 3);
  options.lineLength = 20 + data[1] % 40;
  // Starting lines for a continued comparison lie between 0 and 15.
  const lorvane::LineNumber startA{data[2] % 16};
  const lorvane::LineNumber startB{data[3] % 16};
  const std::size_t body = size - 6;
  // The declared length is clamped to the body; with 10 body bytes and a declared length of 300,
  // the first file gets all 10 and the second is empty.
  const std::size_t first = std::min<std::size_t>(body, lorvane::Le16(data + 4));
  lorvane::LineStore a, b;
  // An input either file fails to load from is dropped, not treated as a finding.
  if (!Load(data + 6, first, options, a) || !Load(data + 6 + first, body - first, options, b)) return 0;
  for (const lorvane::CompareMode mode : {lorvane::CompareMode::FromStart, lorvane::CompareMode::Continue}) {
    const Seen bytes = Compare(a, b, true, mode, startA, startB);
    const Seen lines = Compare(a, b, false, mode, startA, startB);
    if (bytes.result != lines.result || bytes.line != lines.line || bytes.noteA != lines.noteA ||
        bytes.noteB != lines.noteB || bytes.currentB != lines.currentB) {
      // Prints both lines as shown to the user, then traps so the fuzzer records the input.
      std::fprintf(stderr, "by bytes: line %lld, by lines: line %lld\n",
                   static_cast<long long>(lorvane::ShownNumber(bytes.line)),
                   static_cast<long long>(lorvane::ShownNumber(lines.line)));
      __builtin_trap();
    }
  }
  return 0;
}

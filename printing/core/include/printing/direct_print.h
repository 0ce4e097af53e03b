#pragma once

#include "printing/print_jobs.h"

#include <functional>
#include <string>
#include <string_view>

namespace lorvane {

// The file a port text names: "LPT1:" is the file LPT1, as a port name ends with a colon;
// a path or a device such as /dev/usb/lp0 stands as typed.
[[nodiscard]] std::string PortFileName(std::string_view portText);

// A printer port opened as a file for direct printing. Only the named file is opened
// (never through a shell); a device or a pipe is written as it is, a new file is created,
// and an existing ordinary file is refused, since it is the user's and not ours.
class PortFile {
 public:
  PortFile() = default;
  ~PortFile();
  PortFile(const PortFile&) = delete;
  PortFile& operator=(const PortFile&) = delete;

  // Opens the port; on failure returns false and `problem` says why, in words for the user.
  [[nodiscard]] bool Open(const std::string& path, std::string& problem);
  // Buffers `bytes`; false once a write to the port has failed.
  [[nodiscard]] bool Write(std::string_view bytes);
  // Writes what is buffered and closes; false when a write or the close failed.
  bool Close();

 private:
  bool Flush();

  int fd_ = -1;
  std::string buffer_;
  bool failed_ = false;
};

// A direct job: lines as text (CR LF), copies separated by form feeds.
struct DirectPrintOptions {
  int copies = 1;
  bool selectedLines = false;
  LineNumber first{0};
  LineNumber last{-1};
  ViewMode mode = ViewMode::Ascii;
  bool zelkonEdition = false;
  // Set for UTF-8 lines: they go to the port as UTF-8, cut between characters.
  std::optional<Utf8Characters> utf8;
};

enum class DirectEnd { Printed, Cancelled, WriteFailed };

// The most characters of a line written to a port; longer lines are cut.
inline constexpr std::size_t kDirectLineLength = 255;

// Writes the lines to the port. `pollCancel` runs before every line; a cancel ends the
// copy being written (the next copy still begins with its form feed). In the Zelkon
// edition a selection that starts after the first line is preceded by the first line, and one that
// ends before the last line is followed by the last line.
DirectEnd PrintDirect(PortFile& port, LineCount lineCount, const LineWalker& walk,
                      const DirectPrintOptions& options, const std::function<bool()>& pollCancel);

}  // namespace lorvane

/*
 * Sends a viewer's lines straight to a printer port or a new file. PrintDirect turns each line
 * into at most 255 characters plus CR LF and passes it to PortFile::Write. Write collects the
 * bytes in a buffer and writes them out in 64 KiB batches. Close writes what is left, so a job's
 * result is known only after Close.
 */
#include "printing/direct_print.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lorvane {
namespace {

// Buffered bytes are written out once they reach this size; anything smaller waits for Close.
constexpr std::size_t kFlushSize = 64 * 1024;

int OneCell(char32_t /*code*/) { return 1; }

// With UTF-8, every character counts as one cell through OneCell, so a wide character still counts
// as one. For example, 300 ASCII bytes become 255 bytes plus CR LF, 257 in all.
std::string LineBytes(std::string_view text, const DirectPrintOptions& options) {
  std::size_t length = kDirectLineLength;
  if (options.utf8) {
    // A printer counts characters, not the bytes of their UTF-8 form.
    const Utf8Characters characters{options.utf8->codeAt, &OneCell};
    length = Utf8PrefixWithin(text, static_cast<int>(kDirectLineLength), characters);
  }
  std::string line(text.substr(0, length));
  // In Hex mode, tabs are sent as spaces.
  if (options.mode == ViewMode::Hex) std::replace(line.begin(), line.end(), '\t', ' ');
  line += "\r\n";
  return line;
}

}  // namespace

std::string PortFileName(std::string_view portText) {
  // "LPT1:" becomes "LPT1". A lone ":" becomes empty, which Open refuses.
  if (!portText.empty() && portText.back() == ':') portText.remove_suffix(1);
  return std::string(portText);
}

PortFile::~PortFile() { Close(); }

bool PortFile::Open(const std::string& path, std::string& problem) {
  // Reopening first closes any earlier port, which writes out its buffer, and then clears the
  // failure.
  Close();
  failed_ = false;
  if (path.empty()) {
    problem = "No printer port is named: type a port such as /dev/usb/lp0, or a new file";
    return false;
  }
  // Create a new file, or else open what is there without truncating it, then look at
  // what was opened: checking first and opening after would leave a gap to race in.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0 && errno == EEXIST) {
    // The existing file is opened non-blocking so that the open itself does not wait. It is not
    // truncated.
    fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
      struct stat st {};
      // If fstat fails, the file is refused just as an ordinary file is.
      if (::fstat(fd, &st) != 0 || S_ISREG(st.st_mode)) {
        ::close(fd);
        problem = "The printer port " + path +
                  " is a file that already exists; Lorvane prints only to a device or to a new file";
        return false;
      }
      // The device may block while the printer is busy; the job waits for it.
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
  }
  // Reached when the first open fails for a reason other than EEXIST, or when the second open
  // fails. errno comes from the latest open.
  if (fd < 0) {
    if (errno == EISDIR) {
      problem = "The printer port " + path + " is a directory, not a port or a file";
    } else {
      problem = "Unable to open the printer port " + path + ": " + std::strerror(errno);
    }
    return false;
  }
  fd_ = fd;
  return true;
}

bool PortFile::Flush() {
  std::size_t done = 0;
  // Partial writes are continued and EINTR is retried. A zero or negative result marks the port
  // failed. The buffer is emptied even on failure.
  while (!failed_ && done < buffer_.size()) {
    const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) failed_ = true;
    else done += static_cast<std::size_t>(n);
  }
  buffer_.clear();
  return !failed_;
}

bool PortFile::Write(std::string_view bytes) {
  if (fd_ < 0 || failed_) return false;
  buffer_.append(bytes);
  return buffer_.size() < kFlushSize || Flush();
}

bool PortFile::Close() {
  // The destructor also calls Close. With no port open, Close reports the earlier failure state.
  if (fd_ < 0) return !failed_;
  Flush();
  if (::close(fd_) != 0) failed_ = true;
  fd_ = -1;
  return !failed_;
}

DirectEnd PrintDirect(PortFile& port, LineCount lineCount, const LineWalker& walk,
                      const DirectPrintOptions& options, const std::function<bool()>& pollCancel) {
  bool failed = false;
  bool cancelled = false;
  // Asks for a single line and stops after its first visit.
  const auto writeOne = [&](LineNumber n) {
    walk(n, n, [&](LineNumber, std::string_view text) {
      failed = !port.Write(LineBytes(text, options));
      return false;
    });
  };
  const LineNumber end = LineAfter(lineCount) - LineCount{1};
  // In the Zelkon edition, the first line is written only once, before the first copy, not once
  // per copy.
  if (options.zelkonEdition && options.selectedLines && options.first > LineNumber{0} &&
      lineCount >= LineCount{1}) {
    writeOne(LineNumber{0});
    if (failed) return DirectEnd::WriteFailed;
  }
  for (int copy = 1; copy <= options.copies; ++copy) {
    // Form feeds go only between copies.
    if (copy > 1 && !port.Write("\f")) return DirectEnd::WriteFailed;
    const LineNumber first =
        options.selectedLines ? std::max(LineNumber{0}, options.first) : LineNumber{0};
    const LineNumber last = options.selectedLines ? std::min(options.last, end) : end;
    // An empty range skips the copy's lines, but its form feed has already been written.
    if (first > last) continue;
    walk(first, last, [&](LineNumber, std::string_view text) {
      // A cancel ends only this copy. The loop keeps going, so later copies still print.
      if (pollCancel && pollCancel()) {
        cancelled = true;
        return false;
      }
      failed = !port.Write(LineBytes(text, options));
      return !failed;
    });
    if (failed) return DirectEnd::WriteFailed;
  }
  // The last line is written once, after every copy.
  if (options.zelkonEdition && options.selectedLines && options.last < end) {
    writeOne(end);
    if (failed) return DirectEnd::WriteFailed;
  }
  // A failed final flush or close wins over a cancel.
  if (!port.Close()) return DirectEnd::WriteFailed;
  return cancelled ? DirectEnd::Cancelled : DirectEnd::Printed;
}

}  // namespace lorvane

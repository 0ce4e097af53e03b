/*
 * Tests printing straight to a port file, and the rules for opening that file. PrintDirect walks
 * the lines through a LineWalker and writes each one ending in CR LF, with a form feed before each
 * further copy. It cuts lines at 255 characters (UTF-8 characters when the utf8 option is set),
 * turns hex tabs into blanks, keeps the zelkonEdition first and last lines, and reports cancels
 * and failed writes. PortFile opens a device or a pipe but refuses an empty name, a folder or an
 * existing regular file.
 */
#include "printing/direct_print.h"
#include "test_support.h"
#include "viewer/text_decode.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lorvane::testing {
namespace {

using testing_support::ReadFile;
using testing_support::TempDir;

// Visits lines first to last, looked up by index, and stops as soon as visit returns false; the
// lines are captured by reference, so the vector must outlive the walker.
LineWalker Walker(const std::vector<std::string>& lines) {
  return [&lines](LineNumber first, LineNumber last, const LineVisit& visit) {
    for (LineNumber n = first; n <= last; ++n) {
      if (!visit(n, lines.at(static_cast<std::size_t>(n.value())))) return;
    }
  };
}

const std::vector<std::string> kFive = {"one", "two", "three", "four", "five"};

// Opens a port file at path, prints the five lines of kFive with the given options and returns
// everything the file received; end, when given, gets the result.
std::string PrintTo(const std::string& path, const DirectPrintOptions& options,
                    const std::function<bool()>& cancel = {}, DirectEnd* end = nullptr) {
  PortFile port;
  std::string problem;
  EXPECT_TRUE(port.Open(path, problem)) << problem;
  const DirectEnd result = PrintDirect(port, LineCount{5}, Walker(kFive), options, cancel);
  if (end) *end = result;
  return ReadFile(path);
}

// Only a trailing colon is dropped: "LPT1:" becomes "LPT1", while device paths, plain names and
// the empty name stay as they are.
TEST(PortFileName, DropsTheColonThatEndsAPortName) {
  struct Row {
    const char* port;
    const char* file;
  };
  const Row rows[] = {{"LPT1:", "LPT1"}, {"LPT1", "LPT1"}, {"/dev/usb/lp0", "/dev/usb/lp0"},
                      {"", ""}, {"out.txt", "out.txt"}};
  for (const Row& row : rows) EXPECT_EQ(PortFileName(row.port), row.file) << row.port;
}

// Two copies give the text, one form feed, then the text again; no form feed comes before the
// first copy or after the last.
TEST(PrintDirect, WritesEveryLineWithCrLfAndAFormFeedBeforeEachFurtherCopy) {
  TempDir dir;
  DirectPrintOptions options;
  options.copies = 2;
  const std::string once = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n";
  EXPECT_EQ(PrintTo(dir.File("port"), options), once + "\f" + once);
}

TEST(PrintDirect, KeepsTheZelkonEditionsFirstAndLastLineAroundASelection) {
  struct Row {
    const char* name;
    bool zelkon;
    LineNumber first;
    LineNumber last;
    std::string bytes;
  };
  const Row rows[] = {
      {"full edition", false, LineNumber{1}, LineNumber{2}, "two\r\nthree\r\n"},
      {"Zelkon, inner selection", true, LineNumber{1}, LineNumber{2}, "one\r\ntwo\r\nthree\r\nfive\r\n"},
      {"Zelkon, selection from line 1", true, LineNumber{0}, LineNumber{1}, "one\r\ntwo\r\nfive\r\n"},
      {"Zelkon, selection to the end", true, LineNumber{3}, LineNumber{4}, "one\r\nfour\r\nfive\r\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir dir;
    DirectPrintOptions options;
    options.selectedLines = true;
    options.first = row.first;
    options.last = row.last;
    options.zelkonEdition = row.zelkon;
    EXPECT_EQ(PrintTo(dir.File("port"), options), row.bytes);
  }
}

// The 300-character line is cut to 255, and each tab in the hex line becomes one blank.
TEST(PrintDirect, CutsLongLinesAndMakesHexTabsBlanks) {
  TempDir dir;
  const std::vector<std::string> lines = {std::string(300, 'x'), "0000:0000\t41\tA"};
  PortFile port;
  std::string problem;
  ASSERT_TRUE(port.Open(dir.File("port"), problem));
  DirectPrintOptions options;
  options.mode = ViewMode::Hex;
  ASSERT_EQ(PrintDirect(port, LineCount{2}, Walker(lines), options, {}), DirectEnd::Printed);
  EXPECT_EQ(ReadFile(dir.File("port")), std::string(255, 'x') + "\r\n0000:0000 41 A\r\n");
}

// The 300 two-byte letters are cut after 255 characters, that is 510 bytes.
TEST(PrintDirect, WritesUtf8LinesAsTheyAreAndCutsThemAfter255Characters) {
  TempDir dir;
  std::string cyrillic;
  for (int i = 0; i < 300; ++i) cyrillic += "\xD1\x8F";  // ya, two bytes
  std::string cyrillic255;
  for (int i = 0; i < 255; ++i) cyrillic255 += "\xD1\x8F";
  // The 255th character is a three-byte ideograph: it goes whole, and nothing after it.
  const std::string wideEnd = std::string(254, 'x') + "\xE6\x97\xA5\xE6\x9C\xAC";
  const std::vector<std::string> lines = {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC", cyrillic,
                                          wideEnd};
  PortFile port;
  std::string problem;
  ASSERT_TRUE(port.Open(dir.File("port"), problem));
  DirectPrintOptions options;
  options.utf8 = Utf8Characters{&Utf8CodeAt, &CharCells};
  ASSERT_EQ(PrintDirect(port, LineCount{3}, Walker(lines), options, {}), DirectEnd::Printed);
  EXPECT_EQ(ReadFile(dir.File("port")), "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\r\n" + cyrillic255 +
                                            "\r\n" + std::string(254, 'x') + "\xE6\x97\xA5\r\n");
}

// The cancel callback answers true from its third call, after two lines are written; copies 2 and
// 3 are never printed but each still leaves a form feed.
TEST(PrintDirect, ACancelledPrintStillWritesAFormFeedForEachRemainingCopy) {
  TempDir dir;
  DirectPrintOptions options;
  options.copies = 3;
  int polls = 0;
  DirectEnd end{};
  const std::string bytes = PrintTo(dir.File("port"), options, [&] { return ++polls > 2; }, &end);
  EXPECT_EQ(end, DirectEnd::Cancelled);
  EXPECT_EQ(bytes, "one\r\ntwo\r\n\f\f");
}

// Each refusal names its reason, and the existing file is left unchanged.
TEST(PortFile, RefusesAnEmptyPortADirectoryAndAFileThatIsThere) {
  TempDir dir;
  const std::string existing = dir.Write("mine.txt", "keep me");
  struct Row {
    const char* name;
    std::string path;
    const char* says;
  };
  const Row rows[] = {
      {"empty", "", "No printer port is named"},
      {"directory", dir.Path().string(), "is a directory"},
      {"existing file", existing, "already exists"},
      {"missing folder", dir.File("no/such/port"), "Unable to open the printer port"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    PortFile port;
    std::string problem;
    EXPECT_FALSE(port.Open(row.path, problem));
    EXPECT_NE(problem.find(row.says), std::string::npos) << problem;
  }
  EXPECT_EQ(ReadFile(existing), "keep me");
}

// The FIFO's read end is opened first, non-blocking, so there is a reader when PortFile opens the
// write end.
TEST(PortFile, WritesToADeviceAndToAPipeAsTheyAre) {
  TempDir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  PortFile pipePort;
  std::string problem;
  ASSERT_TRUE(pipePort.Open(fifo, problem)) << problem;
  EXPECT_TRUE(pipePort.Write("through the pipe\r\n"));
  EXPECT_TRUE(pipePort.Close());
  char buffer[64] = {};
  // 18 bytes: 16 characters of text plus CR and LF.
  EXPECT_EQ(::read(reader, buffer, sizeof buffer), 18);
  EXPECT_STREQ(buffer, "through the pipe\r\n");
  ::close(reader);
  // A character device that is already there is opened, unlike the regular file refused above.
  PortFile device;
  ASSERT_TRUE(device.Open("/dev/null", problem)) << problem;
  EXPECT_TRUE(device.Write("text\r\n"));
  EXPECT_TRUE(device.Close());
}

// Every write to /dev/full fails, so the whole print ends as WriteFailed.
TEST(PrintDirect, ReportsAWriteThatFails) {
  PortFile port;
  std::string problem;
  ASSERT_TRUE(port.Open("/dev/full", problem)) << problem;
  DirectPrintOptions options;
  EXPECT_EQ(PrintDirect(port, LineCount{5}, Walker(kFive), options, {}), DirectEnd::WriteFailed);
}

}  // namespace
}  // namespace lorvane::testing

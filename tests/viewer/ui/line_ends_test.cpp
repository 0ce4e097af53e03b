// Lines written out of a view (saved, copied, dumped) end with a line feed, or with CR LF
// where the file itself is a DOS file.

#include "frame/dump_command.h"
#include "viewer/document.h"
#include "viewer/file_dialogs.h"
#include "viewer/lg_list_box.h"
#include "viewer/save_file.h"
#include "viewer_fixture.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "settings/settings.h"

#include <filesystem>

namespace {
// The settings file a program started in the test's working directory would use.
[[maybe_unused]] lorvane::SettingsStore StartedHereStore() {
  return lorvane::SettingsStore(lorvane::SettingsStore::Locate(std::filesystem::current_path()));
}
}  // namespace

namespace lorvane::testing {
namespace {

struct LineEndRow {
  const char* name;
  std::string bytes;
  const char* expectedEnd;
};

// "line 1" ... "line n", each followed by `end`.
std::string Lines(int from, int count, const std::string& end) {
  std::string text;
  for (int i = from; i < from + count; ++i) text += "line " + std::to_string(i) + end;
  return text;
}

// The file's lines as the Ascii view shows them: split at line feeds, a CR before one dropped.
std::vector<std::string> ViewLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r' && end < bytes.size()) line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::string Joined(const std::vector<std::string>& lines, const std::string& end, bool afterLast) {
  std::string text;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    text += lines[k];
    if (afterLast || k + 1 < lines.size()) text += end;
  }
  return text;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string DumpOf(const std::string& mode, const std::string& path) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(RunDumpCommand(StartedHereStore(), mode, path, out, err), 0);
  std::rewind(out);
  std::string text;
  char buf[65536];
  while (const std::size_t n = std::fread(buf, 1, sizeof buf, out)) text.append(buf, n);
  std::fclose(out);
  std::fclose(err);
  return text;
}

class LineEndTest : public ViewerTest, public ::testing::WithParamInterface<LineEndRow> {};

TEST_P(LineEndTest, SavingCopyingAndDumpingEndLinesAsTheFileDoes) {
  const LineEndRow& row = GetParam();
  const std::string end = row.expectedEnd;
  const std::string path = WriteFile("in.txt", row.bytes);
  const std::vector<std::string> lines = ViewLines(row.bytes);
  ASSERT_GE(lines.size(), 2u);

  ViewWindow& viewer = OpenViewer(path);
  const LineStore& store = viewer.Lines();
  ASSERT_EQ(store.Count(), LineCount{static_cast<std::int64_t>(lines.size())});
  EXPECT_EQ(LineEndText(store.SavedLineEnd()), end);

  // Save Viewer Contents, with a heading that ends like the lines.
  const std::string saved = (dir_ / "saved.txt").string();
  ASSERT_EQ(WriteLinesFile(saved, "Heading", store, lorvane::LineNumber{0}, store.LastLine()), SaveOutcome::Saved);
  EXPECT_EQ(Slurp(saved), "Heading" + end + Joined(lines, end, true));

  // Copy: joined by the same line end, none after the last.
  viewer.List().SetSelection(lorvane::LineNumber{0}, store.LastLine());
  CopyToClipboard(viewer);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), Joined(lines, end, false));
  // The cap counts each line end as the bytes it is: two lines fit exactly, one byte less
  // takes one.
  const std::size_t two = lines[0].size() + end.size() + lines[1].size();
  EXPECT_EQ(JoinedDisplayLines(store, lorvane::LineNumber{0}, store.LastLine(), two), lines[0] + end + lines[1]);
  LineNumber copiedLast{-1};
  EXPECT_EQ(JoinedDisplayLines(store, lorvane::LineNumber{0}, store.LastLine(), two - 1, &copiedLast), lines[0]);
  EXPECT_EQ(copiedLast, lorvane::LineNumber{0});

  // --dump, in a text mode and in Hex: hex lines follow the file too.
  EXPECT_EQ(DumpOf("ascii", path), Joined(lines, end, true));
  const std::string hex = DumpOf("hex", path);
  const std::size_t hexLines = (row.bytes.size() + 15) / 16;
  const std::size_t hexLine = 77 + end.size();
  ASSERT_EQ(hex.size(), hexLines * hexLine);
  for (std::size_t k = 0; k < hexLines; ++k) {
    const std::string line = hex.substr(k * hexLine, hexLine);
    EXPECT_EQ(line.substr(77), end) << "hex line " << k + 1;
    EXPECT_EQ(line.substr(0, 77).find_first_of("\r\n"), std::string::npos) << "hex line " << k + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, LineEndTest,
    ::testing::Values(
        LineEndRow{"UnixFile", Lines(1, 5, "\n"), "\n"},
        LineEndRow{"UnixFileWithoutAFinalLineFeed", "one\ntwo\nthree", "\n"},
        LineEndRow{"DosFile", Lines(1, 5, "\r\n"), "\r\n"},
        LineEndRow{"MostlyDos", Lines(1, 3, "\r\n") + Lines(4, 2, "\n"), "\r\n"},
        LineEndRow{"MostlyUnix", Lines(1, 2, "\r\n") + Lines(3, 3, "\n"), "\n"},
        LineEndRow{"EvenlyMixedCountsAsUnix", Lines(1, 2, "\r\n") + Lines(3, 2, "\n"), "\n"},
        // Only the first 64 KiB decide: a long Unix start, however much DOS text follows.
        LineEndRow{"UnixStartOfALongerDosFile", Lines(1, 10000, "\n") + Lines(10001, 30000, "\r\n"), "\n"}),
    [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

}  // namespace
}  // namespace lorvane::testing

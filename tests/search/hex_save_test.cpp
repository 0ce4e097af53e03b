/*
 * Tests saving a hex view back to a file: a file of patterned bytes is loaded as a hex LineStore,
 * some lines are edited the way the hex editor accepts them, and WriteHexLines or SaveHexLines
 * writes the bytes out. Expected builds the reference file on its own, and cmp compares the two.
 * SaveHexLines takes a callback that gets the viewed path and returns the chosen target, where an
 * empty string means cancel; BoxRecorder catches its message boxes. Further tests check that
 * permissions are kept, a read-only target is refused, a No answer or a cancel leaves the file,
 * and a failed write leaves the original intact.
 */
#include "search_fixtures.h"
#include "viewer/hex_edit.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using lorvane::LineNumber;
using lorvane::LineStore;
using lorvane::ViewMode;
using search_testing::BoxRecorder;
using search_testing::Load;
using search_testing::ReadFile;
using search_testing::RunTool;
using search_testing::TempDir;

namespace {

std::string PatternBytes(std::size_t size) {
  std::string bytes(size, '\0');
  // Byte i is (7i + i/251) mod 256: byte 1 is 7 and byte 251 is 1758 mod 256 = 222, so the
  // sequence does not repeat every 256 bytes.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// Edits line n of the store as the editor's OK would, putting `pairs` ("41 42 ...", up to 16
// pairs, blanks allowed) over the start of its hexadecimal field.
void EditLine(LineStore& store, LineNumber n, const std::string& pairs) {
  // value() throws if the line is absent, so n must be a line of the store.
  const std::string line = store.TextAt(n).value();
  std::string hex = lorvane::HexFieldOf(line);
  // Overwrites from the start of the field: a shorter pairs string leaves the rest of the field as
  // it was.
  hex.replace(0, pairs.size(), pairs);
  // The unedited hex field is passed as the old value; the edit must be accepted and must change
  // something, or the test stops here.
  const auto outcome = lorvane::AcceptHexEdit(hex, lorvane::CharFieldOf(line), lorvane::HexFieldOf(line));
  ASSERT_EQ(outcome.error, "");
  ASSERT_TRUE(outcome.changed);
  store.SetEditedLine(n, lorvane::ReplaceHexFields(line, outcome.hexField, outcome.charField));
}

// `cmp` agrees that the two files are byte for byte the same.
void ExpectSameFiles(const std::string& a, const std::string& b) {
  // -s silences cmp, and exit status 0 means the files are the same; RunTool gives -1 if cmp could
  // not run.
  EXPECT_EQ(RunTool({"cmp", "-s", a, b}), 0) << a << " differs from " << b;
}

struct SaveRow {
  const char* name;
  std::size_t size;
  // (line, pairs typed over the start of its field)
  std::vector<std::pair<LineNumber, std::string>> edits;
};

class HexSaveTest : public testing::TestWithParam<SaveRow> {};

// The expected file: the original with each edit's bytes in place, ending at the first
// blank pair.
std::string Expected(std::string bytes, const SaveRow& row) {
  std::size_t end = bytes.size();
  for (const auto& [line, pairs] : row.edits) {
    const std::size_t base = static_cast<std::size_t>(line - 1) * 16;
    for (std::size_t k = 0; 3 * k < pairs.size(); ++k) {
      const std::string pair = pairs.substr(3 * k, 2);
      // A blank pair cuts the data there: for {10, "41 42    "} the third pair is blank, so the
      // file ends at 144 + 2 = 146 bytes.
      if (pair == "  ") {
        end = std::min(end, base + k);
        break;
      }
      if (base + k >= bytes.size()) bytes.resize(base + k + 1, '\0');
      bytes[base + k] = static_cast<char>(std::stoi(pair, nullptr, 16));
      // end moves out only as far as written bytes reach, here to 100007; an edit inside the file
      // keeps the original length.
      if (base + k >= end) end = base + k + 1;
    }
  }
  bytes.resize(std::max(end, std::size_t{0}));
  return bytes;
}

TEST_P(HexSaveTest, WritesTheFileBackByteForByteWithTheEditsInPlace) {
  const SaveRow& row = GetParam();
  TempDir dir;
  const std::string original = PatternBytes(row.size);
  const std::string path = dir.Write("data.bin", original);
  auto store = Load(path, ViewMode::Hex);
  for (const auto& [line, pairs] : row.edits) EditLine(*store, line, pairs);
  const std::string target = dir.File("saved.bin");
  ASSERT_TRUE(lorvane::WriteHexLines(*store, target));
  const std::string expected = dir.Write("expected.bin", Expected(original, row));
  ExpectSameFiles(target, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HexSaveTest,
    testing::Values(
        SaveRow{"NoEditsCopiesTheFile", 100000, {}},
        SaveRow{"EditsInSeveralBlocks", 100000, {{1, "41 42"}, {512, "FF"}, {6250, "00 00 00"}}},
        SaveRow{"ShortLastLineKeepsItsLength", 100005, {{6251, "41"}}},
        SaveRow{"DigitsTypedIntoBlankPairsLengthenTheFile", 100005, {{6251, "41 42 43 44 45 46 47"}}},
        SaveRow{"BlankPairInTheMiddleEndsTheData", 4096, {{10, "41 42    "}}},
        SaveRow{"MoreThan32767LinesSaveCompletely", 600000, {{35000, "DE AD BE EF"}, {37500, "01"}}},
        SaveRow{"EmptyFileStaysEmpty", 0, {}}),
    [](const testing::TestParamInfo<SaveRow>& p) { return p.param.name; });

TEST(HexSave, SavingOntoTheViewedFileReplacesItWithTheEditedBytes) {
  TempDir dir;
  const std::string original = PatternBytes(70000);
  const std::string path = dir.Write("viewed.bin", original);
  auto store = Load(path, ViewMode::Hex);
  EditLine(*store, 2, "AB CD");
  // Source and target are the same path, so the store's lines must stay readable after the file
  // they came from is replaced.
  ASSERT_TRUE(lorvane::WriteHexLines(*store, path));
  std::string expected = original;
  expected[16] = '\xAB';
  expected[17] = '\xCD';
  ExpectSameFiles(path, dir.Write("expected.bin", expected));
  // The viewer still reads its lines: they are those of the file it loaded.
  EXPECT_EQ(store->TextAt(2).value().substr(11, 5), "AB\tCD");
  // An unedited line matches the same line loaded again from the saved file.
  EXPECT_EQ(store->TextAt(3), Load(path, ViewMode::Hex)->TextAt(3));
}

TEST(HexSave, KeepsThePermissionsOfTheFileItReplaces) {
  TempDir dir;
  const std::string path = dir.Write("perm.bin", PatternBytes(100));
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  auto store = Load(path, ViewMode::Hex);
  EditLine(*store, 1, "FF");
  ASSERT_TRUE(lorvane::WriteHexLines(*store, path));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(HexSave, FailedWriteLeavesTheOriginalWholeAndNoTemporaryFile) {
  TempDir dir;
  const std::string original = PatternBytes(300000);
  const std::string path = dir.Write("big.bin", original);
  const std::string copy = dir.Write("copy.bin", original);
  auto store = Load(path, ViewMode::Hex);
  EditLine(*store, 1, "41");
  BoxRecorder boxes;
  // The size limit is set in a forked child so it does not bind the test process; the child
  // reports through its exit code, since its recorded boxes are its own copy.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The file size limit makes the write fail part-way, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past 100000 bytes fails with an error instead of killing the
    // child, and the 300000-byte data cannot fit.
    rlimit limit{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &limit);
    const bool saved = lorvane::SaveHexLines(*store, path, [](const std::string& s) { return s; });
    const bool reported = boxes.Texts() == std::vector<std::string>{
                                               "File exists, do you want to overwrite it?", "Error writing to file"};
    // _exit ends the child without running the test framework's exit handlers.
    _exit(!saved && reported ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail with its message";
  ExpectSameFiles(path, copy);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) ++entries;
  // Only big.bin and copy.bin may remain, so no temporary file is left behind.
  EXPECT_EQ(entries, 2u);
}

TEST(HexSave, ReadOnlyTargetIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  const std::string path = dir.Write("ro.bin", PatternBytes(64));
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  auto store = Load(path, ViewMode::Hex);
  EditLine(*store, 1, "41");
  BoxRecorder boxes;
  EXPECT_FALSE(lorvane::SaveHexLines(*store, path, [](const std::string& s) { return s; }));
  // The refusal comes before any overwrite question.
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"File is read only, can not update it!"});
  EXPECT_EQ(ReadFile(path), PatternBytes(64));
}

TEST(HexSave, AnsweringNoToOverwriteLeavesTheFile) {
  TempDir dir;
  const std::string path = dir.Write("keep.bin", PatternBytes(64));
  auto store = Load(path, ViewMode::Hex);
  EditLine(*store, 1, "41");
  BoxRecorder boxes;
  boxes.Answer(platform::BoxAnswer::No);
  EXPECT_FALSE(lorvane::SaveHexLines(*store, path, [](const std::string& s) { return s; }));
  EXPECT_EQ(ReadFile(path), PatternBytes(64));
}

TEST(HexSave, CancelledFileDialogDoesNothing) {
  TempDir dir;
  const std::string path = dir.Write("keep.bin", PatternBytes(64));
  auto store = Load(path, ViewMode::Hex);
  EditLine(*store, 1, "41");
  BoxRecorder boxes;
  std::string suggested;
  // The callback gets the viewed path as its suggestion; returning an empty string cancels the
  // save.
  EXPECT_FALSE(lorvane::SaveHexLines(*store, path, [&](const std::string& s) {
    suggested = s;
    return std::string();
  }));
  EXPECT_EQ(suggested, path);
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(ReadFile(path), PatternBytes(64));
}

TEST(HexSave, NewTargetIsWrittenAndTheSaveIsAnnounced) {
  TempDir dir;
  const std::string path = dir.Write("src.bin", PatternBytes(40));
  auto store = Load(path, ViewMode::Hex);
  BoxRecorder boxes;
  const std::string target = dir.File("new.bin");
  EXPECT_TRUE(lorvane::SaveHexLines(*store, path, [&](const std::string&) { return target; }));
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, "File Saved!");
  EXPECT_EQ(boxes.Shown()[0].caption, "Lorvane Message");
  EXPECT_EQ(boxes.Shown()[0].icon, platform::BoxIcon::Information);
  EXPECT_EQ(boxes.Shown()[0].beep, platform::Beep::Yes);
  ExpectSameFiles(target, path);
}

}  // namespace

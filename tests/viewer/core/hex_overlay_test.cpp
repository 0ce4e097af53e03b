// Hex edits are bytes laid over the file's. Every reader of the view (the lines, the search,
// the block writer, both saves) must see the same edited bytes, and a save must write
// exactly them, moving the end of the data where the edit moved it.

#include "search_fixtures.h"
#include "viewer/document.h"
#include "viewer/hex_edit.h"
#include "viewer/search.h"

#include <gtest/gtest.h>

#include <string>

using lorvane::LineNumber;
using lorvane::LineStore;
using lorvane::SearchKind;
using lorvane::SearchRequest;
using lorvane::ViewMode;
using search_testing::Load;
using search_testing::ReadFile;
using search_testing::TempDir;

namespace {

std::string PatternBytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// What the file holds after `pairs` ("41 42 ...", blanks allowed) went over the start of
// line `line`: each pair replaces or adds its byte; a blank pair ends the data there.
std::string EditedFile(std::string bytes, LineNumber line, const std::string& pairs) {
  const auto start = static_cast<std::size_t>(line.value()) * 16;
  for (std::size_t k = 0; 3 * k < pairs.size() && k < 16; ++k) {
    const std::string pair = pairs.substr(3 * k, 2);
    if (pair == "  ") {
      if (start + k < bytes.size()) bytes.resize(start + k);
      break;
    }
    const auto b = static_cast<char>(std::stoi(pair, nullptr, 16));
    if (start + k < bytes.size()) bytes[start + k] = b;
    else bytes.push_back(b);
  }
  return bytes;
}

// Edits line n as the hex editor's OK does.
void EditLine(LineStore& store, LineNumber n, const std::string& pairs) {
  const std::string line = store.TextAt(n).value();
  std::string hex = lorvane::HexFieldOf(line);
  hex.replace(0, pairs.size(), pairs);
  const auto outcome = lorvane::AcceptHexEdit(hex, lorvane::CharFieldOf(line), lorvane::HexFieldOf(line));
  ASSERT_EQ(outcome.error, "");
  ASSERT_TRUE(outcome.changed);
  ASSERT_TRUE(store.SetEditedLine(n, lorvane::ReplaceHexFields(line, outcome.hexField, outcome.charField)));
}

std::string BlockWriterText(const LineStore& store) {
  std::string text;
  EXPECT_TRUE(lorvane::WriteDisplayLines(store, lorvane::LineNumber{0}, store.LastLine(), [&text](const char* p, std::size_t n) {
    text.append(p, n);
    return true;
  }));
  return text;
}

std::string LineWalkText(const LineStore& store) {
  std::string text;
  store.VisitLines(lorvane::LineNumber{0}, store.LastLine(), [&text](LineNumber, const lorvane::DisplayLine& line) {
    for (char c : line.text) text.push_back(c == '\t' ? ' ' : c);
    text += '\n';
    return true;
  });
  return text;
}

struct OverlayRow {
  const char* name;
  std::size_t fileSize;
  LineNumber line;
  std::string pairs;
  std::size_t savedSize;
  bool movesDataEnd;
};

class HexOverlay : public ::testing::TestWithParam<OverlayRow> {};

TEST_P(HexOverlay, EveryReaderSeesTheEditedBytesAndASaveWritesExactlyThem) {
  const OverlayRow& row = GetParam();
  TempDir dir;
  const std::string original = PatternBytes(row.fileSize);
  const std::string path = dir.Write("file", original);
  const std::string expected = EditedFile(original, row.line, row.pairs);
  ASSERT_EQ(expected.size(), row.savedSize);
  auto store = Load(path, ViewMode::Hex);
  EditLine(*store, row.line, row.pairs);
  EXPECT_EQ(store->EditMovesDataEnd(row.line), row.movesDataEnd);
  EXPECT_EQ(store->AnyEditMovesDataEnd(), row.movesDataEnd);

  // The line, in its hexadecimal and its character field.
  const auto start = static_cast<std::size_t>(row.line.value()) * 16;
  const std::string shown = start < expected.size() ? expected.substr(start, 16) : std::string();
  EXPECT_EQ(store->TextAt(row.line).value(),
            lorvane::BuildHexLine(lorvane::FileOffset{static_cast<std::int64_t>(start)},
                                  reinterpret_cast<const unsigned char*>(shown.data()), shown.size()));

  // The search: the block scan and the line walk agree, and both find the new bytes.
  SearchRequest request;
  request.hexPattern = row.pairs.substr(0, 5);
  EXPECT_EQ(lorvane::FindInLines(*store, request, row.line, SearchKind::HexPairs), row.line);
  for (const LineNumber from : {LineNumber{0}, row.line > LineNumber{0} ? row.line - lorvane::LineCount{1} : LineNumber{0}}) {
    EXPECT_EQ(lorvane::FindInLines(*store, request, from, SearchKind::HexPairs),
              lorvane::FindInLinesOneByOne(*store, request, from, SearchKind::HexPairs));
  }
  request.searchText = lorvane::CharFieldOf(store->TextAt(row.line).value()).substr(0, 2);
  EXPECT_EQ(lorvane::FindInLines(*store, request, row.line, SearchKind::HexChars), row.line);

  // The block writer writes what the lines show.
  const std::string written = BlockWriterText(*store);
  EXPECT_EQ(written, LineWalkText(*store));

  // A copy and the file itself both get exactly the edited bytes.
  const lorvane::HexWriteResult copy = lorvane::WriteHexLines(*store, dir.File("copy"));
  EXPECT_TRUE(copy.Complete());
  EXPECT_EQ(ReadFile(dir.File("copy")), expected);
  const lorvane::HexWriteResult saved = lorvane::WriteHexEditsInPlace(*store, path);
  EXPECT_TRUE(saved.Complete());
  EXPECT_EQ(ReadFile(path), expected);
  // An edit the file now reads the same is settled; one that moved the end of the data is
  // kept, since the store still reads to where it loaded.
  EXPECT_EQ(saved.settled.size(), row.movesDataEnd ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, HexOverlay,
    ::testing::Values(
        OverlayRow{"BytesInTheMiddleOfTheFile", 1000, LineNumber{9}, "DE AD BE EF", 1000, false},
        OverlayRow{"AWholeLine", 1000, LineNumber{2}, "00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF", 1000, false},
        OverlayRow{"TheFirstLine", 1000, LineNumber{0}, "4C 6F 72", 1000, false},
        OverlayRow{"BlankPairsBeforeTheEndCutTheData", 1000, LineNumber{19}, "41 42   ", 306, true},
        OverlayRow{"BlankPairsOfTheFirstLineLeaveItEmpty", 100, LineNumber{0}, "      ", 0, true},
        OverlayRow{"DigitsInTheLastLinesBlanksLengthenTheFile", 1000, LineNumber{62}, "41 42 43 44 45 46 47 48 49 4A", 1002,
                   true},
        OverlayRow{"AShortLastLineKeepsItsLength", 1000, LineNumber{62}, "7A 7B", 1000, false}),
    [](const ::testing::TestParamInfo<OverlayRow>& p) { return p.param.name; });

TEST(HexOverlay, EditedBytesAreReadThroughTheStoreAndNotPastWhatWasLoaded) {
  TempDir dir;
  auto store = Load(dir.Write("file", PatternBytes(40)), ViewMode::Hex);
  EditLine(*store, LineNumber{1}, "41 42 43");
  EditLine(*store, LineNumber{2}, "51 52 53 54 55 56 57 58 59");  // the last line, 8 bytes long: lengthened
  unsigned char bytes[64] = {};
  ASSERT_EQ(store->ReadBytes(lorvane::FileOffset{14}, bytes, sizeof bytes), 26u);
  EXPECT_EQ(bytes[0], 14 * 7);
  EXPECT_EQ(bytes[2], 0x41);
  EXPECT_EQ(bytes[4], 0x43);
  EXPECT_EQ(bytes[5], 19 * 7);
  EXPECT_EQ(bytes[18], 0x51);
  EXPECT_EQ(bytes[25], 0x58);  // the ninth byte, past the loaded end, is not read
  EXPECT_EQ(store->LoadedBytesOfLine(lorvane::LineNumber{2}), 8u);
  EXPECT_TRUE(store->EditMovesDataEnd(lorvane::LineNumber{2}));
  EXPECT_FALSE(store->EditMovesDataEnd(lorvane::LineNumber{1}));
  // A text that is not a hex line's leaves the edits as they are.
  EXPECT_FALSE(store->SetEditedLine(lorvane::LineNumber{0}, "0000:0000  4G"));
  EXPECT_EQ(store->EditedLines().size(), 2u);
}

}  // namespace

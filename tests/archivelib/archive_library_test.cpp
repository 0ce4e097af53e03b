// liblorvazip.so loaded by name through the viewer's library binding, checked against
// the peer tools: listings against `unzip -Z -l` and `lha v`, searches, `lorvane --list`
// and the binding itself. Extraction and expansion are in extraction_test.cpp.
#include "library_binding.h"
#include "list_command.h"

#include "library_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace archive_test;
using lorvane::LibraryBinding;
using lorvane::OptionalLibrary;

// What a listing line says about its member, read back from the fixed columns.
struct LineFields {
  // `name` comes from the collection's name array rather than from the line.
  std::string name;
  unsigned long long compressed = 0;
  unsigned long long uncompressed = 0;
  long percent = 0;
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
};

// The name column is `nameColumn` wide unless the name is longer. The last 18 characters are the
// date and the time, and the three numbers come before them. For a 55-character ZIP line: the tail
// after column 15 is 40 characters, the numbers take the first 22, "12/31/99 " the next 9 and the
// clock the last 9. The name is checked as a prefix and not parsed, so names with spaces still
// split correctly.
LineFields ParseLine(const std::string& line, const std::string& name, std::size_t nameColumn) {
  LineFields f;
  f.name = name;
  const std::size_t width = std::max(nameColumn, name.size());
  EXPECT_EQ(line.compare(0, name.size(), name), 0) << line;
  const std::string tail = line.substr(width);
  const std::string columns = tail.substr(0, tail.size() - 18);
  const std::string date = tail.substr(tail.size() - 18, 9);
  const std::string clock = tail.substr(tail.size() - 9);
  EXPECT_EQ(std::sscanf(columns.c_str(), "%llu %llu %ld%%", &f.compressed, &f.uncompressed, &f.percent), 3) << line;
  EXPECT_EQ(std::sscanf(date.c_str(), "%d/%d/%d", &f.month, &f.day, &f.year), 3) << line;
  EXPECT_EQ(std::sscanf(clock.c_str(), "%d:%d:%d", &f.hour, &f.minute, &f.second), 3) << line;
  return f;
}

// LineCollectionPtr hands the collection back through the library's own freeLineCollection. Member
// names come from `memberNames`. The name columns are 15 for ZIP and 13 for LZH, as in the listing
// layout.
std::vector<LineFields> ListWithLibrary(const fs::path& archive, bool zip) {
  const auto& lib = Lib();
  LineCollection* lines = zip ? lib.listZipFile(archive.c_str()) : lib.listLzhFile(archive.c_str());
  lorvane::LineCollectionPtr owned(lines, lib.freeLineCollection);
  std::vector<LineFields> fields;
  EXPECT_NE(lines, nullptr);
  for (int32_t i = 0; i < owned.Count(); ++i) {
    fields.push_back(ParseLine(lines->items[i], lines->memberNames[i], zip ? 15 : 13));
  }
  return fields;
}

// Maps the English month abbreviations that unzip and lha print to month numbers. An unknown one
// gives 0, so a mismatch fails the comparison instead of throwing.
int MonthNumber(const std::string& name) {
  static const std::map<std::string, int> months{{"Jan", 1}, {"Feb", 2}, {"Mar", 3}, {"Apr", 4},
                                                 {"May", 5}, {"Jun", 6}, {"Jul", 7}, {"Aug", 8},
                                                 {"Sep", 9}, {"Oct", 10}, {"Nov", 11}, {"Dec", 12}};
  auto it = months.find(name);
  return it == months.end() ? 0 : it->second;
}

struct ZipRow {
  const char* name;
  const char* command;  // run in the member tree; @A stands for the archive path
};

class ZipListing : public ArchiveLibrary, public testing::WithParamInterface<ZipRow> {};

TEST_P(ZipListing, AgreesWithUnzipOnNamesSizesAndDates) {
  const fs::path archive = Make("a.zip", GetParam().command);
  EXPECT_EQ(Lib().isFileAZip(archive.c_str()), LORVAZIP_KIND_ZIP);
  const auto ours = ListWithLibrary(archive, true);
  const std::regex row(R"(^\S{10}\s+\S+\s+\S+\s+(\d+)\s+\S+\s+(\d+)\s+\S+\s+(\d\d)-(\w{3})-(\d\d) (\d\d):(\d\d) (.*)$)");
  std::vector<std::smatch> theirs;
  const std::vector<std::string> lines = SplitLines(Shell("unzip -Z -l " + Quote(archive)).output);
  std::size_t i = 0;
  for (const std::string& line : lines) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    ASSERT_LT(i, ours.size()) << "unzip lists more members: " << line;
    const LineFields& f = ours[i++];
    EXPECT_EQ(f.name, m[8].str());
    EXPECT_EQ(f.uncompressed, std::stoull(m[1].str())) << f.name;
    EXPECT_EQ(f.compressed, std::stoull(m[2].str())) << f.name;
    EXPECT_EQ(f.year % 100, std::stoi(m[3].str())) << f.name;
    EXPECT_EQ(f.month, MonthNumber(m[4].str())) << f.name;
    EXPECT_EQ(f.day, std::stoi(m[5].str())) << f.name;
    EXPECT_EQ(f.hour, std::stoi(m[6].str())) << f.name;
    EXPECT_EQ(f.minute, std::stoi(m[7].str())) << f.name;
  }
  EXPECT_EQ(i, ours.size());
  EXPECT_GE(i, 8u);
}

// Stored data, forced data descriptors, output written through a pipe, and forced ZIP64 each give
// the library different headers to read.
INSTANTIATE_TEST_SUITE_P(
    Rows, ZipListing,
    testing::Values(ZipRow{"DeflatedStoredDirectoriesAndEmptyFiles", "zip -q -r @A ."},
                    ZipRow{"AllStored", "zip -q -0 -r @A ."},
                    ZipRow{"ForcedDataDescriptors", "zip -q -fd -r @A ."},
                    ZipRow{"StreamedToAPipe", "zip -q -r - . | cat > @A"},
                    ZipRow{"ForcedZip64", "zip -q -fz -r @A ."},
                    ZipRow{"StreamedZip64", "zip -q -fz -r - . | cat > @A"}),
    [](const auto& r) { return std::string(r.param.name); });

TEST_F(ArchiveLibrary, ListsAMemberReadFromAPipeWithItsDescriptorSizes) {
  const fs::path archive = temp_.Path() / "piped.zip";
  // zip reading standard input stores one member named "-".
  ASSERT_EQ(Shell("seq 1 5000 | zip -q " + Quote(archive) + " -").status, 0);
  const auto ours = ListWithLibrary(archive, true);
  ASSERT_EQ(ours.size(), 1u);
  EXPECT_EQ(ours[0].name, "-");
  // wc -c counts the bytes of the same seq output, and stoull skips wc's leading spaces.
  EXPECT_EQ(ours[0].uncompressed, Shell("seq 1 5000 | wc -c").output.empty() ? 0 : std::stoull(Shell("seq 1 5000 | wc -c").output));
  EXPECT_GT(ours[0].compressed, 0u);
  EXPECT_LT(ours[0].compressed, ours[0].uncompressed);
}

struct LzhRow {
  const char* name;
  const char* command;
  int level;
};

class LzhListing : public ArchiveLibrary, public testing::WithParamInterface<LzhRow> {};

TEST_P(LzhListing, AgreesWithLhaOnNamesSizesAndDates) {
  const fs::path archive = temp_.Path() / "a.lzh";
  // Every member of the tree is archived with the row's command, run inside the tree.
  ASSERT_EQ(Shell("cd " + Quote(tree_) + " && " + GetParam().command + " " + Quote(archive) + " *").status, 0);
  // Byte 20 of the first header is its level, so this proves lha wrote the level the row is about.
  ASSERT_EQ(static_cast<int>(static_cast<unsigned char>(ReadFile(archive).at(20))), GetParam().level);
  EXPECT_EQ(Lib().isFileAZip(archive.c_str()), LORVAZIP_KIND_LZH);
  const auto ours = ListWithLibrary(archive, false);
  // The groups are compressed and uncompressed size, month, day, a four-digit year and the name.
  // The two spaces before the year match lha's year form of the stamp, which shows no clock time.
  const std::regex row(R"(^\S+\s+(\d+)\s+(\d+)\s+\S+\s+\S+\s+\S+\s+(\w{3}) (\d\d)  (\d{4}) (.*)$)");
  std::size_t i = 0;
  for (const std::string& line : SplitLines(Shell("lha v " + Quote(archive)).output)) {
    std::smatch m;
    if (!std::regex_match(line, m, row)) continue;
    ASSERT_LT(i, ours.size()) << "lha lists more members: " << line;
    const LineFields& f = ours[i++];
    EXPECT_EQ(f.name, m[6].str());
    EXPECT_EQ(f.compressed, std::stoull(m[1].str())) << f.name;
    EXPECT_EQ(f.uncompressed, std::stoull(m[2].str())) << f.name;
    EXPECT_EQ(f.month, MonthNumber(m[3].str())) << f.name;
    EXPECT_EQ(f.day, std::stoi(m[4].str())) << f.name;
    EXPECT_EQ(f.year, std::stoi(m[5].str()) % 100) << f.name;
    EXPECT_EQ(f.hour * 10000 + f.minute * 100 + f.second, 102030) << f.name;
  }
  EXPECT_EQ(i, ours.size());
  EXPECT_GE(i, 8u);
}

INSTANTIATE_TEST_SUITE_P(Rows, LzhListing,
                         testing::Values(LzhRow{"Level0", "lha a0q", 0}, LzhRow{"Level1", "lha a1q", 1},
                                         LzhRow{"Level2ByDefault", "lha aq", 2}),
                         [](const auto& r) { return std::string(r.param.name); });

TEST_F(ArchiveLibrary, SearchesFindMembersByNameAndExtensionPrefix) {
  const fs::path zip = Make("s.zip", "zip -q -r @A .");
  const fs::path lzh = temp_.Path() / "s.lzh";
  ASSERT_EQ(Shell("cd " + Quote(tree_) + " && lha aq " + Quote(lzh) + " *").status, 0);
  struct Case {
    const char* name;
    const char* ext;
    uint8_t found;
  };
  // The search calls return 1 for a match and 0 for none; each case must give the same answer for
  // the ZIP and the LZH copy of the tree.
  for (const Case& c : {Case{"read", "*", 1}, Case{"*", "tx", 1}, Case{"random", "bin", 1}, Case{"*", "", 1},
                        Case{"nested", "*", 0}, Case{"readme", "doc", 0}}) {
    std::string name = c.name;
    std::string ext = c.ext;
    // The patterns go in as writable buffers because the call may change them, as the check below
    // shows.
    EXPECT_EQ(Lib().searchZipFile(zip.c_str(), name.data(), ext.data()), c.found) << c.name << "." << c.ext;
    EXPECT_EQ(Lib().searchLzhFile(lzh.c_str(), name.data(), ext.data()), c.found) << c.name << "." << c.ext;
  }
  std::string name = "read";
  std::string ext = "txt";
  (void)Lib().searchZipFile(zip.c_str(), name.data(), ext.data());
  // After the call the caller's pattern buffers hold their text in capitals.
  EXPECT_EQ(name, "READ");
  EXPECT_EQ(ext, "TXT");
  // A missing archive gives 0, not an error.
  EXPECT_EQ(Lib().searchZipFile((temp_.Path() / "missing.zip").c_str(), name.data(), ext.data()), 0);
}

TEST_F(ArchiveLibrary, ListingAMissingArchiveGivesAnEmptyCollection) {
  const auto& lib = Lib();
  // Even a missing archive gives a collection that is not null and has no lines, so callers can
  // always count it and free it.
  lorvane::LineCollectionPtr lines(lib.listZipFile((temp_.Path() / "missing.zip").c_str()), lib.freeLineCollection);
  ASSERT_NE(lines.get(), nullptr);
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_EQ(lib.isFileAZip((temp_.Path() / "missing.zip").c_str()), LORVAZIP_KIND_NONE);
}

TEST_F(ArchiveLibrary, LzhFormatErrorShowsItsBoxAndKeepsTheEarlierLines) {
  const fs::path archive = temp_.Path() / "bad.lzh";
  ASSERT_EQ(Shell("cd " + Quote(tree_) + " && lha a0q " + Quote(archive) + " readme.txt random.bin").status, 0);
  std::string bytes = ReadFile(archive);
  // Under a0q readme.txt is compressed and random.bin stored, so the first "-lh0-" is random.bin's
  // method. Overwriting it spoils the second header only.
  const std::size_t second = bytes.find("-lh0-");  // random.bin is stored, after readme.txt
  ASSERT_NE(second, std::string::npos);
  bytes.replace(second, 5, "XXXXX");
  WriteFile(archive, bytes);
  BoxRecorder boxes;
  const auto& lib = Lib();
  lorvane::LineCollectionPtr lines(lib.listLzhFile(archive.c_str()), lib.freeLineCollection);
  // The line for readme.txt, read before the bad header, stays in the collection.
  EXPECT_EQ(lines.Count(), 1);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "LHA archive format error");
  EXPECT_EQ(boxes.Boxes()[0].caption, "LorvaZip.Dll");
  EXPECT_EQ(boxes.Boxes()[0].icon, platform::BoxIcon::Stop);
}

TEST_F(ArchiveLibrary, ListCommandPrintsTheMemberLinesOrTheMessage) {
  const fs::path archive = Make("l.zip", "zip -q -r @A .");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(lorvane::RunListCommand(archive.string(), out, err), 0);
  const auto lines = SplitLines(out.str());
  // The tree's eight members give eight lines. The name is padded to 15 columns and the date
  // starts at column 37.
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0].substr(0, 15), "readme.txt     ");
  EXPECT_EQ(lines[0].substr(37), "03/07/19 10:20:30 ");
  EXPECT_TRUE(err.str().empty());

  std::ostringstream out2;
  std::ostringstream err2;
  // A plain text file is refused with a nonzero status, one message on err and nothing on out.
  EXPECT_NE(lorvane::RunListCommand((tree_ / "readme.txt").string(), out2, err2), 0);
  EXPECT_EQ(err2.str(), "File is not in a valid compression format\n");
  EXPECT_TRUE(out2.str().empty());
}

TEST_F(ArchiveLibrary, AnArchiveCutShortListsWhatCouldBeReadThenSaysItIsDamaged) {
  struct Row {
    const char* name;
    bool zip;
    std::string command;
  };
  const Row rows[] = {
      {"zip", true, "zip -q -0 -r @A ."},
      {"lzh", false, "lha a0q @A readme.txt random.bin empty.dat"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path whole = Make(std::string("whole.") + row.name, row.command);
    const std::string bytes = ReadFile(whole);
    const auto& lib = Lib();
    const auto list = [&](const fs::path& archive) {
      return lorvane::LineCollectionPtr(row.zip ? lib.listZipFile(archive.c_str()) : lib.listLzhFile(archive.c_str()),
                                        lib.freeLineCollection);
    };
    const lorvane::LineCollectionPtr all = list(whole);
    ASSERT_GE(all.Count(), 3);
    // `damaged` is 0 for a whole archive and 1 when the walk ended early, as the cut below shows.
    EXPECT_EQ(all.get()->damaged, 0);
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(lorvane::RunListCommand(whole.string(), out, err), 0);
    EXPECT_EQ(err.str(), "");

    // Cut in the middle of the members: the first ones are still whole.
    const fs::path cut = temp_.Path() / (std::string("cut.") + row.name);
    WriteFile(cut, bytes.substr(0, bytes.size() * 2 / 3));
    const lorvane::LineCollectionPtr some = list(cut);
    ASSERT_GE(some.Count(), 1);
    ASSERT_LT(some.Count(), all.Count());
    EXPECT_EQ(some.get()->damaged, 1);
    std::ostringstream cutOut;
    std::ostringstream cutErr;
    // A damaged archive returns 1 after printing each line it could read. The message that follows
    // uses "member" for one and "members" otherwise.
    EXPECT_EQ(lorvane::RunListCommand(cut.string(), cutOut, cutErr), 1);
    EXPECT_EQ(SplitLines(cutOut.str()).size(), static_cast<std::size_t>(some.Count()));
    EXPECT_EQ(cutErr.str(), cut.string() + ": the archive is damaged; only the " + std::to_string(some.Count()) +
                                (some.Count() == 1 ? " member" : " members") + " listed could be read\n");
  }
}

TEST_F(ArchiveLibrary, ListCommandSaysAMissingFileIsNotFound) {
  const fs::path missing = temp_.Path() / "missing.zip";
  std::ostringstream out;
  std::ostringstream err;
  // A missing path gives status 1 and "<path>: not found", with nothing on out.
  EXPECT_EQ(lorvane::RunListCommand(missing.string(), out, err), 1);
  EXPECT_EQ(err.str(), missing.string() + ": not found\n");
  EXPECT_EQ(out.str(), "");
}

TEST_F(ArchiveLibrary, ListCommandShowsControlBytesInNamesAsQuestionMarks) {
  // The escape and bell bytes in this name, and the newline in the next, are each printed as '?',
  // so each member stays on one line.
  WriteFile(tree_ / "esc\x1b]0;owned\x07.txt", "x\n");
  WriteFile(tree_ / "two\nlines.txt", "y\n");
  const fs::path archive = Make("c.zip", "zip -q @A esc*.txt two*.txt");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(lorvane::RunListCommand(archive.string(), out, err), 0);
  const auto lines = SplitLines(out.str());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 17), "esc?]0;owned?.txt");
  EXPECT_EQ(lines[1].substr(0, 15), "two?lines.txt  ");
  for (const std::string& line : lines) {
    // These names have no spaces, so the first space ends the name. Each line is its name width,
    // at least 15, plus the 40 fixed columns: 17 + 40 = 57 for the first line.
    EXPECT_EQ(line.size(), std::max<std::size_t>(line.find(' '), 15) + 40) << line;
  }
}

TEST_F(ArchiveLibrary, ListCommandRefusesAFifoAtOnce) {
  const fs::path fifo = temp_.Path() / "pipe.zip";
  // A FIFO with no writer would hold a blocking read-open, so the test returning shows the command
  // turns it away before any such read.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(lorvane::RunListCommand(fifo.string(), out, err), 1);
  EXPECT_TRUE(out.str().empty());
  EXPECT_EQ(err.str(), "File is not in a valid compression format\n");
  EXPECT_EQ(Lib().isFileAZip(fifo.c_str()), LORVAZIP_KIND_NONE);
}

// A level-0 archive of a Unix LHA writer: an extension area after each header's CRC.
TEST_F(ArchiveLibrary, LzhArchivesWithExtensionAreasListWhole) {
  const fs::path archive = Make("plain0.lzh", "lha a0q @A readme.txt random.bin empty.dat");
  const std::string plain = ReadFile(archive);
  std::string widened;
  std::size_t at = 0;
  // The size byte at each header's start is zero only at the end marker, and the 22-byte check
  // stops a short tail from being read as a header.
  while (at + 22 <= plain.size() && plain[at] != 0) {
    const std::size_t size = static_cast<unsigned char>(plain[at]);
    // The compressed size from offsets 7..9; the fourth byte is not read, which is enough for the
    // small files of the tree.
    const std::size_t packed = static_cast<unsigned char>(plain[at + 7]) |
                               static_cast<std::size_t>(static_cast<unsigned char>(plain[at + 8])) << 8 |
                               static_cast<std::size_t>(static_cast<unsigned char>(plain[at + 9])) << 16;
    // 'U', the time, the mode, the owner and group: eleven bytes the header now counts.
    std::string header = plain.substr(at, size + 2) + "U" + std::string(10, '\x01');
    // The size byte grows by the 11 appended bytes, so the walk must use it to find each member's
    // data.
    header[0] = static_cast<char>(size + 11);
    unsigned sum = 0;
    for (std::size_t i = 2; i < header.size(); ++i) sum += static_cast<unsigned char>(header[i]);
    // Byte 1 becomes the low byte of the sum of every header byte after the first two, so it
    // matches the widened header.
    header[1] = static_cast<char>(sum & 0xFF);
    widened += header + plain.substr(at + size + 2, packed);
    at += size + 2 + packed;
  }
  widened += std::string(1, '\0');
  WriteFile(archive, widened);
  BoxRecorder boxes;
  const auto ours = ListWithLibrary(archive, false);
  // The streamed message is built only when the check fails, so front() runs only when a box
  // exists.
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
  ASSERT_EQ(ours.size(), 3u);
  EXPECT_EQ(ours[1].name, "random.bin");
  EXPECT_EQ(ours[1].uncompressed, 4096u);
  EXPECT_EQ(ours[2].name, "empty.dat");
  // The tree's files carry 2019 dates, shown as the two digits 19.
  EXPECT_EQ(ours[2].year, 19);
}

TEST(LibraryBinding, LoadsNothingInTheZelkonEditionOrWhenSwitchedOff) {
  LibraryBinding zelkon;
  // The Zelkon edition binds no optional library even with the default options, and `off` shows
  // the same when every view is switched off. The entry pointers stay null.
  zelkon.Bind({}, lorvane::Edition::Zelkon);
  LibraryBinding off;
  off.Bind({.viewBmpPcx = false, .viewGif = false, .viewZip = false}, lorvane::Edition::Full);
  for (OptionalLibrary library : {OptionalLibrary::Image, OptionalLibrary::Gif, OptionalLibrary::Archive}) {
    EXPECT_FALSE(zelkon.IsLoaded(library));
    EXPECT_FALSE(off.IsLoaded(library));
  }
  EXPECT_EQ(zelkon.Archive().listZipFile, nullptr);
}

TEST(LibraryBinding, TakesEveryArchiveEntryByNameAndReleasesIt) {
  LibraryBinding binding;
  // Only the archive view is switched on, so only liblorvazip.so is loaded by name.
  binding.Bind({.viewBmpPcx = false, .viewGif = false, .viewZip = true}, lorvane::Edition::Full);
  ASSERT_TRUE(binding.IsLoaded(OptionalLibrary::Archive));
  EXPECT_NE(binding.PathOf(OptionalLibrary::Archive).find("liblorvazip.so"), std::string::npos);
  const auto& a = binding.Archive();
  for (const void* entry : {(const void*)a.isFileAZip, (const void*)a.listZipFile, (const void*)a.listLzhFile,
                            (const void*)a.searchZipFile, (const void*)a.searchLzhFile, (const void*)a.extractZipFile,
                            (const void*)a.extractLzhFile, (const void*)a.extractMSFile,
                            (const void*)a.freeLineCollection}) {
    EXPECT_NE(entry, nullptr);
  }
  EXPECT_EQ(lorvane::RowOf(OptionalLibrary::Archive).entries.size(), 8u);
  EXPECT_EQ(lorvane::RowOf(OptionalLibrary::Gif).moduleFile, "LORVAGIF.DLL");
  // Release unloads the library and clears its entry pointers, so a pointer left from before
  // cannot be called.
  binding.Release();
  EXPECT_FALSE(binding.IsLoaded(OptionalLibrary::Archive));
  EXPECT_EQ(binding.Archive().isFileAZip, nullptr);
}

}  // namespace

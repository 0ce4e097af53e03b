// liblorvazip.so loaded by name through the viewer's library binding, checked against
// the peer tools: listings against `unzip -Z -l` and `lha v`, extraction through the real
// `unzip` and `lha`, MS-Compress expansion against `msexpand`.
#include "library_binding.h"
#include "list_command.h"

#include "archive_fixtures.h"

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

const lorvane::ArchiveEntries& Lib() {
  static LibraryBinding* binding = [] {
    auto* b = new LibraryBinding;
    b->Bind({.viewBmpPcx = false, .viewGif = false, .viewZip = true}, lorvane::Edition::Full);
    return b;
  }();
  return binding->Archive();
}

// What a listing line says about its member, read back from the fixed columns.
struct LineFields {
  std::string name;
  unsigned long long compressed = 0;
  unsigned long long uncompressed = 0;
  long percent = 0;
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
};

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

int MonthNumber(const std::string& name) {
  static const std::map<std::string, int> months{{"Jan", 1}, {"Feb", 2}, {"Mar", 3}, {"Apr", 4},
                                                 {"May", 5}, {"Jun", 6}, {"Jul", 7}, {"Aug", 8},
                                                 {"Sep", 9}, {"Oct", 10}, {"Nov", 11}, {"Dec", 12}};
  auto it = months.find(name);
  return it == months.end() ? 0 : it->second;
}

// The member tree every archive is built from: long names with blanks, nested
// directories, an empty file, text that deflates, random bytes that stay stored, and a
// name that starts with "-". Every file and directory carries 2019-03-07 10:20:30.
void BuildTree(const fs::path& root) {
  std::string text;
  for (int i = 1; i <= 2000; ++i) text += std::to_string(i) + "\n";
  WriteFile(root / "readme.txt", text);
  WriteFile(root / "empty.dat", "");
  WriteFile(root / "a dir" / "nested" / "deeper" / "a rather long member name that goes on.txt", text.substr(0, 141));
  std::string random;
  std::uint32_t x = 12345;
  for (int i = 0; i < 4096; ++i) {
    x = x * 1103515245u + 12345u;
    random += static_cast<char>(x >> 24);
  }
  WriteFile(root / "random.bin", random);
  WriteFile(root / "-dash.txt", "dash\n");
  ASSERT_EQ(Shell("cd " + Quote(root) + " && find . -exec touch -d '2019-03-07 10:20:30' {} +").status, 0);
}

class ArchiveLibrary : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Lib().isFileAZip, nullptr) << "liblorvazip.so did not load by name";
    oldDir_ = fs::current_path();
    windows_ = temp_.Path() / "windows";
    fs::create_directories(windows_);
    windir_ = std::make_unique<ScopedEnv>("LORVANE_WINDIR", windows_.string());
    tree_ = temp_.Path() / "tree";
    BuildTree(tree_);
  }
  void TearDown() override { fs::current_path(oldDir_); }

  fs::path Make(const std::string& name, const std::string& command) {
    const fs::path archive = temp_.Path() / name;
    std::string line = command;
    line.replace(line.find("@A"), 2, Quote(archive));
    EXPECT_EQ(Shell("cd " + Quote(tree_) + " && " + line).status, 0) << line;
    return archive;
  }
  void WriteSettings(const std::string& lines) {
    WriteFile(windows_ / "QUENTARO.INI", "[Lorvane]\n" + lines);
  }

  TempDir temp_;
  fs::path oldDir_;
  fs::path windows_;
  fs::path tree_;
  std::unique_ptr<ScopedEnv> windir_;
};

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
  ASSERT_EQ(Shell("seq 1 5000 | zip -q " + Quote(archive) + " -").status, 0);
  const auto ours = ListWithLibrary(archive, true);
  ASSERT_EQ(ours.size(), 1u);
  EXPECT_EQ(ours[0].name, "-");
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
  ASSERT_EQ(Shell("cd " + Quote(tree_) + " && " + GetParam().command + " " + Quote(archive) + " *").status, 0);
  ASSERT_EQ(static_cast<int>(static_cast<unsigned char>(ReadFile(archive).at(20))), GetParam().level);
  EXPECT_EQ(Lib().isFileAZip(archive.c_str()), LORVAZIP_KIND_LZH);
  const auto ours = ListWithLibrary(archive, false);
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
    EXPECT_EQ(f.year + 1900, std::stoi(m[5].str())) << f.name;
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
  for (const Case& c : {Case{"read", "*", 1}, Case{"*", "tx", 1}, Case{"random", "bin", 1}, Case{"*", "", 1},
                        Case{"nested", "*", 0}, Case{"readme", "doc", 0}}) {
    std::string name = c.name;
    std::string ext = c.ext;
    EXPECT_EQ(Lib().searchZipFile(zip.c_str(), name.data(), ext.data()), c.found) << c.name << "." << c.ext;
    EXPECT_EQ(Lib().searchLzhFile(lzh.c_str(), name.data(), ext.data()), c.found) << c.name << "." << c.ext;
  }
  std::string name = "read";
  std::string ext = "txt";
  (void)Lib().searchZipFile(zip.c_str(), name.data(), ext.data());
  EXPECT_EQ(name, "READ");
  EXPECT_EQ(ext, "TXT");
  EXPECT_EQ(Lib().searchZipFile((temp_.Path() / "missing.zip").c_str(), name.data(), ext.data()), 0);
}

TEST_F(ArchiveLibrary, ListingAMissingArchiveGivesAnEmptyCollection) {
  const auto& lib = Lib();
  lorvane::LineCollectionPtr lines(lib.listZipFile((temp_.Path() / "missing.zip").c_str()), lib.freeLineCollection);
  ASSERT_NE(lines.get(), nullptr);
  EXPECT_EQ(lines.Count(), 0);
  EXPECT_EQ(lib.isFileAZip((temp_.Path() / "missing.zip").c_str()), LORVAZIP_KIND_NONE);
}

TEST_F(ArchiveLibrary, LzhFormatErrorShowsItsBoxAndKeepsTheEarlierLines) {
  const fs::path archive = temp_.Path() / "bad.lzh";
  ASSERT_EQ(Shell("cd " + Quote(tree_) + " && lha a0q " + Quote(archive) + " readme.txt random.bin").status, 0);
  std::string bytes = ReadFile(archive);
  const std::size_t second = bytes.find("-lh0-");  // random.bin is stored, after readme.txt
  ASSERT_NE(second, std::string::npos);
  bytes.replace(second, 5, "XXXXX");
  WriteFile(archive, bytes);
  BoxRecorder boxes;
  const auto& lib = Lib();
  lorvane::LineCollectionPtr lines(lib.listLzhFile(archive.c_str()), lib.freeLineCollection);
  EXPECT_EQ(lines.Count(), 1);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "LHA archive format error");
  EXPECT_EQ(boxes.Boxes()[0].caption, "LorvaZip.Dll");
  EXPECT_EQ(boxes.Boxes()[0].icon, platform::BoxIcon::Stop);
}

struct ExtractRow {
  const char* name;
  bool zip;
  const char* build;    // run in the member tree; @A stands for the archive path
  const char* member;   // the stored name
  const char* source;   // the file in the tree it must equal
};

class Extraction : public ArchiveLibrary, public testing::WithParamInterface<ExtractRow> {};

TEST_P(Extraction, RunsTheUsersProgramInTheTemporaryDirectory) {
  const ExtractRow& r = GetParam();
  const fs::path archive = Make(r.zip ? "x.zip" : "x.lzh", r.build);
  const fs::path out = temp_.Path() / "unpacked";
  WriteSettings("ZipProgram=/usr/bin/unzip\nLzhProgram=/usr/bin/lha\nTemporaryDir=" + out.string() + "\n");
  // The archive is named relative to the caller's directory.
  fs::current_path(temp_.Path());
  const std::string relative = archive.filename().string();
  BoxRecorder boxes;
  int pumps = 0;
  platform::SetPumpHandler([&pumps] {
    ++pumps;
    return true;
  });
  const uint8_t ok = r.zip ? Lib().extractZipFile(relative.c_str(), r.member)
                           : Lib().extractLzhFile(relative.c_str(), r.member);
  platform::SetPumpHandler({});
  EXPECT_EQ(ok, 1);
  EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes().front().text;
  EXPECT_GT(pumps, 0);
  EXPECT_EQ(fs::current_path(), out);
  EXPECT_TRUE(ReadFile(out / r.member) == ReadFile(tree_ / r.source)) << r.member;
  const std::string pif = ReadFile(windows_ / "LORVAZIP.PIF");
  ASSERT_EQ(pif.size(), 545u);
  const std::string program = r.zip ? "/usr/bin/unzip" : "/usr/bin/lha";
  EXPECT_EQ(pif.substr(0x24, program.size() + 1), program + '\0');
  const std::string params = (r.zip ? "" : " e ") + archive.string() + " " + r.member;
  EXPECT_EQ(pif.substr(0x1C5, std::min<std::size_t>(params.size(), 63)), params.substr(0, 63));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Extraction,
    testing::Values(
        ExtractRow{"ZipDeflatedMember", true, "zip -q -r @A .", "readme.txt", "readme.txt"},
        ExtractRow{"ZipNestedMemberWithBlanks", true, "zip -q -r @A .",
                   "a dir/nested/deeper/a rather long member name that goes on.txt",
                   "a dir/nested/deeper/a rather long member name that goes on.txt"},
        ExtractRow{"ZipMemberStartingWithDash", true, "zip -q -r @A .", "-dash.txt", "-dash.txt"},
        ExtractRow{"ZipStreamedMember", true, "zip -q -fd -r @A .", "random.bin", "random.bin"},
        ExtractRow{"LzhLevel0Member", false, "lha a0q @A *", "readme.txt", "readme.txt"},
        ExtractRow{"LzhLevel1NestedMember", false, "lha a1q @A *",
                   "a dir/nested/deeper/a rather long member name that goes on.txt",
                   "a dir/nested/deeper/a rather long member name that goes on.txt"},
        ExtractRow{"LzhLevel2MemberStartingWithDash", false, "lha aq @A *", "-dash.txt", "-dash.txt"}),
    [](const auto& r) { return std::string(r.param.name); });

struct RefusalRow {
  const char* name;
  bool zip;
  const char* settings;
  const char* member;
  const char* text;  // "%s" stands for the program path
};

class ExtractionRefusal : public ArchiveLibrary, public testing::WithParamInterface<RefusalRow> {};

TEST_P(ExtractionRefusal, ShowsItsMessageAndReturnsZero) {
  const RefusalRow& r = GetParam();
  const fs::path readOnly = temp_.Path() / "readonly-unzip";
  WriteFile(readOnly, "#!/bin/sh\n");
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
  const fs::path notExecutable = temp_.Path() / "plain-file";
  WriteFile(notExecutable, "not a program\n");
  std::string settings = r.settings;
  for (auto [key, value] : {std::pair{std::string("@RO"), readOnly.string()},
                            std::pair{std::string("@NX"), notExecutable.string()}}) {
    if (auto at = settings.find(key); at != std::string::npos) settings.replace(at, key.size(), value);
  }
  WriteSettings(settings + "TemporaryDir=" + (temp_.Path() / "out").string() + "\n");
  fs::remove(windows_ / "LORVAZIP.PIF");
  const fs::path archive = Make("r.zip", "zip -q -r @A .");
  BoxRecorder boxes;
  const uint8_t ok = r.zip ? Lib().extractZipFile(archive.c_str(), r.member)
                           : Lib().extractLzhFile(archive.c_str(), r.member);
  EXPECT_EQ(ok, 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  std::string text = r.text;
  if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, notExecutable.string());
  EXPECT_EQ(boxes.Boxes()[0].text, text);
  EXPECT_EQ(boxes.Boxes()[0].caption, "LorvaZip.DLL");
  EXPECT_EQ(boxes.Boxes()[0].icon, platform::BoxIcon::Stop);
  EXPECT_FALSE(fs::exists(temp_.Path() / "out" / "readme.txt"));
  EXPECT_FALSE(fs::exists(temp_.Path() / "escaped.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ExtractionRefusal,
    testing::Values(
        RefusalRow{"EmptyZipProgram", true, "ZipProgram=\n", "readme.txt",
                   "Can not find your UNZIP program, use Preferences to set name/path"},
        RefusalRow{"ReadOnlyZipProgramCountsAsMissing", true, "ZipProgram=@RO\n", "readme.txt",
                   "Can not find your UNZIP program, use Preferences to set name/path"},
        RefusalRow{"MissingLzhSetting", false, "", "readme.txt",
                   "Can not find your LZH extract program, use Preferences to set name/path"},
        RefusalRow{"MissingLzhProgramFile", false, "LZHProgram=/nonexistent/lha\n", "readme.txt",
                   "Can not find your LZH Extract program, use Preferences to set name/path"},
        RefusalRow{"ZipProgramThatCannotRun", true, "ZipProgram=@NX\n", "readme.txt",
                   "Error executing your ZIP program: %s"},
        RefusalRow{"LzhProgramThatCannotRun", false, "LzhProgram=@NX\n", "readme.txt",
                   "Error executing your LZH program: %s"},
        RefusalRow{"MemberNameClimbingOutOfTheDirectory", true, "ZipProgram=/usr/bin/unzip\n", "../escaped.txt",
                   "Can not unpack ../escaped.txt: its name leads outside the temporary directory"},
        RefusalRow{"AbsoluteMemberName", false, "LzhProgram=/usr/bin/lha\n", "/etc/passwd",
                   "Can not unpack /etc/passwd: its name leads outside the temporary directory"}),
    [](const auto& r) { return std::string(r.param.name); });

TEST_F(ArchiveLibrary, ExtractionWithoutATemporaryDirUsesTheWindowsDirectory) {
  const fs::path archive = Make("w.zip", "zip -q -r @A .");
  WriteSettings("ZipProgram=/usr/bin/unzip\n");
  BoxRecorder boxes;
  EXPECT_EQ(Lib().extractZipFile(archive.c_str(), "readme.txt"), 1);
  EXPECT_TRUE(ReadFile(windows_ / "readme.txt") == ReadFile(tree_ / "readme.txt"));
}

TEST_F(ArchiveLibrary, AQuitDuringTheWaitStopsWaitingWithoutReportingAFile) {
  const fs::path slow = temp_.Path() / "slow-unzip";
  WriteFile(slow, "#!/bin/sh\nsleep 0.3\n");
  fs::permissions(slow, fs::perms::owner_all);
  WriteSettings("ZipProgram=" + slow.string() + "\nTemporaryDir=" + (temp_.Path() / "out").string() + "\n");
  const fs::path archive = Make("q.zip", "zip -q -r @A .");
  platform::SetPumpHandler([] { return false; });
  EXPECT_EQ(Lib().extractZipFile(archive.c_str(), "readme.txt"), 0);
  platform::SetPumpHandler({});
  // Let the abandoned program finish before its directory goes.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
}

struct SzddRow {
  const char* name;
  std::string (*contents)();
};

std::string TextContents() {
  std::string s;
  for (int i = 0; i < 20000; ++i) s += "line " + std::to_string(i % 97) + " of a repetitive text\r\n";
  return s;
}
std::string RandomContents() {
  std::string s;
  std::uint32_t x = 7;
  for (int i = 0; i < 100000; ++i) {
    x = x * 1664525u + 1013904223u;
    s += static_cast<char>(x >> 24);
  }
  return s;
}
std::string BlankRuns() { return std::string(70000, ' ') + "end" + std::string(5000, '\0'); }

class MsCompressExpansion : public ArchiveLibrary, public testing::WithParamInterface<SzddRow> {};

TEST_P(MsCompressExpansion, MatchesMsexpandByteForByte) {
  const fs::path src = temp_.Path() / "src";
  WriteFile(src / "SETUP.EXE", GetParam().contents());
  ASSERT_EQ(Shell("cd " + Quote(src) + " && mscompress SETUP.EXE").status, 0);
  const fs::path compressed = src / "SETUP.EXE_";
  ASSERT_TRUE(fs::exists(compressed));
  const std::string reference = Shell("msexpand < " + Quote(compressed)).output;
  ASSERT_TRUE(reference == GetParam().contents());
  const fs::path out = temp_.Path() / "tmp";
  WriteSettings("TemporaryDir=" + out.string() + "\n");
  EXPECT_EQ(Lib().isFileAZip(compressed.c_str()), LORVAZIP_KIND_MSCOMPRESS);
  BoxRecorder boxes;
  const char* path = Lib().extractMSFile(compressed.c_str());
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), (out / "SETUP.EXE_").string());
  EXPECT_TRUE(ReadFile(path) == reference);
  EXPECT_EQ(fs::current_path(), out);
  EXPECT_TRUE(boxes.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, MsCompressExpansion,
                         testing::Values(SzddRow{"RepetitiveText", TextContents}, SzddRow{"RandomBytes", RandomContents},
                                         SzddRow{"LongBlankRuns", BlankRuns}),
                         [](const auto& r) { return std::string(r.param.name); });

// mscompress writes one stray literal for an empty file, which msexpand puts out; the
// header's length (0) is what the file held.
TEST_F(ArchiveLibrary, AnEmptyFileExpandsToTheLengthItsHeaderGives) {
  const fs::path src = temp_.Path() / "src";
  WriteFile(src / "EMPTY", "");
  ASSERT_EQ(Shell("cd " + Quote(src) + " && mscompress EMPTY").status, 0);
  WriteSettings("TemporaryDir=" + (temp_.Path() / "tmp").string() + "\n");
  const char* path = Lib().extractMSFile((src / "EMPTY_").c_str());
  ASSERT_NE(path, nullptr);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
}

struct OwnSourceRow {
  const char* name;
  const char* compressedName;
  char keptCharacter;  // the header's missing-character byte, 0 for none
  const char* expandedName;
};

class ExpansionInsideTheTemporaryDirectory : public ArchiveLibrary,
                                             public testing::WithParamInterface<OwnSourceRow> {};

TEST_P(ExpansionInsideTheTemporaryDirectory, NeverOverwritesItsOwnSource) {
  const fs::path out = temp_.Path() / "tmp";
  WriteFile(out / "ORIGINAL", TextContents());
  ASSERT_EQ(Shell("cd " + Quote(out) + " && mscompress ORIGINAL && rm ORIGINAL").status, 0);
  std::string bytes = ReadFile(out / "ORIGINAL_");
  bytes[9] = GetParam().keptCharacter;
  const fs::path compressed = out / GetParam().compressedName;
  WriteFile(compressed, bytes);
  WriteSettings("TemporaryDir=" + out.string() + "\n");
  BoxRecorder boxes;
  const char* path = Lib().extractMSFile(compressed.c_str());
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(std::string(path), (out / GetParam().expandedName).string());
  EXPECT_TRUE(ReadFile(compressed) == bytes);
  EXPECT_TRUE(ReadFile(path) == TextContents());
  EXPECT_TRUE(boxes.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, ExpansionInsideTheTemporaryDirectory,
                         testing::Values(OwnSourceRow{"KeptCharacterReplacesTheUnderscore", "SETUP.EX_", 'E', "SETUP.EXE"},
                                         OwnSourceRow{"UnderscoreIsDroppedWithoutAKeptCharacter", "NOTES.TXT_", 0,
                                                      "NOTES.TXT"}),
                         [](const auto& r) { return std::string(r.param.name); });

TEST_F(ArchiveLibrary, ExpansionFailuresShowTheirMessages) {
  const fs::path out = temp_.Path() / "tmp";
  WriteSettings("TemporaryDir=" + out.string() + "\n");
  BoxRecorder boxes;
  EXPECT_EQ(Lib().extractMSFile((temp_.Path() / "missing.ex_").c_str()), nullptr);
  const fs::path cut = temp_.Path() / "CUT.EX_";
  WriteFile(cut, std::string("SZDD\x88\xf0\x27\x33" "AE" "\x10\x27\0\0" "\xff" "abcdefgh", 23));
  EXPECT_EQ(Lib().extractMSFile(cut.c_str()), nullptr);
  EXPECT_FALSE(fs::exists(out / "CUT.EX_"));
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Error Opening Original MS Compress file");
  EXPECT_EQ(boxes.Boxes()[1].text, "Error decompressing MS Compress file");
  EXPECT_EQ(boxes.Boxes()[1].caption, "LORVAZIP.DLL");
}

TEST_F(ArchiveLibrary, ListCommandPrintsTheMemberLinesOrTheMessage) {
  const fs::path archive = Make("l.zip", "zip -q -r @A .");
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(lorvane::RunListCommand(archive.string(), out, err), 0);
  const auto lines = SplitLines(out.str());
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0].substr(0, 15), "readme.txt     ");
  EXPECT_EQ(lines[0].substr(37), "03/07/119" "10:20:30 ");
  EXPECT_TRUE(err.str().empty());

  std::ostringstream out2;
  std::ostringstream err2;
  EXPECT_NE(lorvane::RunListCommand((tree_ / "readme.txt").string(), out2, err2), 0);
  EXPECT_EQ(err2.str(), "File is not in a valid compression format\n");
  EXPECT_TRUE(out2.str().empty());
}

TEST(LibraryBinding, LoadsNothingInTheZelkonEditionOrWhenSwitchedOff) {
  LibraryBinding zelkon;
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
  binding.Release();
  EXPECT_FALSE(binding.IsLoaded(OptionalLibrary::Archive));
  EXPECT_EQ(binding.Archive().isFileAZip, nullptr);
}

}  // namespace

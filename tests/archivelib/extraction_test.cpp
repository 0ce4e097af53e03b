// Unpacking members through the real unzip, lha and lhasa, and expanding MS-Compress
// files, each into a private directory of its own below the temporary directory.
#include "library_fixture.h"

#include "platform/process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>
#include <thread>

namespace {

using namespace archive_test;

// The entries directly inside `dir`.
std::vector<fs::path> Entries(const fs::path& dir) {
  // Collects the entries with no recursion and in directory order, so callers compare against a
  // one-element vector only when exactly one entry is expected.
  std::vector<fs::path> entries;
  std::error_code ec;
  // The error_code overload makes a directory that was never created give an empty vector instead
  // of throwing, which is how the tests check that a refused or failed call left nothing behind.
  for (const auto& entry : fs::directory_iterator(dir, ec)) entries.push_back(entry.path());
  return entries;
}

// `path` is `name` alone in a private directory (mode 0700, "lorvane-...") made directly
// below `base`.
void ExpectPrivateCopy(const fs::path& path, const fs::path& base, const std::string& name) {
  // The private directory is the file's parent, and its own parent must be `base` itself, not some
  // deeper folder.
  const fs::path dir = path.parent_path();
  EXPECT_EQ(dir.parent_path(), base) << path;
  // rfind with position 0 can only match at the start, so this is a prefix test on the directory
  // name.
  EXPECT_EQ(dir.filename().string().rfind("lorvane-", 0), 0u) << path;
  EXPECT_EQ(path.filename().string(), name);
  // Masking with perms::all drops the type bits, so only the nine permission bits are compared;
  // they must equal owner_all, that is rwx for the owner and nothing for group or others.
  EXPECT_EQ(fs::status(dir).permissions() & fs::perms::all, fs::perms::owner_all) << dir;
  // The unpacked file must be the only entry, so stray output from the program, such as other
  // members, fails here.
  EXPECT_EQ(Entries(dir), std::vector<fs::path>{path});
  // symlink_status does not follow links, so a symbolic link at `path` fails even if it points at
  // a regular file.
  EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::regular);
}

// Fixture for calls that unpack one member and for tests that build their own PATH; it relies on
// ArchiveLibrary for Lib(), temp_, Make and the settings file.
class Extraction : public ArchiveLibrary {
 protected:
  // Unpacks `member`; on success returns the unpacked file, as the library reports it.
  std::optional<fs::path> Extract(bool zip, const fs::path& archive, const std::string& member) {
    // Both library calls report through a uint8_t, and only the value 1 counts as success below;
    // any other value is taken as a refusal or failure.
    const uint8_t ok = zip ? Lib().extractZipFile(archive.c_str(), member.c_str())
                           : Lib().extractLzhFile(archive.c_str(), member.c_str());
    if (ok != 1) {
      // After a failed call the library's record of the last unpacked file must be cleared, not
      // left holding an earlier result.
      EXPECT_EQ(platform::UnpackedFile(), "");
      return std::nullopt;
    }
    // The expected file name is the last component of the stored name: for "a dir/nested/deeper/a
    // rather long member name that goes on.txt" the cut falls before "a rather...", and for
    // "readme.txt" there is no slash, so the whole name is expected.
    const std::size_t cut = member.find_last_of('/');
    const fs::path file = platform::UnpackedFile();
    EXPECT_EQ(file.filename(), cut == std::string::npos ? member : member.substr(cut + 1));
    return file;
  }
  // A folder holding only links to the named programs, to stand for PATH.
  fs::path PathWith(const std::vector<std::string>& programs) {
    // The links live in temp_/bin, and the test checks that the library records this link path in
    // the PIF, not the /usr/bin target.
    const fs::path bin = temp_.Path() / "bin";
    fs::create_directories(bin);
    // Each program is linked rather than copied, so the real binary runs while PATH holds nothing
    // else.
    for (const std::string& program : programs) fs::create_symlink("/usr/bin/" + program, bin / program);
    return bin;
  }
};

// One row of the success table: which archive kind, which program setting, how the archive is
// built from the test tree, and which stored member must come out equal to which tree file.
struct ExtractRow {
  const char* name;
  bool zip;
  const char* program;  // the setting's value
  const char* build;    // run in the member tree; @A stands for the archive path
  const char* member;   // the stored name
  const char* source;   // the file in the tree it must equal
};

// Parameterised form of Extraction that runs once for each ExtractRow.
class ExtractionRow : public Extraction, public testing::WithParamInterface<ExtractRow> {};

TEST_P(ExtractionRow, UnpacksTheMemberAloneIntoAPrivateDirectoryBelowTheTemporaryDirectory) {
  const ExtractRow& r = GetParam();
  // Make is given the row's build command, with @A standing for the archive, so each row controls
  // archive level, streaming and odd member names.
  const fs::path archive = Make(r.zip ? "x.zip" : "x.lzh", r.build);
  // TemporaryDir points at a folder that does not exist yet, so the library has to create it
  // before making its private subdirectory.
  const fs::path out = temp_.Path() / "unpacked";
  WriteSettings(std::string(r.zip ? "ZipProgram=" : "LzhProgram=") + r.program + "\nTemporaryDir=" +
                out.string() + "\n");
  // The archive is named relative to the caller's directory.
  fs::current_path(temp_.Path());
  // Only the bare file name is passed to the library, which works because the working directory
  // was just moved to the folder that holds the archive.
  const std::string relative = archive.filename().string();
  BoxRecorder boxes;
  int asked = 0;
  std::optional<fs::path> file;
  {
    // The wait for the program asks whoever runs the call whether to stop.
    const platform::StopScope stop([&asked] {
      ++asked;
      return false;
    });
    file = Extract(r.zip, relative, r.member);
  }
  // On failure, the first message box's text is printed, because it usually says why the unpacking
  // was refused.
  ASSERT_TRUE(file.has_value()) << (boxes.Boxes().empty() ? "" : boxes.Boxes().front().text);
  EXPECT_TRUE(boxes.Boxes().empty());
  // A count above zero shows that the library polled the stop callback while it waited for the
  // child program.
  EXPECT_GT(asked, 0);
  // The program ran in its private directory; the caller's working directory stays.
  EXPECT_EQ(fs::current_path(), temp_.Path());
  // The expected name is the member's last path component, which matches the name that Extract has
  // already checked.
  ExpectPrivateCopy(*file, out, fs::path(r.member).filename().string());
  // A byte comparison against the tree file; in the all-capitals lhasa row the member README.TXT
  // is compared with readme.txt, which it was copied from.
  EXPECT_TRUE(ReadFile(*file) == ReadFile(tree_ / r.source)) << r.member;
  const std::string pif = ReadFile(windows_ / "LORVAZIP.PIF");
  ASSERT_EQ(pif.size(), 545u);
  const std::string program = r.program;
  // The program path must appear at offset 0x24 with a terminating NUL, so a longer leftover
  // string in the PIF would fail the test.
  EXPECT_EQ(pif.substr(0x24, program.size() + 1), program + '\0');
  // The LZH programs get an " e " prefix and zip gets none, and the archive appears as Make
  // returned it, not as the relative name passed in: for example " e " + archive + " readme.txt".
  const std::string params = (r.zip ? "" : " e ") + archive.string() + " " + r.member;
  // Only the first 63 characters are compared, so for the long nested member the parameters are
  // checked up to where that limit cuts them off.
  EXPECT_EQ(pif.substr(0x1C5, std::min<std::size_t>(params.size(), 63)), params.substr(0, 63));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ExtractionRow,
    testing::Values(
        ExtractRow{"ZipDeflatedMember", true, "/usr/bin/unzip", "zip -q -r @A .", "readme.txt", "readme.txt"},
        ExtractRow{"ZipNestedMemberWithBlanks", true, "/usr/bin/unzip", "zip -q -r @A .",
                   "a dir/nested/deeper/a rather long member name that goes on.txt",
                   "a dir/nested/deeper/a rather long member name that goes on.txt"},
        ExtractRow{"ZipMemberStartingWithDash", true, "/usr/bin/unzip", "zip -q -r @A .", "-dash.txt", "-dash.txt"},
        ExtractRow{"ZipStreamedMember", true, "/usr/bin/unzip", "zip -q -fd -r @A .", "random.bin", "random.bin"},
        ExtractRow{"ZipMemberWithBrackets", true, "/usr/bin/unzip", "cp readme.txt '[x] y].txt' && zip -q @A '[x] y].txt'",
                   "[x] y].txt", "readme.txt"},
        ExtractRow{"LzhLevel0Member", false, "/usr/bin/lha", "lha a0q @A *", "readme.txt", "readme.txt"},
        ExtractRow{"LzhLevel1NestedMember", false, "/usr/bin/lha", "lha a1q @A *",
                   "a dir/nested/deeper/a rather long member name that goes on.txt",
                   "a dir/nested/deeper/a rather long member name that goes on.txt"},
        ExtractRow{"LzhLevel2MemberStartingWithDash", false, "/usr/bin/lha", "lha aq @A *", "-dash.txt", "-dash.txt"},
        ExtractRow{"LzhLevel1NestedMemberThroughLhasa", false, "/usr/bin/lhasa", "lha a1q @A *",
                   "a dir/nested/deeper/a rather long member name that goes on.txt",
                   "a dir/nested/deeper/a rather long member name that goes on.txt"},
        // lhasa writes (and matches) an all-capitals name of a level-0 header in lower case.
        ExtractRow{"LzhAllCapitalsMemberThroughLhasa", false, "/usr/bin/lhasa",
                   "cp readme.txt README.TXT && lha a0q @A README.TXT", "README.TXT", "readme.txt"}),
    [](const auto& r) { return std::string(r.param.name); });

// One row of the refusal table: the settings text, which may hold @RO or @NX, the member asked
// for, and the single message box expected.
struct RefusalRow {
  const char* name;
  bool zip;
  const char* settings;
  const char* member;
  const char* text;  // "%s" stands for the program path
};

class ExtractionRefusal : public Extraction, public testing::WithParamInterface<RefusalRow> {};

TEST_P(ExtractionRefusal, ShowsItsMessageAndReturnsZero) {
  const RefusalRow& r = GetParam();
  // A script with mode 0500, read and execute for the owner only, which the
  // ReadOnlyZipProgramCountsAsMissing row expects to be treated as not found.
  const fs::path readOnly = temp_.Path() / "readonly-unzip";
  WriteFile(readOnly, "#!/bin/sh\n");
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::owner_exec);
  // A file with no execute bit at all; the @NX rows expect the library to find it but fail to run
  // it.
  const fs::path notExecutable = temp_.Path() / "plain-file";
  WriteFile(notExecutable, "not a program\n");
  std::string settings = r.settings;
  // Each placeholder is replaced only at its first occurrence, which is enough because every row
  // holds at most one.
  for (auto [key, value] : {std::pair{std::string("@RO"), readOnly.string()},
                            std::pair{std::string("@NX"), notExecutable.string()}}) {
    if (auto at = settings.find(key); at != std::string::npos) settings.replace(at, key.size(), value);
  }
  const fs::path out = temp_.Path() / "out";
  WriteSettings(settings + "TemporaryDir=" + out.string() + "\n");
  fs::remove(windows_ / "LORVAZIP.PIF");
  const fs::path archive = Make("r.zip", "zip -q -r @A .");
  // No program to be found on PATH, and one relative to where the test stands.
  const ScopedEnv path("PATH", (temp_.Path() / "empty-bin").string());
  // This executable bin/unzip can be reached relative to the working directory set below; the
  // RelativeZipProgramPath row expects it to be refused anyway.
  WriteFile(temp_.Path() / "bin" / "unzip", "#!/bin/sh\n");
  fs::permissions(temp_.Path() / "bin" / "unzip", fs::perms::owner_all);
  fs::current_path(temp_.Path());
  BoxRecorder boxes;
  // The member is passed as the row's raw C string, so it does not go through Extract's filename
  // checks, which assume success.
  const uint8_t ok = r.zip ? Lib().extractZipFile(archive.c_str(), r.member)
                           : Lib().extractLzhFile(archive.c_str(), r.member);
  EXPECT_EQ(ok, 0);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  std::string text = r.text;
  // Only the rows that fail to execute carry %s, and it becomes the path of the non-executable
  // file.
  if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, notExecutable.string());
  EXPECT_EQ(boxes.Boxes()[0].text, text);
  EXPECT_EQ(boxes.Boxes()[0].caption, "LorvaZip.DLL");
  EXPECT_EQ(boxes.Boxes()[0].icon, platform::BoxIcon::Stop);
  // The library must refuse before it makes any private directory, so the configured output folder
  // stays empty or missing.
  EXPECT_TRUE(Entries(out).empty());
  // For the climbing member name, this confirms that nothing landed next to the output folder.
  EXPECT_FALSE(fs::exists(temp_.Path() / "escaped.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ExtractionRefusal,
    testing::Values(
        RefusalRow{"EmptyZipProgramAndNoUnzipOnPath", true, "ZipProgram=\n", "readme.txt",
                   "Can not find your UNZIP program, use Preferences to set name/path"},
        RefusalRow{"ReadOnlyZipProgramCountsAsMissing", true, "ZipProgram=@RO\n", "readme.txt",
                   "Can not find your UNZIP program, use Preferences to set name/path"},
        RefusalRow{"RelativeZipProgramPath", true, "ZipProgram=bin/unzip\n", "readme.txt",
                   "Can not find your UNZIP program, use Preferences to set name/path"},
        RefusalRow{"BareZipProgramNameNotOnPath", true, "ZipProgram=unzip\n", "readme.txt",
                   "Can not find your UNZIP program, use Preferences to set name/path"},
        RefusalRow{"MissingLzhSettingAndNoLhaOnPath", false, "", "readme.txt",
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

// One row for PATH lookups: the program setting, empty or a bare name, and the programs linked
// into the fake PATH, the first being the one expected to be chosen.
struct OnPathRow {
  const char* name;
  bool zip;
  const char* setting;                // the program setting, empty or a bare name
  std::vector<std::string> programs;  // what PATH holds
};

class ProgramsOnPath : public Extraction, public testing::WithParamInterface<OnPathRow> {};

// No TemporaryDir is written here, which sends output to the default folder checked below.
TEST_P(ProgramsOnPath, WorkOutOfTheBox) {
  const OnPathRow& r = GetParam();
  const fs::path archive = r.zip ? Make("p.zip", "zip -q -r @A .") : Make("p.lzh", "lha a1q @A *");
  WriteSettings(std::string(r.zip ? "ZipProgram=" : "LzhProgram=") + r.setting + "\n");
  const ScopedEnv path("PATH", PathWith(r.programs).string());
  BoxRecorder boxes;
  const std::optional<fs::path> file = Extract(r.zip, archive, "readme.txt");
  ASSERT_TRUE(file.has_value()) << (boxes.Boxes().empty() ? "" : boxes.Boxes().front().text);
  // With TemporaryDir empty, the folder Lorvane of the Windows directory takes the files.
  ExpectPrivateCopy(*file, windows_ / "Lorvane", "readme.txt");
  EXPECT_TRUE(ReadFile(*file) == ReadFile(tree_ / "readme.txt"));
  const std::string pif = ReadFile(windows_ / "LORVAZIP.PIF");
  // The first program in the row is the expected choice, so {"lha", "lhasa"} requires lha to be
  // preferred when both are present.
  const std::string program = (temp_.Path() / "bin" / r.programs.front()).string();
  EXPECT_EQ(pif.substr(0x24, program.size() + 1), program + '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ProgramsOnPath,
    testing::Values(OnPathRow{"EmptyZipSettingFindsUnzip", true, "", {"unzip"}},
                    OnPathRow{"EmptyLzhSettingPrefersLha", false, "", {"lha", "lhasa"}},
                    OnPathRow{"EmptyLzhSettingFallsBackToLhasa", false, "", {"lhasa"}},
                    OnPathRow{"BareZipNameIsLookedUp", true, "unzip", {"unzip"}},
                    OnPathRow{"BareLzhNameIsLookedUp", false, "lhasa", {"lhasa"}}),
    [](const auto& r) { return std::string(r.param.name); });

// A TemporaryDir setting and where its private directories must appear; @T expands to temp_ in
// both fields.
struct TemporaryDirRow {
  const char* name;
  std::string setting;  // @T stands for the test's own directory
  std::string expected;  // relative to the Windows directory unless it starts with @T
};

class TemporaryDirSetting : public Extraction, public testing::WithParamInterface<TemporaryDirRow> {};

TEST_P(TemporaryDirSetting, IsTakenWholeAndRelativeToTheWindowsDirectory) {
  // For example, "scratch/unpacked" expands to windows_/scratch/unpacked and "@T/ddd.../tmp" to
  // temp_ followed by "/ddd.../tmp".
  auto expand = [this](std::string text) {
    if (text.rfind("@T", 0) == 0) return temp_.Path().string() + text.substr(2);
    return (windows_ / text).string();
  };
  std::string setting = GetParam().setting;
  // The setting is expanded the same way, so the long row writes an absolute path of more than 90
  // characters.
  if (setting.rfind("@T", 0) == 0) setting = temp_.Path().string() + setting.substr(2);
  const fs::path archive = Make("t.zip", "zip -q -r @A .");
  WriteSettings("ZipProgram=/usr/bin/unzip\nTemporaryDir=" + setting + "\n");
  BoxRecorder boxes;
  const std::optional<fs::path> file = Extract(true, archive, "readme.txt");
  ASSERT_TRUE(file.has_value());
  // The private directory must sit right under the expected folder, which shows that the setting
  // was used whole and relative paths resolve against the Windows directory.
  ExpectPrivateCopy(*file, expand(GetParam().expected), "readme.txt");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TemporaryDirSetting,
    testing::Values(TemporaryDirRow{"Empty", "", "Lorvane"},
                    TemporaryDirRow{"Relative", "scratch/unpacked", "scratch/unpacked"},
                    TemporaryDirRow{"LongerThanEightyCharacters", "@T/" + std::string(90, 'd') + "/tmp",
                                    "@T/" + std::string(90, 'd') + "/tmp"}),
    [](const auto& r) { return std::string(r.param.name); });

// Checks that each extraction gets its own new directory rather than reusing TemporaryDir, so
// same-named user files are neither overwritten nor followed through links.
TEST_F(Extraction, FilesOfTheUserInTheTemporaryDirectoryAreNeverTouched) {
  const fs::path out = temp_.Path() / "out";
  const fs::path outside = temp_.Path() / "precious.txt";
  WriteFile(outside, "the user's own\n");
  WriteFile(out / "readme.txt", "a file of the user's\n");
  // random.bin is a link to a file outside the folder; if the library wrote through it,
  // precious.txt would change.
  fs::create_symlink(outside, out / "random.bin");
  WriteSettings("ZipProgram=/usr/bin/unzip\nTemporaryDir=" + out.string() + "\n");
  const fs::path archive = Make("u.zip", "zip -q -r @A .");
  BoxRecorder boxes;
  for (const char* member : {"readme.txt", "random.bin"}) {
    const std::optional<fs::path> file = Extract(true, archive, member);
    ASSERT_TRUE(file.has_value()) << member;
    // ExpectPrivateCopy checks for a regular file, so the unpacked random.bin cannot be the user's
    // link.
    ExpectPrivateCopy(*file, out, member);
    EXPECT_TRUE(ReadFile(*file) == ReadFile(tree_ / member)) << member;
  }
  EXPECT_EQ(ReadFile(out / "readme.txt"), "a file of the user's\n");
  EXPECT_EQ(ReadFile(outside), "the user's own\n");
  EXPECT_TRUE(fs::is_symlink(out / "random.bin"));
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(Extraction, TheSameMemberTwiceGetsTwoDirectories) {
  const fs::path out = temp_.Path() / "out";
  WriteSettings("ZipProgram=/usr/bin/unzip\nTemporaryDir=" + out.string() + "\n");
  const fs::path archive = Make("twice.zip", "zip -q -r @A .");
  BoxRecorder boxes;
  const std::optional<fs::path> first = Extract(true, archive, "readme.txt");
  const std::optional<fs::path> second = Extract(true, archive, "readme.txt");
  ASSERT_TRUE(first && second);
  // Different parent directories mean the second call did not reuse or overwrite the first call's
  // directory.
  EXPECT_NE(first->parent_path(), second->parent_path());
  EXPECT_TRUE(fs::exists(*first) && fs::exists(*second));
  // Only the two private directories exist in the output folder, one for each call.
  EXPECT_EQ(Entries(out).size(), 2u);
}

// Members whose stored names climb out or start at the root, in a real archive: the name
// is refused before any program runs, and nothing lands outside.
TEST_F(Extraction, MembersNamedOutsideTheDirectoryAreRefused) {
  const fs::path out = temp_.Path() / "out";
  WriteSettings("ZipProgram=/usr/bin/unzip\nTemporaryDir=" + out.string() + "\n");
  const fs::path archive = Make("evil.zip", "mkdir -p ab && echo x > ab/escaped.txt && echo y > xescaped.txt && "
                                            "zip -q @A ab/escaped.txt xescaped.txt");
  // Same-length renames in both the local and the central headers.
  std::string bytes = ReadFile(archive);
  for (auto [from, to] : {std::pair{std::string("ab/escaped.txt"), std::string("../escaped.txt")},
                          std::pair{std::string("xescaped.txt"), std::string("/escaped.txt")}}) {
    // The search restarts just past each hit, so every copy of the name is rewritten, in both the
    // local and the central headers.
    for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + 1)) {
      bytes.replace(at, from.size(), to);
    }
  }
  WriteFile(archive, bytes);
  BoxRecorder boxes;
  // The member names come from the library's own listing, so the test asks for exactly the names
  // the library reads from the headers.
  LineCollection* lines = Lib().listZipFile(archive.c_str());
  // The wrapper passes the collection to freeLineCollection when it goes out of scope, even if an
  // ASSERT returns early.
  const lorvane::LineCollectionPtr owned(lines, Lib().freeLineCollection);
  ASSERT_EQ(owned.Count(), 2);
  for (int32_t i = 0; i < owned.Count(); ++i) {
    const std::string member = lines->memberNames[i];
    EXPECT_FALSE(Extract(true, archive, member).has_value()) << member;
  }
  // Two boxes, one for each refused member, in listing order.
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Can not unpack ../escaped.txt: its name leads outside the temporary directory");
  EXPECT_EQ(boxes.Boxes()[1].text, "Can not unpack /escaped.txt: its name leads outside the temporary directory");
  EXPECT_FALSE(fs::exists(temp_.Path() / "escaped.txt"));
  EXPECT_FALSE(fs::exists("/escaped.txt"));
  EXPECT_TRUE(Entries(out).empty());
}

// One row of unpacker failures: the archive build, the member, the program, and the expected tail
// of the message.
struct FailureRow {
  const char* name;
  bool zip;
  const char* build;
  const char* member;
  const char* program;
  const char* text;  // after "Error unpacking MEMBER with PROGRAM: "; "*" matches any status but 0
};

class UnpackerFailure : public Extraction, public testing::WithParamInterface<FailureRow> {};

TEST_P(UnpackerFailure, IsToldWithTheProgramTheMemberAndTheStatus) {
  const FailureRow& r = GetParam();
  const fs::path out = temp_.Path() / "out";
  WriteSettings(std::string(r.zip ? "ZipProgram=" : "LzhProgram=") + r.program + "\nTemporaryDir=" +
                out.string() + "\n");
  const fs::path archive = Make(r.zip ? "f.zip" : "f.lzh", r.build);
  BoxRecorder boxes;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(Extract(r.zip, archive, r.member).has_value());
  // A password question has nobody to ask: it must end at once, not wait.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  const std::string prefix = std::string("Error unpacking ") + r.member + " with " + r.program + ": ";
  const std::string& text = boxes.Boxes()[0].text;
  ASSERT_EQ(text.substr(0, prefix.size()), prefix);
  // With "*" the tail must start with the 12 characters "exit status " and must not be status 0,
  // because unzip's exact nonzero code is not fixed.
  if (std::string(r.text) == "*") {
    EXPECT_EQ(text.substr(prefix.size(), 12), "exit status ");
    EXPECT_NE(text.substr(prefix.size()), "exit status 0");
  } else {
    // The LZH rows expect a run that exits 0 but leaves no file to be reported as a failure as
    // well.
    EXPECT_EQ(text.substr(prefix.size()), r.text);
  }
  EXPECT_EQ(boxes.Boxes()[0].caption, "LorvaZip.DLL");
  EXPECT_TRUE(Entries(out).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UnpackerFailure,
    testing::Values(FailureRow{"EncryptedZipMember", true, "zip -q -P secret @A readme.txt", "readme.txt",
                               "/usr/bin/unzip", "*"},
                    FailureRow{"ZipMemberNotInTheArchive", true, "zip -q @A readme.txt", "absent.txt",
                               "/usr/bin/unzip", "*"},
                    FailureRow{"LzhMemberNotInTheArchiveProducesNoFile", false, "lha a1q @A readme.txt",
                               "absent.txt", "/usr/bin/lha", "no file was unpacked (exit status 0)"},
                    FailureRow{"LzhMemberNotInTheArchiveThroughLhasa", false, "lha a1q @A readme.txt",
                               "absent.txt", "/usr/bin/lhasa", "no file was unpacked (exit status 0)"}),
    [](const auto& r) { return std::string(r.param.name); });

// The probe checks the child's surroundings rather than unpacking; any exit code from 7 to 9 fails
// the test with that status in the message.
TEST_F(Extraction, TheProgramRunsInASessionOfItsOwnWithNoInput) {
  // Exits 7 when it has a terminal to ask on, 8 when it could read an answer, 9 when it
  // does not lead a session of its own; otherwise unpacks a file.
  const fs::path probe = temp_.Path() / "probe-unzip";
  // The zip parameters are "archive readme.txt", so $2 is readme.txt, and because the program runs
  // in its private directory the echo creates the file that Extract expects.
  WriteFile(probe,
            "#!/bin/sh\n"
            "if (: </dev/tty) 2>/dev/null; then exit 7; fi\n"
            "if read answer; then exit 8; fi\n"
            "read -r _ _ _ _ _ session _ </proc/$$/stat\n"
            "[ \"$session\" = \"$$\" ] || exit 9\n"
            "echo probed > \"$2\"\n");
  // owner_all gives the script its execute bit; without it the library would refuse the program as
  // one that cannot run.
  fs::permissions(probe, fs::perms::owner_all);
  WriteSettings("ZipProgram=" + probe.string() + "\nTemporaryDir=" + (temp_.Path() / "out").string() + "\n");
  const fs::path archive = Make("s.zip", "zip -q -r @A .");
  BoxRecorder boxes;
  const std::optional<fs::path> file = Extract(true, archive, "readme.txt");
  ASSERT_TRUE(file.has_value()) << (boxes.Boxes().empty() ? "" : boxes.Boxes().front().text);
  EXPECT_EQ(ReadFile(*file), "probed\n");
}

// The stop callback answers true on its 50th call, and the script would otherwise sleep 30 seconds
// after writing a partial file.
TEST_F(Extraction, AQuitDuringTheWaitStopsTheProgramAndLeavesNothing) {
  const fs::path slow = temp_.Path() / "slow-unzip";
  WriteFile(slow, "#!/bin/sh\necho partial > \"$2\"\nsleep 30\n");
  fs::permissions(slow, fs::perms::owner_all);
  const fs::path out = temp_.Path() / "out";
  WriteSettings("ZipProgram=" + slow.string() + "\nTemporaryDir=" + out.string() + "\n");
  const fs::path archive = Make("q.zip", "zip -q -r @A .");
  int asked = 0;
  const auto started = std::chrono::steady_clock::now();
  {
    const platform::StopScope stop([&asked] { return ++asked >= 50; });
    // A stopped run must report 0, the same as any other failure.
    EXPECT_EQ(Lib().extractZipFile(archive.c_str(), "readme.txt"), 0);
  }
  EXPECT_EQ(platform::UnpackedFile(), "");
  // Finishing well under the script's 30-second sleep shows that the child was ended, not waited
  // for.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  // The partial file and its private directory must both be gone.
  EXPECT_TRUE(Entries(out).empty());
}

// Names a test case and the function that builds its uncompressed contents; a function is used so
// each test can rebuild the same bytes twice.
struct SzddRow {
  const char* name;
  std::string (*contents)();
};

std::string TextContents() {
  std::string s;
  // i % 97 repeats the same 97 lines over 20000 lines, giving input that compresses well.
  for (int i = 0; i < 20000; ++i) s += "line " + std::to_string(i % 97) + " of a repetitive text\r\n";
  return s;
}
std::string RandomContents() {
  std::string s;
  // A fixed seed makes every run produce the same 100000 bytes; each byte is the top 8 bits of the
  // linear congruential state.
  std::uint32_t x = 7;
  for (int i = 0; i < 100000; ++i) {
    x = x * 1664525u + 1013904223u;
    s += static_cast<char>(x >> 24);
  }
  return s;
}
// 70000 spaces, then "end", then 5000 NUL bytes, 75003 bytes in all, to test long repeated runs
// including zero bytes.
std::string BlankRuns() { return std::string(70000, ' ') + "end" + std::string(5000, '\0'); }

class MsCompressExpansion : public ArchiveLibrary, public testing::WithParamInterface<SzddRow> {};

TEST_P(MsCompressExpansion, MatchesMsexpandByteForByte) {
  const fs::path src = temp_.Path() / "src";
  WriteFile(src / "SETUP.EXE", GetParam().contents());
  // The command line's mscompress writes SETUP.EXE_ next to the source, and msexpand below
  // provides the reference output.
  ASSERT_EQ(Shell("cd " + Quote(src) + " && mscompress SETUP.EXE").status, 0);
  const fs::path compressed = src / "SETUP.EXE_";
  ASSERT_TRUE(fs::exists(compressed));
  const std::string reference = Shell("msexpand < " + Quote(compressed)).output;
  // The reference must equal the input, so any mismatch later is the library's fault and not the
  // tools'.
  ASSERT_TRUE(reference == GetParam().contents());
  const fs::path out = temp_.Path() / "tmp";
  WriteSettings("TemporaryDir=" + out.string() + "\n");
  EXPECT_EQ(Lib().isFileAZip(compressed.c_str()), LORVAZIP_KIND_MSCOMPRESS);
  BoxRecorder boxes;
  // The working directory is saved so the test can show that expansion did not change it.
  const fs::path before = fs::current_path();
  // The result is a C string path, or null on failure; the expanded file keeps the compressed name
  // SETUP.EXE_.
  const char* path = Lib().extractMSFile(compressed.c_str());
  ASSERT_NE(path, nullptr);
  ExpectPrivateCopy(path, out, "SETUP.EXE_");
  EXPECT_TRUE(ReadFile(path) == reference);
  EXPECT_EQ(fs::current_path(), before);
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
  // Only the existence and the zero size are checked; the test does not compare against msexpand,
  // which writes the stray byte.
  const char* path = Lib().extractMSFile((src / "EMPTY_").c_str());
  ASSERT_NE(path, nullptr);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(fs::file_size(path), 0u);
}

TEST_F(ArchiveLibrary, ExpansionOfASourceInTheTemporaryDirectoryLeavesTheSourceAlone) {
  const fs::path out = temp_.Path() / "tmp";
  WriteFile(out / "SETUP.EXE", TextContents());
  // The source is compressed inside the TemporaryDir folder itself and the original is deleted, so
  // only SETUP.EXE_ remains there.
  ASSERT_EQ(Shell("cd " + Quote(out) + " && mscompress SETUP.EXE && rm SETUP.EXE").status, 0);
  const std::string bytes = ReadFile(out / "SETUP.EXE_");
  WriteSettings("TemporaryDir=" + out.string() + "\n");
  BoxRecorder boxes;
  const char* path = Lib().extractMSFile((out / "SETUP.EXE_").c_str());
  ASSERT_NE(path, nullptr);
  ExpectPrivateCopy(path, out, "SETUP.EXE_");
  // The compressed source must be byte-for-byte unchanged, although its expanded copy has the same
  // name one level down.
  EXPECT_TRUE(ReadFile(out / "SETUP.EXE_") == bytes);
  EXPECT_TRUE(ReadFile(path) == TextContents());
  EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(ArchiveLibrary, ExpansionFailuresShowTheirMessages) {
  const fs::path out = temp_.Path() / "tmp";
  WriteSettings("TemporaryDir=" + out.string() + "\n");
  BoxRecorder boxes;
  // A missing source must give null and the opening error, without creating any directory.
  EXPECT_EQ(Lib().extractMSFile((temp_.Path() / "missing.ex_").c_str()), nullptr);
  const fs::path cut = temp_.Path() / "CUT.EX_";
  // 23 bytes are written with an explicit length so the embedded NULs survive; the expectations
  // below require this file to open but fail during decompression.
  WriteFile(cut, std::string("SZDD\x88\xf0\x27\x33" "AE" "\x10\x27\0\0" "\xff" "abcdefgh", 23));
  EXPECT_EQ(Lib().extractMSFile(cut.c_str()), nullptr);
  EXPECT_TRUE(Entries(out).empty());
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Error Opening Original MS Compress file");
  EXPECT_EQ(boxes.Boxes()[1].text, "Error decompressing MS Compress file");
  // This caption is expected in capitals, unlike the "LorvaZip.DLL" caption the extraction
  // messages are checked for.
  EXPECT_EQ(boxes.Boxes()[1].caption, "LORVAZIP.DLL");
}


}  // namespace

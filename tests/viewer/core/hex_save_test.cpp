/*
 * Tests how hex edits reach disk: WriteHexLines writes a copy, WriteHexEditsInPlace writes into
 * the viewed file, SaveHexLines runs the Save File command with its file dialog callback and
 * message boxes, and Document::SaveEdits keeps the document's edits, modified flag and stamp in
 * step. Each test edits lines through EditLine, as the editor's OK does. It then compares the
 * result with bytes worked out on their own, by Expected or by hand, using cmp or ReadFile.
 * Further cases check what a save keeps besides bytes (inode, owner, mode, ACL, extended
 * attributes, hard links, holes). They also check that a write failing under a file size limit
 * leaves files whole, and what happens when the file changed on disk after loading.
 */
#include "search_fixtures.h"
#include "viewer/document.h"
#include "viewer/hex_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>
#include <optional>

using lorvane::LineNumber;
using lorvane::LineStore;
using lorvane::ViewMode;
using search_testing::BoxRecorder;
using search_testing::Load;
using search_testing::Open;
using search_testing::ReadFile;
using search_testing::RunTool;
using search_testing::TempDir;

namespace {

// Byte i is i*7 plus i/251, kept to 8 bits; i=16 gives 112, and i=251 gives (1757 + 1) & 0xFF =
// 222. The i/251 term keeps the pattern from repeating every 256 bytes, so a block written at the
// wrong offset does not match by chance.
std::string PatternBytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
  return bytes;
}

// Edits line n of the store as the editor's OK would, putting `pairs` ("41 42 ...", up to 16
// pairs, blanks allowed) over the start of its hexadecimal field.
void EditLine(LineStore& store, LineNumber n, const std::string& pairs) {
  // The line must exist; value() throws on an empty optional.
  const std::string line = store.TextAt(n).value();
  std::string hex = lorvane::HexFieldOf(line);
  // Only the first pairs.size() characters of the field are overwritten, so the pairs after the
  // typed ones keep their loaded values.
  hex.replace(0, pairs.size(), pairs);
  // The loaded hex field is passed as the original, so AcceptHexEdit sees a difference and reports
  // changed.
  const auto outcome = lorvane::AcceptHexEdit(hex, lorvane::CharFieldOf(line), lorvane::HexFieldOf(line));
  ASSERT_EQ(outcome.error, "");
  ASSERT_TRUE(outcome.changed);
  // ReplaceHexFields puts both new fields back into the display line, and SetEditedLine lays that
  // line over the loaded bytes.
  store.SetEditedLine(n, lorvane::ReplaceHexFields(line, outcome.hexField, outcome.charField));
}

// `cmp` agrees that the two files are byte for byte the same.
void ExpectSameFiles(const std::string& a, const std::string& b) {
  // cmp -s prints nothing and exits 0 only when the files are identical.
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
    const std::size_t base = static_cast<std::size_t>(line.value()) * 16;
    for (std::size_t k = 0; 3 * k < pairs.size(); ++k) {
      const std::string pair = pairs.substr(3 * k, 2);
      if (pair == "  ") {
        end = std::min(end, base + k);
        break;
      }
      if (base + k >= bytes.size()) bytes.resize(base + k + 1, '\0');
      bytes[base + k] = static_cast<char>(std::stoi(pair, nullptr, 16));
      // A written byte at or past the current end moves the end just past it, which is how a
      // lengthening edit outlasts the original size.
      if (base + k >= end) end = base + k + 1;
    }
  }
  bytes.resize(std::max(end, std::size_t{0}));
  return bytes;
}

// Saves as a copy to a fresh path; the viewed file is left alone.
TEST_P(HexSaveTest, WritesTheFileBackByteForByteWithTheEditsInPlace) {
  const SaveRow& row = GetParam();
  TempDir dir;
  const std::string original = PatternBytes(row.size);
  const std::string path = dir.Write("data.bin", original);
  auto store = Load(path, ViewMode::Hex);
  for (const auto& [line, pairs] : row.edits) EditLine(*store, line, pairs);
  const std::string target = dir.File("saved.bin");
  ASSERT_TRUE(lorvane::WriteHexLines(*store, target).Complete());
  const std::string expected = dir.Write("expected.bin", Expected(original, row));
  ExpectSameFiles(target, expected);
}

// Same rows as the copy test, but written into the viewed file itself, which must end up with the
// same bytes as the copy.
TEST_P(HexSaveTest, WritesTheEditsIntoTheViewedFileItselfWithTheSameBytes) {
  const SaveRow& row = GetParam();
  TempDir dir;
  const std::string original = PatternBytes(row.size);
  const std::string path = dir.Write("data.bin", original);
  auto store = Load(path, ViewMode::Hex);
  for (const auto& [line, pairs] : row.edits) EditLine(*store, line, pairs);
  const lorvane::HexWriteResult result = lorvane::WriteHexEditsInPlace(*store, path);
  ASSERT_TRUE(result.Complete());
  const std::string expected = dir.Write("expected.bin", Expected(original, row));
  ExpectSameFiles(path, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HexSaveTest,
    testing::Values(
        SaveRow{"NoEditsCopiesTheFile", 100000, {}},
        SaveRow{"EditsInSeveralBlocks", 100000, {{LineNumber{0}, "41 42"}, {LineNumber{511}, "FF"}, {LineNumber{6249}, "00 00 00"}}},
        SaveRow{"ShortLastLineKeepsItsLength", 100005, {{LineNumber{6250}, "41"}}},
        SaveRow{"DigitsTypedIntoBlankPairsLengthenTheFile", 100005, {{LineNumber{6250}, "41 42 43 44 45 46 47"}}},
        SaveRow{"BlankPairInTheMiddleEndsTheData", 4096, {{LineNumber{9}, "41 42    "}}},
        SaveRow{"MoreThan32767LinesSaveCompletely", 600000, {{LineNumber{34999}, "DE AD BE EF"}, {LineNumber{37499}, "01"}}},
        SaveRow{"EmptyFileStaysEmpty", 0, {}}),
    [](const testing::TestParamInfo<SaveRow>& p) { return p.param.name; });

// WriteHexLines aimed at the very file the store reads from; the edited pairs at offsets 16 and 17
// must land, and the rest of the file must stay as it was.
TEST(HexSave, SavingOntoTheViewedFileReplacesItWithTheEditedBytes) {
  TempDir dir;
  const std::string original = PatternBytes(70000);
  const std::string path = dir.Write("viewed.bin", original);
  auto store = Load(path, ViewMode::Hex);
  EditLine(*store, LineNumber{1}, "AB CD");
  ASSERT_TRUE(lorvane::WriteHexLines(*store, path).Complete());
  std::string expected = original;
  expected[16] = '\xAB';
  expected[17] = '\xCD';
  ExpectSameFiles(path, dir.Write("expected.bin", expected));
  // The viewer still reads its lines: they are those of the file it loaded.
  EXPECT_EQ(store->TextAt(lorvane::LineNumber{1}).value().substr(11, 5), "AB\tCD");
  EXPECT_EQ(store->TextAt(lorvane::LineNumber{2}), Load(path, ViewMode::Hex)->TextAt(lorvane::LineNumber{2}));
}

// The mask 07777 takes in the setuid, setgid and sticky bits as well as the permission bits, so
// only 0640 passes.
TEST(HexSave, KeepsThePermissionsOfTheFileItReplaces) {
  TempDir dir;
  const std::string path = dir.Write("perm.bin", PatternBytes(100));
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  auto store = Load(path, ViewMode::Hex);
  EditLine(*store, LineNumber{0}, "FF");
  ASSERT_TRUE(lorvane::WriteHexLines(*store, path).Complete());
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Counts every entry, so a temporary file left by a save raises the count.
std::size_t EntriesIn(const std::filesystem::path& dir) {
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir)) ++entries;
  return entries;
}

// Runs `save` in a child process whose file size limit is 100000 bytes, so that writing
// past that fails as on a full disk; the child exits 0 when `save` returned true.
int WithFileSizeLimit(const std::function<bool()>& save) {
  // If the fork fails, or the child does not exit normally, the result is -1, never a status the
  // caller could take for success or for a failed save.
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of killing the
    // child, as a full disk would.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &limit);
    // _exit leaves without running exit handlers or test teardown inherited from the parent.
    _exit(save() ? 0 : 1);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// At 300000 bytes the copy must cross the 100000-byte limit. The target already exists, so the
// overwrite question comes first and the write error follows. The target and the viewed file must
// still equal copy.bin. Three entries (big, copy, target) means no temporary file survived.
TEST(HexSave, FailedCopyLeavesTheOldTargetWholeAndNoTemporaryFile) {
  TempDir dir;
  const std::string original = PatternBytes(300000);
  const std::string path = dir.Write("big.bin", original);
  const std::string copy = dir.Write("copy.bin", original);
  const std::string target = dir.Write("target.bin", original);
  auto document = Open(path, ViewMode::Hex);
  LineStore* store = &document->Lines();
  EditLine(*store, LineNumber{0}, "41");
  BoxRecorder boxes;
  EXPECT_EQ(WithFileSizeLimit([&] {
              const auto outcome = lorvane::SaveHexLines(*document, [&](const std::string&) { return target; });
              return outcome == lorvane::HexSaveOutcome::NotSaved &&
                     boxes.Texts() == std::vector<std::string>{"File exists, do you want to overwrite it?",
                                                               "Error writing to file"};
            }),
            0)
      << "the save did not fail with its message";
  ExpectSameFiles(target, copy);
  ExpectSameFiles(path, copy);
  EXPECT_EQ(EntriesIn(dir.Path()), 3u);
}

TEST(HexSave, FailedWriteInPlaceClaimsNothingAndKeepsEveryEdit) {
  TempDir dir;
  const std::string path = dir.Write("big.bin", PatternBytes(300000));
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  auto document = Open(path, ViewMode::Hex);
  LineStore* store = &document->Lines();
  EditLine(*store, LineNumber{0}, "41");
  EditLine(*store, LineNumber{14999}, "42");  // at 239984, past the limit
  BoxRecorder boxes;
  EXPECT_EQ(WithFileSizeLimit([&] {
              const auto outcome = lorvane::SaveHexLines(*document, [](const std::string& s) { return s; });
              return outcome == lorvane::HexSaveOutcome::NotSaved && store->EditedLines().size() == 2 &&
                     boxes.Texts() == std::vector<std::string>{"File exists, do you want to overwrite it?",
                                                               "Error writing to file"};
            }),
            0)
      << "the save did not fail with its message, or dropped edits";
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(ReadFile(path).substr(239984, 16), PatternBytes(300000).substr(239984, 16));
  EXPECT_EQ(EntriesIn(dir.Path()), 1u);
}

// Mode 0444 makes the command refuse with its read-only message and no overwrite question, and the
// file keeps its 64 pattern bytes.
TEST(HexSave, ReadOnlyTargetIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  const std::string path = dir.Write("ro.bin", PatternBytes(64));
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  auto document = Open(path, ViewMode::Hex);
  LineStore* store = &document->Lines();
  EditLine(*store, LineNumber{0}, "41");
  BoxRecorder boxes;
  EXPECT_EQ(lorvane::SaveHexLines(*document, [](const std::string& s) { return s; }),
            lorvane::HexSaveOutcome::NotSaved);
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"File is read only, can not update it!"});
  EXPECT_EQ(ReadFile(path), PatternBytes(64));
}

TEST(HexSave, AnsweringNoToOverwriteLeavesTheFile) {
  TempDir dir;
  const std::string path = dir.Write("keep.bin", PatternBytes(64));
  auto document = Open(path, ViewMode::Hex);
  LineStore* store = &document->Lines();
  EditLine(*store, LineNumber{0}, "41");
  BoxRecorder boxes;
  // The recorder answers No to the overwrite question, so nothing is written.
  boxes.Answer(platform::BoxAnswer::No);
  EXPECT_EQ(lorvane::SaveHexLines(*document, [](const std::string& s) { return s; }),
            lorvane::HexSaveOutcome::NotSaved);
  EXPECT_EQ(ReadFile(path), PatternBytes(64));
}

// An empty name from the dialog callback means it was cancelled: no box is shown and the file is
// untouched. The dialog is offered the document's own path as its suggestion.
TEST(HexSave, CancelledFileDialogDoesNothing) {
  TempDir dir;
  const std::string path = dir.Write("keep.bin", PatternBytes(64));
  auto document = Open(path, ViewMode::Hex);
  LineStore* store = &document->Lines();
  EditLine(*store, LineNumber{0}, "41");
  BoxRecorder boxes;
  std::string suggested;
  EXPECT_EQ(lorvane::SaveHexLines(*document,
                                  [&](const std::string& s) {
                                    suggested = s;
                                    return std::string();
                                  }),
            lorvane::HexSaveOutcome::NotSaved);
  EXPECT_EQ(suggested, path);
  EXPECT_TRUE(boxes.Texts().empty());
  EXPECT_EQ(ReadFile(path), PatternBytes(64));
}

// A target that does not exist yet gets no overwrite question, only the one "File Saved!" box with
// its caption, information icon and beep. With no edits, the copy equals the source.
TEST(HexSave, NewTargetIsWrittenAndTheSaveIsAnnounced) {
  TempDir dir;
  const std::string path = dir.Write("src.bin", PatternBytes(40));
  auto document = Open(path, ViewMode::Hex);
  BoxRecorder boxes;
  const std::string target = dir.File("new.bin");
  EXPECT_EQ(lorvane::SaveHexLines(*document, [&](const std::string&) { return target; }),
            lorvane::HexSaveOutcome::Saved);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].text, "File Saved!");
  EXPECT_EQ(boxes.Shown()[0].caption, "Lorvane Message");
  EXPECT_EQ(boxes.Shown()[0].icon, platform::BoxIcon::Information);
  EXPECT_EQ(boxes.Shown()[0].beep, platform::Beep::Yes);
  ExpectSameFiles(target, path);
}

// What a file is besides its bytes: who it is, who owns it and who may read it.
struct FileIdentity {
  struct stat info {};
  std::string acl;         // getfacl's listing
  std::string attributes;  // getfattr's dump of every extended attribute, the ACL's too
};

// getfacl -n lists numeric ids, so the user nobody appears as 65534. getfattr -d -m - dumps every
// attribute name, not only user ones, and -e hex encodes the values so that any bytes compare
// exactly.
FileIdentity IdentityOf(const std::string& path) {
  FileIdentity identity;
  EXPECT_EQ(stat(path.c_str(), &identity.info), 0);
  EXPECT_EQ(RunTool({"getfacl", "-n", path}, &identity.acl), 0);
  EXPECT_EQ(RunTool({"getfattr", "-d", "-m", "-", "-e", "hex", path}, &identity.attributes), 0);
  return identity;
}

// Saves `document` onto `target` through the Save File command, answering Yes to overwriting.
lorvane::HexSaveOutcome SaveOnto(lorvane::Document& document, const std::string& target) {
  return lorvane::SaveHexLines(document, [&](const std::string&) { return target; });
}

// The hard link, the named-user ACL entry and the user attribute are all set up before loading. An
// in-place save must keep every one of them and the same inode, where writing a new file under the
// name would lose them.
TEST(HexSaveInPlace, KeepsInodeOwnerModeAclAttributesAndHardLinks) {
  TempDir dir;
  const std::string original = PatternBytes(100000);
  const std::string path = dir.Write("kept.bin", original);
  const std::string link = dir.File("link.bin");
  ASSERT_EQ(::link(path.c_str(), link.c_str()), 0);
  ASSERT_EQ(chmod(path.c_str(), 0600), 0);
  // The ACL's mask makes the mode read 0640 while the group itself may read nothing.
  ASSERT_EQ(RunTool({"setfacl", "-m", "u:nobody:r", path}), 0);
  ASSERT_EQ(RunTool({"setfattr", "-n", "user.origin", "-v", "camera", path}), 0);
  const FileIdentity before = IdentityOf(path);
  ASSERT_NE(before.acl.find("user:65534:r--"), std::string::npos) << before.acl;
  ASSERT_NE(before.attributes.find("user.origin"), std::string::npos) << before.attributes;

  auto document = Open(path, ViewMode::Hex);
  LineStore* store = &document->Lines();
  EditLine(*store, LineNumber{1}, "AB CD");
  EditLine(*store, LineNumber{5999}, "01");
  BoxRecorder boxes;
  EXPECT_EQ(SaveOnto(*document, path), lorvane::HexSaveOutcome::Saved);
  EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"File exists, do you want to overwrite it?", "File Saved!"}));

  std::string expected = original;
  expected[16] = '\xAB';
  expected[17] = '\xCD';
  expected[5999 * 16] = '\x01';
  EXPECT_EQ(ReadFile(path), expected);
  EXPECT_EQ(ReadFile(link), expected) << "the other name still shows the old bytes";
  const FileIdentity after = IdentityOf(path);
  EXPECT_EQ(after.info.st_ino, before.info.st_ino);
  EXPECT_EQ(after.info.st_dev, before.info.st_dev);
  EXPECT_EQ(after.info.st_uid, before.info.st_uid);
  EXPECT_EQ(after.info.st_gid, before.info.st_gid);
  EXPECT_EQ(after.info.st_mode, before.info.st_mode);
  // Two links mean the other name still points at the same inode.
  EXPECT_EQ(after.info.st_nlink, 2u);
  EXPECT_EQ(after.acl, before.acl);
  EXPECT_EQ(after.attributes, before.attributes);
  // Only kept.bin and link.bin: no temporary file is left behind.
  EXPECT_EQ(EntriesIn(dir.Path()), 2u);
  // The edits are in the file now: the store reads them from there.
  EXPECT_TRUE(store->EditedLines().empty());
  EXPECT_EQ(store->TextAt(lorvane::LineNumber{1}).value().substr(11, 5), "AB\tCD");
}

TEST(HexSaveInPlace, LeavesTheHolesOfASparseFile) {
  TempDir dir;
  constexpr off_t kSize = off_t{64} << 20;
  const std::string path = dir.File("disk.img");
  {
    std::ofstream out(path, std::ios::binary);
    out << PatternBytes(65536);
    out.seekp(kSize / 2);
    out << PatternBytes(65536);
  }
  ASSERT_EQ(truncate(path.c_str(), kSize), 0);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  // If fewer than 4 MiB (kSize / 16) of the file is allocated, the file system kept the holes;
  // otherwise the test cannot tell and stops.
  ASSERT_LT(before.st_blocks * 512, kSize / 16) << "this file system keeps no holes";

  auto document = Open(path, ViewMode::Hex);
  LineStore* store = &document->Lines();
  EditLine(*store, LineNumber{2}, "EE");
  EditLine(*store, LineNumber{kSize / 2 / 16 + 9}, "DD");
  BoxRecorder boxes;
  EXPECT_EQ(SaveOnto(*document, path), lorvane::HexSaveOutcome::Saved);
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  // An unchanged block count means the save wrote only into allocated data and filled no hole.
  EXPECT_EQ(after.st_blocks, before.st_blocks);
  EXPECT_EQ(after.st_size, kSize);
  std::ifstream in(path, std::ios::binary);
  char at[2] = {};
  in.seekg(32);
  in.read(at, 1);
  in.seekg(kSize / 2 + 9 * 16);
  in.read(at + 1, 1);
  EXPECT_EQ(at[0], '\xEE');
  EXPECT_EQ(at[1], '\xDD');
}

// Saving a copy over an existing file takes on the edited source bytes but keeps that target's
// mode, ACL and attributes; the source file is left as it was.
TEST(HexSave, ACopyOverAnotherFileKeepsThatFilesAclAndAttributes) {
  TempDir dir;
  const std::string source = dir.Write("source.bin", PatternBytes(5000));
  const std::string target = dir.Write("target.bin", "older contents");
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  ASSERT_EQ(RunTool({"setfacl", "-m", "u:nobody:rw", target}), 0);
  ASSERT_EQ(RunTool({"setfattr", "-n", "user.tag", "-v", "kept", target}), 0);
  const FileIdentity before = IdentityOf(target);
  auto document = Open(source, ViewMode::Hex);
  LineStore* store = &document->Lines();
  EditLine(*store, LineNumber{0}, "7F");
  BoxRecorder boxes;
  EXPECT_EQ(SaveOnto(*document, target), lorvane::HexSaveOutcome::Saved);
  std::string expected = PatternBytes(5000);
  expected[0] = '\x7F';
  EXPECT_EQ(ReadFile(target), expected);
  EXPECT_EQ(ReadFile(source), PatternBytes(5000));
  const FileIdentity after = IdentityOf(target);
  EXPECT_EQ(after.info.st_mode, before.info.st_mode);
  EXPECT_EQ(after.acl, before.acl);
  EXPECT_EQ(after.attributes, before.attributes);
  // A copy keeps the edits in the viewer: the viewed file does not hold them.
  EXPECT_EQ(store->EditedLines().size(), 1u);
}

// A group and a user in it, made for one test and removed after it.
class ScratchAccount {
 public:
  // Names carry the process id, so runs in other processes do not clash. The account counts as
  // made only if both the group and the user were added.
  ScratchAccount() {
    const std::string tag = std::to_string(getpid());
    group_ = "lvhxteam" + tag;
    user_ = "lvhxuser" + tag;
    made_ = RunTool({"groupadd", group_}) == 0 &&
            RunTool({"useradd", "-M", "-N", "-G", group_, "-s", "/usr/sbin/nologin", user_}) == 0;
  }
  // Removal runs even when creation failed; failures here are ignored.
  ~ScratchAccount() {
    (void)RunTool({"userdel", user_});
    (void)RunTool({"groupdel", group_});
  }
  [[nodiscard]] bool Made() const { return made_; }
  // Returns nullptr when no such user exists.
  [[nodiscard]] const passwd* User() const { return getpwnam(user_.c_str()); }
  [[nodiscard]] gid_t Group() const { return getgrnam(group_.c_str())->gr_gid; }

 private:
  std::string group_;
  std::string user_;
  bool made_ = false;
};

// Root creates a folder and a file owned by root with group team and mode 0660. A member of team,
// not the owner, then saves an edit in place. A file created anew by that member would belong to
// the member, so uid 0, group team, mode 0660 and the same inode show the bytes went into the
// existing file.
TEST(HexSaveInPlace, ASaveByAnotherMemberOfTheGroupKeepsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "making a second user needs root";
  ScratchAccount account;
  ASSERT_TRUE(account.Made());
  const passwd* user = account.User();
  ASSERT_NE(user, nullptr);
  const uid_t uid = user->pw_uid;
  const gid_t userGroup = user->pw_gid;
  const gid_t team = account.Group();

  TempDir dir;
  // 0711 lets the other user pass through the temporary folder without listing it.
  ASSERT_EQ(chmod(dir.Path().c_str(), 0711), 0);
  const std::filesystem::path shared = dir.Path() / "team";
  ASSERT_TRUE(std::filesystem::create_directory(shared));
  ASSERT_EQ(chown(shared.c_str(), 0, team), 0);
  // 02770 gives the team full access to the folder, and its setgid bit gives files created there
  // the team group.
  ASSERT_EQ(chmod(shared.c_str(), 02770), 0);
  const std::string original = PatternBytes(4000);
  const std::string path = (shared / "plan.bin").string();
  std::ofstream(path, std::ios::binary) << original;
  ASSERT_EQ(chown(path.c_str(), 0, team), 0);
  ASSERT_EQ(chmod(path.c_str(), 0660), 0);
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The supplementary groups and the gid are set before setuid, because they can no longer be
    // changed once root is dropped. The exit codes 2, 3 and 4 tell apart setup, load and save
    // failures.
    if (setgroups(1, &team) != 0 || setgid(userGroup) != 0 || setuid(uid) != 0) _exit(2);
    lorvane::Document document(path);
    if (!document.Load({.mode = ViewMode::Hex}).Ok()) _exit(3);
    LineStore& store = document.Lines();
    std::string line = store.TextAt(lorvane::LineNumber{4}).value();
    std::string hex = lorvane::HexFieldOf(line);
    hex.replace(0, 2, "5A");
    const auto edit = lorvane::AcceptHexEdit(hex, lorvane::CharFieldOf(line), lorvane::HexFieldOf(line));
    store.SetEditedLine(lorvane::LineNumber{4}, lorvane::ReplaceHexFields(line, edit.hexField, edit.charField));
    BoxRecorder boxes;
    _exit(SaveOnto(document, path) == lorvane::HexSaveOutcome::Saved ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "the group member could not save";
  struct stat after {};
  ASSERT_EQ(stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(after.st_gid, team);
  EXPECT_EQ(after.st_mode & 07777, 0660u);
  std::string expected = original;
  expected[64] = '\x5A';
  EXPECT_EQ(ReadFile(path), expected);
}

// One case of a file changed on disk between loading and saving; keptEdits lists the edits left
// unsaved, and message is the last box shown.
struct ChangedOnDiskRow {
  const char* name;
  std::size_t size;
  std::vector<std::pair<LineNumber, std::string>> edits;
  // Since loading, the file was cut to `cutTo` bytes (when not 0) or had `appended` added.
  std::size_t cutTo;
  std::string appended;
  lorvane::HexSaveOutcome outcome;
  std::vector<LineNumber> keptEdits;
  std::string message;  // the last box shown
};

class HexSaveOverChangedFile : public testing::TestWithParam<ChangedOnDiskRow> {};

TEST_P(HexSaveOverChangedFile, WritesTheLinesTheFileStillHoldsAndKeepsTheRestAsEdits) {
  const ChangedOnDiskRow& row = GetParam();
  TempDir dir;
  const std::string original = PatternBytes(row.size);
  const std::string path = dir.Write("moving.bin", original);
  auto document = Open(path, ViewMode::Hex);
  LineStore* store = &document->Lines();
  for (const auto& [line, pairs] : row.edits) EditLine(*store, line, pairs);
  // now follows the file on disk through the cut or the append; the edits that were written are
  // applied to it afterwards.
  std::string now = original;
  if (row.cutTo != 0) {
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(row.cutTo)), 0);
    now.resize(row.cutTo);
  }
  std::ofstream(path, std::ios::binary | std::ios::app) << row.appended;
  now += row.appended;

  BoxRecorder boxes;
  EXPECT_EQ(SaveOnto(*document, path), row.outcome);
  ASSERT_FALSE(boxes.Texts().empty());
  EXPECT_EQ(boxes.Texts().back(), row.message);
  std::vector<LineNumber> kept;
  for (const auto& [line, text] : store->EditedLines()) kept.push_back(line);
  EXPECT_EQ(kept, row.keptEdits);
  // The lines written are exactly those not kept; nothing else changes.
  for (const auto& [line, pairs] : row.edits) {
    // Kept edits were not written, so their loaded bytes or the cut stay as they are in now.
    if (std::find(kept.begin(), kept.end(), line) != kept.end()) continue;
    const std::size_t base = static_cast<std::size_t>(line.value()) * 16;
    for (std::size_t k = 0; 3 * k < pairs.size(); ++k) {
      now[base + k] = static_cast<char>(std::stoi(pairs.substr(3 * k, 2), nullptr, 16));
    }
  }
  EXPECT_EQ(ReadFile(path), now);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HexSaveOverChangedFile,
    testing::Values(
        ChangedOnDiskRow{"ShrunkBelowSomeEditedLines", 1000, {{LineNumber{1}, "41"}, {LineNumber{37}, "42"}, {LineNumber{39}, "43"}, {LineNumber{62}, "44"}},
                         600, "", lorvane::HexSaveOutcome::PartlySaved, {LineNumber{37}, LineNumber{39}, LineNumber{62}},
                         "Lines 38, 40, 63 could not be saved: the file has become shorter since it was "
                         "loaded and no longer reaches them. The other changes were saved; these are kept "
                         "as unsaved changes."},
        ChangedOnDiskRow{"ShrunkBelowOneEditedLine", 1000, {{LineNumber{0}, "41"}, {LineNumber{49}, "42"}}, 700, "",
                         lorvane::HexSaveOutcome::PartlySaved, {LineNumber{49}},
                         "Line 50 could not be saved: the file has become shorter since it was loaded and "
                         "no longer reaches it. The other changes were saved; these are kept as unsaved "
                         "changes."},
        ChangedOnDiskRow{"ShrunkAboveEveryEditedLine", 1000, {{LineNumber{0}, "41"}, {LineNumber{9}, "42"}}, 700, "",
                         lorvane::HexSaveOutcome::Saved, {}, "File Saved!"},
        ChangedOnDiskRow{"GrownKeepsWhatWasAppended", 1000, {{LineNumber{0}, "41"}, {LineNumber{62}, "42 43"}}, 0,
                         std::string(500, 'z'), lorvane::HexSaveOutcome::Saved, {}, "File Saved!"}),
    [](const testing::TestParamInfo<ChangedOnDiskRow>& p) { return p.param.name; });

TEST(HexSave, ACopyFromAFileThatShrankNamesTheEditedLinesItCouldNotHold) {
  TempDir dir;
  const std::string path = dir.Write("source.bin", PatternBytes(1000));
  auto document = Open(path, ViewMode::Hex);
  LineStore* store = &document->Lines();
  EditLine(*store, LineNumber{0}, "41");
  EditLine(*store, LineNumber{59}, "42");
  ASSERT_EQ(truncate(path.c_str(), 500), 0);
  BoxRecorder boxes;
  EXPECT_EQ(SaveOnto(*document, dir.File("copy.bin")), lorvane::HexSaveOutcome::PartlySaved);
  // rfind with position 0 only matches at the start, so this is a starts-with test.
  EXPECT_EQ(boxes.Texts().back().rfind("Line 60 could not be saved", 0), 0u) << boxes.Texts().back();
  std::string expected = PatternBytes(500);
  expected[0] = '\x41';
  EXPECT_EQ(ReadFile(dir.File("copy.bin")), expected);
  EXPECT_EQ(store->EditedLines().size(), 2u);
}

// One save through Document::SaveEdits and the state it must leave: whether anything was written
// and in place, which lines were left unwritten, the modified flag, the edits still kept, and
// which stamp the document holds.
struct DocumentSaveRow {
  const char* name;
  bool ontoItself;     // the target is the document's own file, else a new copy beside it
  std::size_t cutTo;   // the file was cut to this many bytes after loading (0: left alone)
  bool missingFolder;  // the copy goes into a folder that does not exist
  bool written;
  bool inPlace;
  std::vector<LineNumber> unwritten;
  bool modifiedAfter;
  std::vector<LineNumber> keptEdits;
  bool stampIsDisksNow;  // after the save the document takes the file as it is on disk
};

class DocumentSaveTest : public testing::TestWithParam<DocumentSaveRow> {};

TEST_P(DocumentSaveTest, KeepsItsEditsModifiedFlagAndStampInStepWithWhatWasWritten) {
  const DocumentSaveRow& row = GetParam();
  TempDir dir;
  const std::string path = dir.Write("doc.bin", PatternBytes(1000));
  // An old time, so that any write of ours gives the file another stamp.
  const timespec old[2] = {{946684800, 0}, {946684800, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
  auto document = Open(path, ViewMode::Hex);
  EditLine(document->Lines(), LineNumber{1}, "41 42");
  EditLine(document->Lines(), LineNumber{49}, "43");
  // The test sets the flag itself, so each row can check whether the save clears it.
  document->SetModified(true);
  if (row.cutTo != 0) {
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(row.cutTo)), 0);
  }
  // Taken after the cut, this is still the stamp from loading, not the file's state on disk now.
  const std::optional<lorvane::DiskStamp> loaded = document->LoadedStamp();
  ASSERT_TRUE(loaded.has_value());

  const std::string target = row.ontoItself      ? path
                             : row.missingFolder ? dir.File("absent/copy.bin")
                                                 : dir.File("copy.bin");
  const lorvane::EditsSaveResult result = document->SaveEdits(target);
  EXPECT_EQ(result.written, row.written);
  EXPECT_EQ(result.inPlace, row.inPlace);
  EXPECT_EQ(result.unwritten, row.unwritten);
  EXPECT_EQ(document->Modified(), row.modifiedAfter);
  std::vector<LineNumber> kept;
  for (const auto& [line, bytes] : document->Lines().EditedLines()) kept.push_back(line);
  EXPECT_EQ(kept, row.keptEdits);
  if (row.stampIsDisksNow) {
    EXPECT_EQ(document->LoadedStamp(), lorvane::StampOnDisk(path));
  } else {
    EXPECT_EQ(document->LoadedStamp(), loaded);
  }
  if (row.written) {
    std::string expected = PatternBytes(1000);
    expected[16] = 'A';
    expected[17] = 'B';
    if (row.cutTo == 0) expected[49 * 16] = 'C';
    if (row.cutTo != 0) expected.resize(row.cutTo);
    EXPECT_EQ(ReadFile(target), expected);
  }
}

// Only an in-place save takes the disk's stamp and settles what it wrote. A copy leaves both edits
// kept and the stamp from loading. A line the shrunk file lost keeps the document modified in both
// cases. The failed copy, into a missing folder, changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, DocumentSaveTest,
    testing::Values(
        DocumentSaveRow{"InPlaceSettlesEveryEditAndTakesTheNewStamp", true, 0, false, true, true, {}, false,
                        {}, true},
        DocumentSaveRow{"AsACopyKeepsTheEditsOverTheUnchangedFile", false, 0, false, true, false, {}, false,
                        {LineNumber{1}, LineNumber{49}}, false},
        DocumentSaveRow{"InPlaceOverAShrunkFileStaysModifiedForTheLineItLost", true, 600, false, true, true,
                        {LineNumber{49}}, true, {LineNumber{49}}, true},
        DocumentSaveRow{"AsACopyOfAShrunkFileNamesTheLineItLost", false, 600, false, true, false, {LineNumber{49}}, true,
                        {LineNumber{1}, LineNumber{49}}, false},
        DocumentSaveRow{"FailedCopyChangesNothing", false, 0, true, false, false, {}, true, {LineNumber{1}, LineNumber{49}}, false}),
    [](const testing::TestParamInfo<DocumentSaveRow>& p) { return p.param.name; });

}  // namespace

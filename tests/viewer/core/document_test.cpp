/*
 * Checks that loading a file into a LineStore gives the right lines. The lines of random text are
 * compared with a byte-by-byte reference walk for every view mode and option. Small hand-made
 * files cover type recognition, extensions, load failures, hex addresses, progress, mode switches
 * and written output. The two memory tests fork, and the child re-executes this program filtered
 * to the same test with an environment variable set; that run sees the variable, caps its address
 * space and reports through its exit status, which the parent reads with waitpid. The last test
 * drives a Document through a load, an edit, a failed reload and a successful reload.
 */
#include "frame/dump_command.h"
#include "reference_lines.h"
#include "test_support.h"
#include "viewer/document.h"

#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <fstream>
#include <malloc.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include "settings/settings.h"

#include <filesystem>

namespace {
// The settings file a program started in the test's working directory would use.
[[maybe_unused]] lorvane::SettingsStore StartedHereStore() {
  // Locate is given the working directory, so which settings file is used depends on where the
  // tests are started.
  return lorvane::SettingsStore(lorvane::SettingsStore::Locate(std::filesystem::current_path()));
}
}  // namespace

using lorvane::LineBuildOptions;
using lorvane::LineStore;
using lorvane::LoadDocument;
using lorvane::ViewMode;
using core_tests::ReferenceLines;
using testing_support::TempDir;

namespace {

// Text with short and long lines, tabs, CR LF and stray control bytes.
std::string MixedText(std::size_t size, unsigned seed) {
  // A fixed seed makes the same size and seed give the same bytes, so a failure can be reproduced.
  std::mt19937 rng(seed);
  std::string out;
  out.reserve(size);
  while (out.size() < size) {
    const unsigned kind = rng() % 10;
    // Six kinds in ten give lines under 80 bytes, two under 600 and two under 3000, so many lines
    // exceed lineLength and must wrap.
    const std::size_t len = kind < 6 ? rng() % 80 : kind < 8 ? rng() % 600 : rng() % 3000;
    for (std::size_t i = 0; i < len; ++i) {
      const unsigned r = rng() % 100;
      // Per byte: 3% tab, 1% CR, 1% a control byte below 32 (which can itself be a tab, CR or line
      // feed), and the rest a lowercase letter.
      out.push_back(r < 3 ? '\t' : r < 4 ? '\r' : r < 5 ? static_cast<char>(rng() % 32) : static_cast<char>('a' + r % 26));
    }
    // One line in three ends in CR LF; the loop checks size only between lines, so the result can
    // run up to one line past size.
    out += (rng() % 3 == 0) ? "\r\n" : "\n";
  }
  return out;
}

// Writes bytes to a temp file, loads it, and compares the count, the widest extent and each line's
// text and offset with ReferenceLines on options.Normalized(); only the first four mismatches are
// reported, so a bad index does not flood the output.
void ExpectMatchesReference(const std::string& bytes, const LineBuildOptions& options, const std::string& label) {
  TempDir dir;
  const std::string path = dir.Write("mixed", bytes);
  LineStore store;
  const lorvane::LoadResult result = LoadDocument(path, options, store);
  ASSERT_TRUE(result.Ok());
  int extent = 0;
  const auto expected = ReferenceLines(bytes, options.Normalized(), &extent);
  // ASSERT returns from the helper here, because with differing counts the lookups into expected
  // below could run past its end.
  ASSERT_EQ(store.Count(), lorvane::LineCount{static_cast<std::int64_t>(expected.size())}) << label;
  EXPECT_EQ(result.maxLineExtent, extent) << label;
  int mismatches = 0;
  store.VisitLines(lorvane::LineNumber{0}, store.LastLine(), [&](lorvane::LineNumber n, const lorvane::DisplayLine& line) {
    const auto& [text, offset] = expected[static_cast<std::size_t>(n.value())];
    if (line.text != text || line.offset != offset) {
      if (++mismatches < 5) ADD_FAILURE() << label << " line " << lorvane::ShownNumber(n);
    }
    return true;
  });
  // Random access agrees with the walk.
  std::mt19937 rng(7);
  // The count check keeps the remainder below from dividing by zero when the store is empty.
  for (int i = 0; i < 200 && store.Count() > lorvane::LineCount{0}; ++i) {
    const lorvane::LineNumber n{static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(store.Count().value()))};
    EXPECT_EQ(store.LineAt(n)->text, expected[static_cast<std::size_t>(n.value())].first)
        << label << " at " << lorvane::ShownNumber(n);
  }
}

TEST(Indexing, EveryModeAndOptionMatchesAByteByByteWalk) {
  const std::string text = MixedText(3 << 20, 1);
  for (ViewMode mode : {ViewMode::Ascii, ViewMode::RawAscii, ViewMode::TextOnly}) {
    // The three low bits of flags turn on showEdit, replace and expandTabs, and showEdit also
    // narrows lines to 20 cells; flags 5, for example, is showEdit with expandTabs at lineLength
    // 20, giving 24 loads over the three modes.
    for (int flags = 0; flags < 8; ++flags) {
      LineBuildOptions o;
      o.mode = mode;
      o.showEdit = flags & 1;
      o.replace = flags & 2;
      o.expandTabs = flags & 4;
      o.lineLength = (flags & 1) ? 20 : 255;
      ExpectMatchesReference(text, o, "mode " + std::to_string(static_cast<int>(mode)) + " flags " + std::to_string(flags));
    }
  }
}

TEST(Indexing, LargeFilesSplitIntoStretchesGiveTheSameLines) {
  // Big enough to be indexed in several stretches side by side.
  const std::string text = MixedText(100u << 20, 2);
  LineBuildOptions o;
  ExpectMatchesReference(text, o, "ascii");
  o.mode = ViewMode::TextOnly;
  ExpectMatchesReference(text, o, "textonly");
}

TEST(Indexing, AWhollyUnprintableRunKeepsItsLineCheap) {
  // A 1 MiB run of 0x01 bytes with no line feed, then four letters; in TextOnly it must still
  // match the reference walk.
  std::string bytes(1 << 20, '\x01');
  bytes += "tail";
  LineBuildOptions o;
  o.mode = ViewMode::TextOnly;
  ExpectMatchesReference(bytes, o, "long span");
}

// Source-like text where tabs decide whether a line is the widest or wraps: leading and
// inner tabs, lines that keep getting a little wider, runs of empty lines, CR LF ends.
std::string TabbedText(std::size_t size, unsigned seed, unsigned tabPercent, bool longLines) {
  std::mt19937 rng(seed);
  std::string out;
  out.reserve(size);
  std::size_t growing = 0;
  while (out.size() < size) {
    const unsigned kind = rng() % 20;
    // Of 20 kinds, 14 give bodies under 90 bytes, 2 give empty bodies, 2 give bodies one byte
    // longer each time (wrapping back at 400), and 2 give bodies under 1500 bytes only when
    // longLines is set.
    std::size_t len = kind < 14 ? rng() % 90 : kind < 16 ? 0 : kind < 18 ? ++growing % 400 : rng() % (longLines ? 1500 : 90);
    // Zero to four leading tabs come before every body, empty ones included.
    out.append(rng() % 5, '\t');
    for (std::size_t i = 0; i < len; ++i) {
      out.push_back(rng() % 100 < tabPercent ? '\t' : static_cast<char>('a' + rng() % 26));
    }
    out += (rng() % 7 == 0) ? "\r\n" : "\n";
  }
  return out;
}

// One parameter row: tabPercent goes to TabbedText and the other fields to LineBuildOptions; only
// the last row sets longLines to false, so the widest line is one of the slowly growing ones.
struct TabbedCase {
  const char* name;
  unsigned tabPercent;
  int tabLength;
  int lineLength;
  bool expandTabs;
  bool longLines = true;
};

class TabbedIndexing : public testing::TestWithParam<TabbedCase> {};

TEST_P(TabbedIndexing, MatchesAByteByByteWalk) {
  const TabbedCase& c = GetParam();
  // Over one read, so that lines also cross the reads' seams.
  const std::string text = TabbedText(3 << 20, 11, c.tabPercent, c.longLines);
  LineBuildOptions o;
  o.tabLength = c.tabLength;
  o.lineLength = c.lineLength;
  o.expandTabs = c.expandTabs;
  ExpectMatchesReference(text, o, c.name);
}

// The lambda turns each row's name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Widths, TabbedIndexing,
    testing::Values(TabbedCase{"FewTabs", 2, 8, 255, true}, TabbedCase{"DenseTabs", 25, 8, 255, true},
                    TabbedCase{"WideTabsShortLines", 10, 25, 20, true}, TabbedCase{"TabsOfOneCell", 10, 1, 255, true},
                    TabbedCase{"LongestLineLength", 10, 4, 1024, true}, TabbedCase{"TabsNotExpanded", 10, 8, 255, false},
                    TabbedCase{"WidestLineComesLate", 10, 8, 1024, true, false}),
    [](const testing::TestParamInfo<TabbedCase>& row) { return std::string(row.param.name); });

TEST(LineStore, LineAtOutsideTheStoreGivesNothing) {
  TempDir dir;
  LineStore store;
  // The lines "a", "b" and "c" start at offsets 0, 2 and 4, and numbering starts at zero.
  ASSERT_TRUE(LoadDocument(dir.Write("f", "a\nb\nc\n"), {}, store).Ok());
  EXPECT_FALSE(store.LineAt(lorvane::LineNumber{-1}));
  EXPECT_FALSE(store.LineAt(lorvane::LineNumber{3}));
  EXPECT_EQ(store.LineAt(lorvane::LineNumber{2})->text, "c");
  EXPECT_EQ(store.LineAt(lorvane::LineNumber{0})->text, "a");
  EXPECT_EQ(store.LineOfOffset(lorvane::FileOffset{2}), lorvane::LineNumber{1});
  EXPECT_EQ(store.LineOfOffset(lorvane::FileOffset{100}), lorvane::LineNumber{2});
  EXPECT_EQ(store.StartOfLine(lorvane::LineNumber{2}), lorvane::FileOffset{4});
}

struct TypeCase {
  const char* name;
  std::string head;
  int code;
};

class FileTypeRecognition : public ::testing::TestWithParam<TypeCase> {};

TEST_P(FileTypeRecognition, TheLastSucceedingTestWins) {
  const TypeCase& c = GetParam();
  const auto* p = reinterpret_cast<const unsigned char*>(c.head.data());
  // Each row is checked twice: on the raw head bytes, and on a file holding only those bytes,
  // through CodeOf on the load's type.
  EXPECT_EQ(lorvane::RecognizeFileType(p, c.head.size()), c.code);
  // And through a real load.
  TempDir dir;
  LineStore store;
  EXPECT_EQ(lorvane::CodeOf(LoadDocument(dir.Write("f", c.head), {}, store).type), c.code);
}

// Several rows expect 0: one byte, a zero byte inside a signature, no bytes, and a signature one
// byte short; the std::string(..., n) forms keep the zero bytes that the plain literal would cut
// off.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileTypeRecognition,
    ::testing::Values(TypeCase{"wordPerfect", "\xffWPC", 1}, TypeCase{"bitmap", "BM6", 2},
                      TypeCase{"zip", "PK\x03\x04", 3}, TypeCase{"tpu", "TPU9", 4}, TypeCase{"compressed", "?_\x03", 5},
                      TypeCase{"exe", "MZ\x90", 6}, TypeCase{"exeThenQ", "MZab Q", 11},
                      TypeCase{"pmc", "PMC", 7}, TypeCase{"jumpE9", "\xe9", 8}, TypeCase{"jumpE8Alone", "\xe8", 8},
                      TypeCase{"rrtl", "RRTL", 9}, TypeCase{"pcx", std::string("\x0a\x05\x01", 3), 10},
                      TypeCase{"pcx3", std::string("\x0a\x03\x01", 3), 10}, TypeCase{"visio", "VISIO", 12},
                      TypeCase{"jfo", "abcJFO", 13}, TypeCase{"flocht", "abcdFLOCHT3", 14},
                      TypeCase{"gif", "GIF89a", 15}, TypeCase{"lzh", "\x20\x7f-lh5-", 16},
                      TypeCase{"lzhZeroChecksum", std::string("\x20\x00-lh5-", 7), 0},
                      TypeCase{"szdd", "SZDD\x88\xf0", 17}, TypeCase{"oneByte", "B", 0},
                      TypeCase{"zeroCutsSignature", std::string("GI\0F", 4), 0}, TypeCase{"empty", "", 0},
                      TypeCase{"signatureIsElevenBytes", "abcdFLOCHT", 0}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ExtensionOf, TakesEverythingAfterTheFirstDotOfTheLastComponent) {
  struct Row {
    const char* path;
    const char* ext;
  };
  // Dots in directory components are ignored, a drive prefix with no separator stays part of the
  // last component, and a leading dot still splits, so ".bashrc" gives "bashrc".
  for (const Row& r : {Row{"C:\\DOCS.OLD\\README", ""}, Row{"A:\\DATA.TAR.Z", "TAR.Z"}, Row{"/home/u/a.b/c.txt", "txt"},
                       Row{"/home/u/notes", ""}, Row{"C:FILE.Doc", "Doc"}, Row{"x.tar.gz", "tar.gz"},
                       Row{"/d/.bashrc", "bashrc"}, Row{"", ""}}) {
    EXPECT_EQ(lorvane::ExtensionOf(r.path), r.ext) << r.path;
  }
}

TEST(LoadFailures, KeepThePreviousLinesAndSayWhy) {
  TempDir dir;
  LineStore store;
  ASSERT_TRUE(LoadDocument(dir.Write("good", "one\ntwo\n"), {}, store).Ok());
  // A missing name, a directory and /dev/null each fail with CannotOpen, and the two lines of the
  // earlier good load stay in the store.
  for (const std::string& bad : {dir.File("missing"), dir.Path().string(), std::string("/dev/null")}) {
    const lorvane::LoadResult r = LoadDocument(bad, {}, store);
    EXPECT_EQ(r.error, lorvane::LoadError::CannotOpen) << bad;
    EXPECT_EQ(lorvane::LoadErrorMessage(r, bad), "Error loading " + bad);
    EXPECT_EQ(store.Count(), lorvane::LineCount{2});
  }
}

// 0xFFFFFFFF bytes at 16 per hex line give 0x10000000 lines, the last starting at 0xFFFFFFF0 with
// 15 bytes, and its address still takes the short two-group form.
TEST(HexAddresses, KeepTheirShortFormUpToFourGigabytesLessOne) {
  TempDir dir;
  const std::string path = dir.File("largest-short");
  const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 0xFFFFFFFFLL), 0);  // sparse: costs no disk
  ::close(fd);
  LineStore store;
  ASSERT_TRUE(LoadDocument(path, {.mode = ViewMode::Hex}, store).Ok());
  EXPECT_EQ(store.Count(), lorvane::LineCount{0x10000000});
  EXPECT_EQ(store.HexAddressGroups(), 2);
  const std::string last = store.LineAt(store.LastLine())->text;
  // Even with 15 bytes, the last line's text has the full hex line length.
  EXPECT_EQ(last.size(), lorvane::kHexLineLength);
  EXPECT_EQ(last.substr(0, 9), "FFFF:FFF0");
}

// Sanitizers reserve more address space than any limit these tests set.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
#else
constexpr bool kUnderSanitizer = false;
#endif

// The child half of the test below, in a fresh process: earlier tests leave freed heap
// that still counts as address space, and a load could fit into it under any limit.
[[noreturn]] void LoadUnderAnAddressSpaceLimit(const std::string& path) {
  // Room for what the process holds now and a little more, far less than the index needs.
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  statm >> pages;
  // The first field of statm is the total program size in pages; times the page size, plus 24 MiB,
  // it gives the cap.
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (std::size_t{24} << 20);
  const rlimit cap{limit, limit};
  // Exit codes 10 to 14 each mark which check failed, so a nonzero status seen by the parent names
  // the step.
  if (::setrlimit(RLIMIT_AS, &cap) != 0) ::_exit(10);
  // Large blocks from fresh mappings, which the limit governs.
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  LineStore store;
  const lorvane::LoadResult r = LoadDocument(path, {}, store);
  if (r.error != lorvane::LoadError::OutOfMemory) ::_exit(11);
  if (lorvane::LoadErrorMessage(r, path) != "not enough memory to load " + path) ::_exit(12);
  if (store.Count() != lorvane::LineCount{0} || store.LineAt(lorvane::LineNumber{0})) ::_exit(13);
  // The store is usable afterwards: a small file loads.
  const std::string small = path + ".small";
  { std::ofstream(small) << "one\ntwo\n"; }
  if (!LoadDocument(small, {}, store).Ok() || store.Count() != lorvane::LineCount{2}) ::_exit(14);
  ::_exit(0);
}

// The environment variable that holds the file's path; its presence marks the re-executed child.
constexpr char kOutOfMemoryChild[] = "LORVANE_TEST_OUT_OF_MEMORY_FILE";

TEST(LoadFailures, RunningOutOfMemoryIsReportedAndLeavesAnEmptyStore) {
  if (kUnderSanitizer) GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
  // In the child this call never returns, so the parent part below runs only in the first process.
  if (const char* file = std::getenv(kOutOfMemoryChild)) LoadUnderAnAddressSpaceLimit(file);
  TempDir dir;
  // 48 Mi empty lines, split into stretches that worker threads index side by side.
  const std::string path = dir.Write("lines", std::string(std::size_t{48} << 20, '\n'));
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The forked process execs at once; status 9 comes back only when execl itself fails.
  if (child == 0) {
    // This test program again, running this test alone as the child half.
    ::setenv(kOutOfMemoryChild, path.c_str(), 1);
    ::execl("/proc/self/exe", "core_tests",
            "--gtest_filter=LoadFailures.RunningOutOfMemoryIsReportedAndLeavesAnEmptyStore",
            static_cast<char*>(nullptr));
    ::_exit(9);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WTERMSIG is read only when the child did not exit normally, and then the test stops before the
  // exit status is checked.
  ASSERT_TRUE(WIFEXITED(status)) << "the child died from signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The child half of the test below: --dump of `path` with `margin` bytes of address space
// beyond what the process holds, its messages into `errors`; exits with the dump's code.
[[noreturn]] void DumpUnderAnAddressSpaceLimit(const std::string& path, std::size_t margin,
                                              const std::string& errors) {
  // Output goes to /dev/null; only the messages and the exit status matter.
  std::FILE* out = std::fopen("/dev/null", "w");
  std::FILE* err = std::fopen(errors.c_str(), "w");
  if (out == nullptr || err == nullptr) ::_exit(20);
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  statm >> pages;
  const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + margin;
  const rlimit cap{limit, limit};
  if (::setrlimit(RLIMIT_AS, &cap) != 0) ::_exit(21);
  ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  // RunDumpCommand's return value becomes the child's exit status.
  const int code = lorvane::RunDumpCommand(StartedHereStore(), "ascii", path, out, err);
  std::fclose(err);
  ::_exit(code);
}

constexpr char kDumpChild[] = "LORVANE_TEST_DUMP_FILE";

// Short of memory, --dump either finishes or says memory ran out; it never blames the
// output, as if the disk were full.
TEST(DumpFailures, RunningOutOfMemoryIsSaidAsSuch) {
  if (kUnderSanitizer) GTEST_SKIP() << "the sanitizer reserves more address space than the limit allows";
  // In the re-executed child the margin and the path of the errors file come from variables the
  // parent set before exec.
  if (const char* file = std::getenv(kDumpChild)) {
    DumpUnderAnAddressSpaceLimit(file, std::stoul(std::getenv("LORVANE_TEST_DUMP_MARGIN")),
                                 std::getenv("LORVANE_TEST_DUMP_ERRORS"));
  }
  TempDir dir;
  ::setenv("LORVANE_WINDIR", dir.Path().c_str(), 1);
  std::string line(199, 'x');
  line += '\n';
  std::string text;
  // 200,000 lines of 199 x's and a line feed make 40,000,000 bytes.
  for (int i = 0; i < 200000; ++i) text += line;
  const std::string path = dir.Write("long", text);
  const std::string errors = dir.File("errors");
  bool ranOut = false;
  bool finished = false;
  // Margins rise from 1 MiB to 1 GiB; at least one must run out while the lines are written and at
  // least one must finish, and a failure during the load is also allowed.
  for (const std::size_t megabytes : {1, 2, 4, 8, 16, 32, 64, 1024}) {
    SCOPED_TRACE(std::to_string(megabytes) + " MiB");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::setenv(kDumpChild, path.c_str(), 1);
      ::setenv("LORVANE_TEST_DUMP_MARGIN", std::to_string(megabytes << 20).c_str(), 1);
      ::setenv("LORVANE_TEST_DUMP_ERRORS", errors.c_str(), 1);
      ::execl("/proc/self/exe", "core_tests", "--gtest_filter=DumpFailures.RunningOutOfMemoryIsSaidAsSuch",
              static_cast<char*>(nullptr));
      ::_exit(9);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died from signal " << WTERMSIG(status);
    // Each child reopens the errors file with "w", so this holds only the latest child's messages.
    const std::string said = testing_support::ReadFile(errors);
    // A finished dump must have written no message at all.
    if (WEXITSTATUS(status) == 0) {
      EXPECT_EQ(said, "");
      finished = true;
      continue;
    }
    // Any failure must be exit status 1 with exactly one of the two memory messages; any other
    // message, such as one about the output, fails the test.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const bool loading = said == "not enough memory to load " + path + "\n";
    const bool writing = said == "lorvane: not enough memory to write the lines of " + path + "\n";
    EXPECT_TRUE(loading || writing) << said;
    // Only running out during writing counts toward ranOut.
    ranOut |= writing;
  }
  EXPECT_TRUE(ranOut) << "no limit ran out while the lines were written";
  EXPECT_TRUE(finished) << "no limit let the dump finish";
}

TEST(LoadedFiles, WhoseSizeTheSystemDoesNotKnowShowTheirWholeContent) {
  // /proc/self/status reports a size of 0 and always has several lines.
  LineStore store;
  const lorvane::LoadResult r = LoadDocument("/proc/self/status", {}, store);
  ASSERT_TRUE(r.Ok());
  EXPECT_GT(r.fileSize, 0);
  EXPECT_GT(store.Count(), lorvane::LineCount{5});
  // rfind with position 0 equal to 0 means the first line begins with "Name:".
  EXPECT_EQ(store.LineAt(lorvane::LineNumber{0})->text.rfind("Name:", 0), 0u);
  LineStore hex;
  ASSERT_TRUE(LoadDocument("/proc/self/status", {.mode = ViewMode::Hex}, hex).Ok());
  // Hex text has 9 address characters, 2 spaces, 16 pairs of 3 and "| ", so the characters start
  // at column 61 and show the file's first five bytes there.
  EXPECT_EQ(hex.LineAt(lorvane::LineNumber{0})->text.substr(61, 5), "Name:");
}

TEST(ViewModes, GoingToHexAndBackKeepsTheTextIndexOfAnUnchangedFile) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 5000; ++i) bytes += "line " + std::to_string(i) + "\n";
  const std::string path = dir.Write("f", bytes);
  LineStore store;
  ASSERT_TRUE(LoadDocument(path, {}, store).Ok());
  const std::string before = *store.TextAt(lorvane::LineNumber{1233});
  ASSERT_TRUE(LoadDocument(path, {.mode = ViewMode::Hex}, store).Ok());
  // In hex mode the text index must still take memory, showing it was kept across the switch.
  EXPECT_GT(store.IndexMemoryBytes(), 0u) << "the text index went with the switch";
  ASSERT_TRUE(LoadDocument(path, {}, store).Ok());
  EXPECT_EQ(store.Count(), lorvane::LineCount{5000});
  EXPECT_EQ(*store.TextAt(lorvane::LineNumber{1233}), before);

  // Other options, or a changed file, index afresh.
  ASSERT_TRUE(LoadDocument(path, {.mode = ViewMode::Hex}, store).Ok());
  // New options rebuild the lines, and with showEdit the line feed shows as [LF].
  ASSERT_TRUE(LoadDocument(path, {.lineLength = 20, .showEdit = true}, store).Ok());
  EXPECT_EQ(*store.TextAt(lorvane::LineNumber{0}), "line 0[LF]");
  ASSERT_TRUE(LoadDocument(path, {.mode = ViewMode::Hex}, store).Ok());
  // A line added in front changes the file, so the reload finds 5001 lines and the new first line.
  dir.Write("f", "changed\n" + bytes);
  ASSERT_TRUE(LoadDocument(path, {}, store).Ok());
  EXPECT_EQ(store.Count(), lorvane::LineCount{5001});
  EXPECT_EQ(*store.TextAt(lorvane::LineNumber{0}), "changed");
}

TEST(LoadedFiles, ThatShrinkOrVanishNeverShowBytesTheyNoLongerHold) {
  TempDir dir;
  // 64 A's, a line feed, 10 B's and a line feed make 76 bytes, then cut to 20.
  const std::string path = dir.Write("f", std::string(64, 'A') + "\n" + std::string(10, 'B') + "\n");
  LineStore text, hex;
  ASSERT_TRUE(LoadDocument(path, {}, text).Ok());
  ASSERT_TRUE(LoadDocument(path, {.mode = ViewMode::Hex}, hex).Ok());
  ASSERT_EQ(::truncate(path.c_str(), 20), 0);
  EXPECT_EQ(text.LineAt(lorvane::LineNumber{0})->text, std::string(20, 'A'));
  EXPECT_EQ(text.LineAt(lorvane::LineNumber{1})->text, "");
  EXPECT_EQ(hex.LineAt(lorvane::LineNumber{1})->text.substr(11, 6), "41\t41\t");
  EXPECT_EQ(hex.LineAt(lorvane::LineNumber{1})->text.substr(23, 2), "  ");  // byte 20 is gone
  EXPECT_EQ(hex.LineAt(lorvane::LineNumber{4})->text.substr(61), std::string(16, ' '));
  ASSERT_EQ(::unlink(path.c_str()), 0);
  EXPECT_EQ(text.LineAt(lorvane::LineNumber{0})->text, std::string(20, 'A'));
  int lines = 0;
  // Even after the unlink, the walk must visit as many lines as the count says; the callback
  // counts each and keeps going.
  hex.VisitLines(lorvane::LineNumber{0}, hex.LastLine(), [&](lorvane::LineNumber, const lorvane::DisplayLine&) { return ++lines > 0; });
  EXPECT_EQ(lorvane::LineCount{lines}, hex.Count());
}

TEST(Progress, ReportsRisingPercentagesEndingAtAHundred) {
  TempDir dir;
  const std::string path = dir.Write("f", MixedText(5 << 20, 3));
  LineStore store;
  std::vector<int> seen;
  // Every reported percentage is kept, to check that they never fall and that the last is 100.
  ASSERT_TRUE(LoadDocument(path, {}, store, [&](int p) { seen.push_back(p); }).Ok());
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 100);
  seen.clear();
  // An empty file loads with zero lines and reports no progress at all.
  const lorvane::LoadResult r = LoadDocument(dir.Write("empty", ""), {}, store, [&](int p) { seen.push_back(p); });
  EXPECT_TRUE(r.Ok());
  EXPECT_EQ(r.fileSize, 0);
  EXPECT_EQ(store.Count(), lorvane::LineCount{0});
  EXPECT_TRUE(seen.empty());
}

// Writes all lines through WriteDisplayLines into an anonymous temp file and reads it back whole.
std::string Dump(const LineStore& store) {
  std::FILE* out = std::tmpfile();
  EXPECT_TRUE(lorvane::WriteDisplayLines(store, lorvane::LineNumber{0}, store.LastLine(), out));
  std::rewind(out);
  std::string s;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, out)) s.append(buf, n);
  std::fclose(out);
  return s;
}

TEST(SavedLines, HexTabsBecomeSpacesAndEveryLineEndsInALineFeedForAUnixFile) {
  TempDir dir;
  std::string bytes;
  // Byte i is i times 7 modulo 256, so 4000 bytes give 250 hex lines.
  for (int i = 0; i < 4000; ++i) bytes.push_back(static_cast<char>(i * 7));
  LineStore store;
  ASSERT_TRUE(LoadDocument(dir.Write("f", bytes), {.mode = ViewMode::Hex}, store).Ok());
  const std::string bulk = Dump(store);
  // The same lines through the line-by-line path.
  std::string expected;
  store.VisitLines(lorvane::LineNumber{0}, store.LastLine(), [&](lorvane::LineNumber, const lorvane::DisplayLine& line) {
    // The reference output is each line with tabs turned to spaces and a line feed added.
    for (char c : line.text) expected.push_back(c == '\t' ? ' ' : c);
    expected += "\n";
    return true;
  });
  EXPECT_EQ(bulk, expected);
  EXPECT_EQ(bulk.substr(0, 78), "0000:0000  00 07 0E 15 1C 23 2A 31 38 3F 46 4D 54 5B 62 69 | .....#*18?FMT[bi\n");
  // A line of nothing but E reads as sixteen EE pairs.
  ASSERT_TRUE(store.SetEditedLine(lorvane::LineNumber{1}, std::string(77, 'E')));
  EXPECT_EQ(Dump(store).substr(78, 78),
            "0000:0010  EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE | ................\n");

  LineStore text;
  ASSERT_TRUE(LoadDocument(dir.Write("t", "a\tb\nc"), {}, text).Ok());
  // The tab is written as eight spaces, and the last line, which has no line feed in the file,
  // gets one.
  EXPECT_EQ(Dump(text), "a        b\nc\n");
}

TEST(DumpCommand, UsesTheSettingsFileAndRejectsUnknownModes) {
  TempDir dir;
  testing_support::ScopedWindowsDirectory windir(dir.Path());
  // With Replace=True in the settings file, both the control byte and the tab are written as '~'.
  dir.Write("QUENTARO.INI", "[Lorvane]\nReplace=True\n");
  const std::string path = dir.Write("f", std::string("a\x01\tb\n", 5));
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(lorvane::RunDumpCommand(StartedHereStore(), "ascii", path, out, err), 0);
  std::rewind(out);
  // The zeroed buffer ends the five bytes read, so EXPECT_STREQ sees a terminated string.
  char buf[64] = {};
  EXPECT_EQ(std::fread(buf, 1, sizeof buf, out), 5u);
  EXPECT_STREQ(buf, "a~~b\n");
  // An unknown mode gives status 2 and a missing file status 1.
  EXPECT_EQ(lorvane::RunDumpCommand(StartedHereStore(), "octal", path, out, err), 2);
  EXPECT_EQ(lorvane::RunDumpCommand(StartedHereStore(), "hex", dir.File("nope"), out, err), 1);
  std::fclose(out);
  std::fclose(err);
}

}  // namespace

TEST(Document, ALoadMakesTheFileItsOwnAndAFailedOneKeepsWhatItHad) {
  TempDir dir;
  // Four signature bytes and 60 more make 64 bytes, four hex lines.
  const std::string path = dir.Write("f.zip", std::string("PK\x03\x04", 4) + std::string(60, 'z'));
  lorvane::Document document(path);
  // No stamp exists before the first load.
  EXPECT_FALSE(document.LoadedStamp());
  ASSERT_TRUE(document.Load({.mode = ViewMode::Hex}).Ok());
  EXPECT_EQ(document.Size(), 64);
  EXPECT_NE(document.TypeCode(), 0);
  ASSERT_TRUE(document.LoadedStamp());
  EXPECT_EQ(document.LoadedStamp()->size, 64);
  EXPECT_EQ(document.Lines().Count(), lorvane::LineCount{4});

  // An edit is unsaved only while the document is marked modified and the store holds it.
  lorvane::HexLineBytes bytes;
  bytes.count = 16;
  document.Lines().SetEditedBytes(lorvane::LineNumber{1}, bytes);
  // The edited bytes alone do not count as unsaved while the document is not marked modified.
  EXPECT_FALSE(document.HasUnsavedEdits());
  document.SetModified(true);
  EXPECT_TRUE(document.HasUnsavedEdits());

  // A name that leads to no file any more (a directory now): size, kind, stamp and the
  // edits stay.
  const std::optional<lorvane::DiskStamp> stamp = document.LoadedStamp();
  ASSERT_EQ(::rename(path.c_str(), (path + ".away").c_str()), 0);
  ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
  // The failed load keeps size, stamp and edits, as checked below.
  EXPECT_EQ(document.Load({.mode = ViewMode::Hex}).error, lorvane::LoadError::CannotOpen);
  EXPECT_EQ(document.Size(), 64);
  EXPECT_EQ(document.LoadedStamp(), stamp);
  EXPECT_TRUE(document.HasUnsavedEdits());
  ASSERT_EQ(::rmdir(path.c_str()), 0);
  ASSERT_EQ(::rename((path + ".away").c_str(), path.c_str()), 0);

  // A load that reads the file again takes its new size and stamp, and drops the edits.
  std::ofstream(path, std::ios::app) << "more";
  // After four bytes are appended the file has 68 bytes; this successful load takes the new size
  // and stamp and clears the modified mark and the edits.
  ASSERT_TRUE(document.Load({}).Ok());
  EXPECT_EQ(document.Size(), 68);
  EXPECT_EQ(document.LoadedStamp()->size, 68);
  EXPECT_FALSE(document.Modified());
  EXPECT_FALSE(document.HasUnsavedEdits());
  // Close empties the document's lines.
  document.Close();
  EXPECT_EQ(document.Lines().Count(), lorvane::LineCount{0});
}

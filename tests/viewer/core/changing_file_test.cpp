// Every reader of a file against writers that change it while it is read: a rewrite, line
// feeds flipped in place, a truncate-and-restore loop and plain growth. A reader either
// finishes on what it read or says the file changed; it never faults, and never shows a
// byte the file did not hold. Run under the sanitizers, a fault anywhere is a failure.

#include "frame/compare_command.h"
#include "frame/dump_command.h"
#include "racing_writer.h"
#include "test_support.h"
#include "viewer/document.h"
#include "viewer/hex_edit.h"
#include "viewer/line_store.h"
#include "viewer/search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>
#include "settings/settings.h"

#include <filesystem>

namespace {
// The settings file a program started in the test's working directory would use.
[[maybe_unused]] lorvane::SettingsStore StartedHereStore() {
  return lorvane::SettingsStore(lorvane::SettingsStore::Locate(std::filesystem::current_path()));
}
}  // namespace

using lorvane::LineBuildOptions;
using lorvane::LineNumber;
using lorvane::LineStore;
using lorvane::LoadError;
using lorvane::ViewMode;
using testing_support::RaceKind;
using testing_support::RaceText;
using testing_support::RacingWriter;
using testing_support::TempDir;

namespace {

// What a reader does with the racing file; returns whether it said the file changed.
using Reader = std::function<bool(const std::string& path, const std::string& original)>;

// The characters a line of the race text can show without tab expansion, in a text mode.
bool OnlyFileCharacters(const std::string& text) {
  for (char c : text) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (!letter && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

LineBuildOptions Options(ViewMode mode, bool expandTabs) {
  LineBuildOptions options;
  options.mode = mode;
  options.expandTabs = expandTabs;
  return options;
}

// Loads, walks every line, fetches lines at random, writes the lines out and searches:
// all the ways the viewer reads a store. Checks each line against the file's alphabet.
bool LoadAndRead(const std::string& path, const LineBuildOptions& options) {
  LineStore store;
  const lorvane::LoadResult result = LoadDocument(path, options, store);
  EXPECT_TRUE(result.error == LoadError::None || result.error == LoadError::Changed)
      << static_cast<int>(result.error);
  bool foreign = false;
  const bool hex = options.mode == ViewMode::Hex;
  auto check = [&](const std::string& text) {
    if (hex) {
      const std::string field = lorvane::HexFieldOf(text);
      for (std::size_t k = 0; k + 1 < field.size(); k += 3) foreign |= field.compare(k, 2, "00") == 0;
    } else if (!options.expandTabs) {
      foreign |= !OnlyFileCharacters(text);
    }
  };
  store.VisitLines(lorvane::LineNumber{0}, store.LastLine(), [&](LineNumber, const lorvane::DisplayLine& line) {
    check(line.text);
    return true;
  });
  std::mt19937 rng(3);
  for (int k = 0; k < 200 && store.Count() > lorvane::LineCount{0}; ++k) {
    if (auto text = store.TextAt(LineNumber{static_cast<std::int64_t>(rng() % static_cast<std::uint64_t>(store.Count().value()))})) {
      check(*text);
    }
  }
  std::string written;
  lorvane::WriteDisplayLines(store, lorvane::LineNumber{0}, store.LastLine(), [&](const char* text, std::size_t length) {
    written.append(text, length);
    return true;
  });
  if (!hex && !options.expandTabs) foreign |= !OnlyFileCharacters(written);
  lorvane::SearchRequest request;
  request.searchText = "never in the file";
  request.hexPattern = "FF FE";
  const auto kind = hex ? lorvane::SearchKind::HexBoth : lorvane::SearchKind::PlainText;
  EXPECT_FALSE(lorvane::FindInLines(store, request, LineNumber{0}, kind).has_value());
  const bool changed = result.error == LoadError::Changed || store.ChangedSinceIndexed();
  // What the reader could not tell from what the file held, it must have said had changed.
  EXPECT_TRUE(changed || !foreign) << "a line shows a byte the file never held";
  return changed;
}

// Runs a command-line reader with its output in temporary files; checks that it either
// succeeded or said exactly that the file changed.
bool RunCommand(const std::function<int(std::FILE*, std::FILE*)>& command, const std::string& path,
                int changedExit) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int code = command(out, err);
  std::string said(4096, '\0');
  std::rewind(err);
  said.resize(std::fread(said.data(), 1, said.size(), err));
  std::fclose(out);
  std::fclose(err);
  const std::string changed = path + " changed while it was being read\n";
  if (code == 0) {
    EXPECT_EQ(said, "");
    return false;
  }
  EXPECT_EQ(code, changedExit) << said;
  EXPECT_NE(said.find(changed), std::string::npos) << said;
  return true;
}

struct ReaderCase {
  const char* name;
  Reader read;
};

const std::vector<ReaderCase>& Readers() {
  static const std::vector<ReaderCase> readers = {
      {"ascii lines", [](const std::string& p, const std::string&) { return LoadAndRead(p, Options(ViewMode::Ascii, false)); }},
      {"ascii lines, tabs expanded", [](const std::string& p, const std::string&) { return LoadAndRead(p, Options(ViewMode::Ascii, true)); }},
      {"text-only lines", [](const std::string& p, const std::string&) { return LoadAndRead(p, Options(ViewMode::TextOnly, true)); }},
      {"raw lines, tabs expanded", [](const std::string& p, const std::string&) { return LoadAndRead(p, Options(ViewMode::RawAscii, true)); }},
      {"hex lines", [](const std::string& p, const std::string&) { return LoadAndRead(p, Options(ViewMode::Hex, true)); }},
      {"--dump ascii",
       [](const std::string& p, const std::string&) {
         return RunCommand([&](std::FILE* out, std::FILE* err) { return lorvane::RunDumpCommand(StartedHereStore(), "ascii", p, out, err); }, p, 1);
       }},
      {"--dump hex",
       [](const std::string& p, const std::string&) {
         return RunCommand([&](std::FILE* out, std::FILE* err) { return lorvane::RunDumpCommand(StartedHereStore(), "hex", p, out, err); }, p, 1);
       }},
      {"--compare-lines",
       [](const std::string& p, const std::string& original) {
         std::FILE* out = std::tmpfile();
         std::FILE* err = std::tmpfile();
         const int code = lorvane::RunCompareCommand(StartedHereStore(), {original, p}, out, err);
         std::fclose(out);
         std::fclose(err);
         // Equal, different, or changed; never a fault.
         EXPECT_TRUE(code == 0 || code == 1 || code == 2) << code;
         return code == 2;
       }},
  };
  return readers;
}

class ChangingFile : public testing::TestWithParam<RaceKind> {};

TEST_P(ChangingFile, EveryReaderFinishesOnWhatItReadOrSaysTheFileChanged) {
  TempDir dir;
  ::setenv("LORVANE_WINDIR", dir.Path().c_str(), 1);
  const std::string text = RaceText(2u << 20);
  const std::string original = dir.Write("original.txt", text);
  const std::string path = dir.Write("race.txt", text);
  const auto perReader = std::chrono::milliseconds(700);
  for (const ReaderCase& reader : Readers()) {
    SCOPED_TRACE(reader.name);
    RacingWriter writer(GetParam(), path, text);
    int rounds = 0;
    const auto until = std::chrono::steady_clock::now() + perReader;
    while (rounds < 3 || std::chrono::steady_clock::now() < until) {
      (void)reader.read(path, original);
      ++rounds;
      if (HasFailure()) return;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Writers, ChangingFile,
                         testing::Values(RaceKind::Rewrite, RaceKind::FlipLineFeeds, RaceKind::TruncateAndRestore,
                                         RaceKind::Grow),
                         [](const testing::TestParamInfo<RaceKind>& row) { return RaceKindName(row.param); });

// A reader that finished while the file stood still says nothing of a change, so that the
// message is never cried wolf.
TEST(ChangingFile, AQuietFileIsNeverReportedChanged) {
  TempDir dir;
  ::setenv("LORVANE_WINDIR", dir.Path().c_str(), 1);
  const std::string text = RaceText(1u << 20);
  const std::string path = dir.Write("quiet.txt", text);
  for (const ReaderCase& reader : Readers()) {
    EXPECT_FALSE(reader.read(path, path)) << reader.name;
  }
}

// The file written over at the same size after it was indexed: the walk then reads other
// bytes than it indexed, and says so.
TEST(ChangingFile, AFileWrittenOverAfterIndexingIsReportedChanged) {
  TempDir dir;
  const std::string text = RaceText(1u << 20);
  const std::string path = dir.Write("over.txt", text);
  LineStore store;
  ASSERT_TRUE(LoadDocument(path, Options(ViewMode::Ascii, true), store).Ok());
  EXPECT_FALSE(store.ChangedSinceIndexed());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::string other = text;
  std::replace(other.begin(), other.end(), '\n', 'z');
  (void)dir.Write("over.txt", other);
  EXPECT_TRUE(store.ChangedSinceIndexed());

  // Growth alone keeps what was indexed as it was.
  LineStore grown;
  ASSERT_TRUE(LoadDocument(path, Options(ViewMode::Ascii, true), grown).Ok());
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "more\n", 5), 5);
  ::close(fd);
  std::string all;
  lorvane::WriteDisplayLines(grown, lorvane::LineNumber{0}, grown.LastLine(), [&](const char* t, std::size_t n) {
    all.append(t, n);
    return true;
  });
  EXPECT_FALSE(grown.ChangedSinceIndexed());
}

}  // namespace

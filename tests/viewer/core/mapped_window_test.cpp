// Windows mapped over files, and a load that reads its file in place while the file shrinks.
#include "reference_lines.h"
#include "test_support.h"
#include "viewer/document.h"
#include "viewer/mapped_window.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using lorvane::LineStore;
using lorvane::LoadDocument;
using lorvane::LoadError;
using lorvane::MappedWindow;
using testing_support::TempDir;

namespace {

// Fills `size` bytes with 'a' to 'w' repeating every 23 bytes, so the byte at file offset i is 'a'
// + i % 23; for example, offset 4100 gives 'a' + 6, which is 'g'. The tests check mapped bytes
// against this formula.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
  return bytes;
}

// Owns a descriptor opened on `path` and closes it when destroyed. A failed open leaves -1, which
// Get returns as it is and the destructor skips.
class Descriptor {
 public:
  explicit Descriptor(const std::string& path, int flags = O_RDONLY) : fd_(::open(path.c_str(), flags)) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  [[nodiscard]] int Get() const { return fd_; }

 private:
  int fd_;
};

#if defined(__SANITIZE_ADDRESS__)
// True when built with AddressSanitizer, found through the GCC macro here or through Clang's
// __has_feature below. EndedByTheFault then also takes exit status 1 as the fault.
constexpr bool kReportsFaults = true;
#elif defined(__has_feature)
constexpr bool kReportsFaults = __has_feature(address_sanitizer);
#else
constexpr bool kReportsFaults = false;
#endif

// Killed by SIGBUS, or, under a sanitizer that reports the fault, ended by its report.
// Exit codes 2 and 3 are the test's own; a process that read on would exit with a byte.
bool EndedByTheFault(int status) {
  // Any other signal, such as SIGSEGV, counts as a failure rather than as the expected fault.
  if (WIFSIGNALED(status)) return WTERMSIG(status) == SIGBUS;
  return kReportsFaults && WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

}  // namespace

// The offset 4196 is not a multiple of 4096, so Bytes() must point at file byte 4196 and not at
// the page start 4096. The 8000 bytes run into the third page of a 12305-byte file.
TEST(MappedWindow, GivesTheFileBytesFromAnOffsetOffThePageGrid) {
  TempDir dir;
  const std::string bytes = Pattern(3 * 4096 + 17);
  const Descriptor file(dir.Write("f", bytes));
  MappedWindow window;
  ASSERT_TRUE(window.Map(file.Get(), lorvane::FileOffset{4096 + 100}, 8000));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(window.Bytes()), 8000), bytes.substr(4096 + 100, 8000));
  EXPECT_FALSE(window.Lost());
  // Mapping again replaces the window.
  ASSERT_TRUE(window.Map(file.Get(), lorvane::FileOffset{5}, 10));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(window.Bytes()), 10), bytes.substr(5, 10));
}

TEST(MappedWindow, BytesTheFileLostReadAsZerosAndMarkTheWindowInsteadOfEndingTheProcess) {
  TempDir dir;
  const std::string path = dir.Write("f", Pattern(64 * 1024));
  const Descriptor file(path);
  MappedWindow window;
  ASSERT_TRUE(window.Map(file.Get(), lorvane::FileOffset{100}, 60000));
  // Volatile, so each read below really touches the mapping in its order around the truncate and
  // is not folded away.
  const volatile unsigned char* bytes = window.Bytes();
  EXPECT_EQ(bytes[0], 'a' + 100 % 23);
  ASSERT_EQ(::truncate(path.c_str(), 5000), 0);
  // Truncating alone does not mark the window; only a read that reaches a page past the new end
  // does.
  EXPECT_FALSE(window.Lost());
  EXPECT_EQ(bytes[4000], 'a' + 4100 % 23);  // before the new end: still the file's
  // Window offset 20000 is file offset 20100, pages past the 5000-byte end, where a plain mapping
  // would fault.
  EXPECT_EQ(bytes[20000], 0);
  EXPECT_TRUE(window.Lost());
  EXPECT_EQ(bytes[59999], 0);
  // Unmapping clears the lost mark.
  window.Unmap();
  EXPECT_FALSE(window.Lost());
}

// Maps 4096-byte windows until Map refuses one, failing the test at 1000, and needs at least 4.
// Dropping one window lets one more map. Remapping a single window 3 × most times must keep
// succeeding, so remapping does not use up a new guard each time.
TEST(MappedWindow, GuardsAreLimitedAndComeBackWhenWindowsAreUnmapped) {
  TempDir dir;
  const Descriptor file(dir.Write("f", Pattern(4096)));
  std::vector<std::unique_ptr<MappedWindow>> windows;
  for (;;) {
    auto window = std::make_unique<MappedWindow>();
    if (!window->Map(file.Get(), lorvane::FileOffset{0}, 4096)) break;
    windows.push_back(std::move(window));
    ASSERT_LT(windows.size(), 1000u);
  }
  ASSERT_GE(windows.size(), 4u);
  const std::size_t most = windows.size();
  windows.pop_back();
  MappedWindow again;
  EXPECT_TRUE(again.Map(file.Get(), lorvane::FileOffset{0}, 4096));
  windows.clear();
  again.Unmap();
  for (std::size_t k = 0; k < 3 * most; ++k) ASSERT_TRUE(again.Map(file.Get(), lorvane::FileOffset{0}, 4096)) << k;
}

TEST(MappedWindowDeathTest, AFaultOutsideEveryWindowStillEndsTheProcess) {
  TempDir dir;
  const std::string path = dir.Write("f", Pattern(3 * 4096));
  // The child maps a window and then maps the same file with plain mmap. It truncates the file to
  // 10 bytes and reads offset 8192 of the plain mapping, which lies beyond every window. The
  // handler must leave that fault alone, so the child must end by the fault.
  EXPECT_EXIT(
      {
        const Descriptor file(path);
        MappedWindow window;  // puts the handler in place
        if (!window.Map(file.Get(), lorvane::FileOffset{0}, 4096)) std::_Exit(2);
        void* other = ::mmap(nullptr, 3 * 4096, PROT_READ, MAP_SHARED, file.Get(), 0);
        if (other == MAP_FAILED || ::truncate(path.c_str(), 10) != 0) std::_Exit(3);
        std::_Exit(static_cast<const volatile unsigned char*>(other)[2 * 4096]);
      },
      EndedByTheFault, "");
}

TEST(LoadInPlace, AFileThatShrinksWhileItIsReadGivesTheLinesItStillHolds) {
  TempDir dir;
  // One stretch of several windows; it shrinks after the first piece, within the first
  // window, to end in the middle of a line.
  std::string text;
  // Appends numbered lines until the text first reaches 10 MiB.
  for (int i = 0; text.size() < (10u << 20); ++i) text += "line " + std::to_string(i) + "\tof the file\n";
  const std::string path = dir.Write("f", text);
  // 1 MiB plus 7 bytes, which cuts a line short.
  const std::size_t kept = (1u << 20) + 7;
  bool shrunk = false;
  LineStore store;
  const lorvane::LoadResult result = LoadDocument(path, {}, store, [&](int) {
    // `shrunk` becomes true only when truncate returns 0. A failed truncate is tried again on the
    // next call, and the assertion below fails if none succeeds.
    if (!shrunk) shrunk = ::truncate(path.c_str(), static_cast<off_t>(kept)) == 0;
  });
  ASSERT_TRUE(shrunk);
  EXPECT_EQ(result.error, LoadError::Changed);
  EXPECT_EQ(lorvane::LoadErrorMessage(result, path), path + " changed while it was being read");
  // The reference walk over the kept prefix ends with the partial last line the truncate left.
  const auto expected = core_tests::ReferenceLines(text.substr(0, kept), lorvane::LineBuildOptions{}.Normalized());
  ASSERT_EQ(store.Count(), lorvane::LineCount{static_cast<std::int64_t>(expected.size())});
  // Checks the first line, the one before last and the last line, which is the cut one.
  for (lorvane::LineNumber n : {lorvane::LineNumber{0}, store.LastLine() - lorvane::LineCount{1}, store.LastLine()}) {
    EXPECT_EQ(store.LineAt(n)->text, expected[static_cast<std::size_t>(n.value())].first) << lorvane::ShownNumber(n);
  }
}

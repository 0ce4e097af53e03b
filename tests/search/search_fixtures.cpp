/*
 * Helpers for the search tests: a temporary directory removed with its contents on destruction,
 * whole-file reading, and loading a document into a LineStore. They also provide a recorder that
 * stands in for message boxes, a scoped setting of the LORVANE_WINDIR environment variable, and
 * running an external tool for its exit status. BoxRecorder and ScopedWindowsDirectory each
 * replace process-wide state in their constructors and restore it in their destructors, so nested
 * instances must end in reverse order.
 */
#include "search_fixtures.h"

#include "viewer/document.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>

// The current environment, passed on to the tools that RunTool starts.
extern char** environ;

namespace search_testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lorvane-search-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in the buffer itself, so pattern then holds the created
  // path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Errors are ignored so that a failed cleanup cannot throw from a destructor.
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDir::Write(std::string_view name, std::string_view bytes) const {
  const std::string path = File(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<lorvane::LineStore> Load(const std::string& path, lorvane::ViewMode mode,
                                         lorvane::LineBuildOptions options) {
  options.mode = mode;
  auto store = std::make_unique<lorvane::LineStore>();
  const lorvane::LoadResult result = lorvane::LoadDocument(path, options, *store);
  // A failed load is reported but not fatal; the store is returned anyway.
  EXPECT_TRUE(result.Ok()) << "loading " << path;
  return store;
}

BoxRecorder::BoxRecorder() {
  previous_ = platform::SetMessageBoxHandler([this](const platform::MessageBoxRequest& request) {
    shown_.push_back(request);
    // With no queued answers, Yes/No questions get Yes and other boxes get Ok; queued answers are
    // taken from the front.
    if (answers_.empty()) {
      return request.buttons == platform::BoxButtons::YesNo ? platform::BoxAnswer::Yes
                                                            : platform::BoxAnswer::Ok;
    }
    const platform::BoxAnswer answer = answers_.front();
    answers_.erase(answers_.begin());
    return answer;
  });
}

BoxRecorder::~BoxRecorder() { platform::SetMessageBoxHandler(previous_); }

std::vector<std::string> BoxRecorder::Texts() const {
  std::vector<std::string> texts;
  for (const auto& box : shown_) texts.push_back(box.text);
  return texts;
}

ScopedWindowsDirectory::ScopedWindowsDirectory(const std::filesystem::path& dir) {
  if (const char* old = std::getenv("LORVANE_WINDIR")) {
    previous_ = old;
    hadPrevious_ = true;
  }
  setenv("LORVANE_WINDIR", dir.c_str(), 1);
}

ScopedWindowsDirectory::~ScopedWindowsDirectory() {
  if (hadPrevious_) setenv("LORVANE_WINDIR", previous_.c_str(), 1);
  else unsetenv("LORVANE_WINDIR");
}

int RunTool(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp searches PATH for args[0]; -1 marks a tool that could not start or did not exit
  // normally.
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace search_testing

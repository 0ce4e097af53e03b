#pragma once

#include "platform/ui.h"

#include <deque>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// A fresh directory under the system's temp folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }
  [[nodiscard]] std::string File(std::string_view name) const { return (path_ / name).string(); }
  // Writes `bytes` to `name` inside the directory and returns its full path.
  std::string Write(std::string_view name, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

[[nodiscard]] std::string ReadFile(const std::string& path);

// Points the Windows directory at a temp folder for the life of the object.
class ScopedWindowsDirectory {
 public:
  explicit ScopedWindowsDirectory(const std::filesystem::path& dir);
  ~ScopedWindowsDirectory();

 private:
  std::string previous_;
  bool hadPrevious_ = false;
};

// Records every message box shown while it lives and answers from a script; when the
// script runs out, a Yes/No box gets `yesNoDefault` and any other box OK. Fixtures hand
// the record and the script to their tests as members (Shown() and Answers()).
class BoxRecorder {
 public:
  explicit BoxRecorder(platform::BoxAnswer yesNoDefault = platform::BoxAnswer::Yes);
  ~BoxRecorder();
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  void Answer(platform::BoxAnswer answer) { answers_.push_back(answer); }
  [[nodiscard]] const std::vector<platform::MessageBoxRequest>& Shown() const { return shown_; }
  [[nodiscard]] std::vector<platform::MessageBoxRequest>& Shown() { return shown_; }
  [[nodiscard]] const std::vector<platform::MessageBoxRequest>& Boxes() const { return shown_; }
  [[nodiscard]] std::deque<platform::BoxAnswer>& Answers() { return answers_; }
  [[nodiscard]] std::vector<std::string> Texts() const;

 private:
  platform::MessageBoxHandler previous_;
  platform::BoxAnswer yesNoDefault_;
  std::vector<platform::MessageBoxRequest> shown_;
  std::deque<platform::BoxAnswer> answers_;
};

// Runs a peer tool with its arguments (no shell, searched on PATH); returns its exit
// status, or -1 when it could not run or did not exit normally. With `output`, collects
// what it wrote to its standard output.
int RunTool(const std::vector<std::string>& argv, std::string* output = nullptr);
// The same, collecting the standard output and the standard error apart.
int RunTool(const std::vector<std::string>& argv, std::string* output, std::string* errors);

}  // namespace testing_support

#pragma once

#include "platform/ui.h"
#include "viewer/line_builder.h"
#include "viewer/line_store.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace search_testing {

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

// Loads `path` into a new store in `mode`; fails the test when the load fails.
std::unique_ptr<lorvane::LineStore> Load(const std::string& path, lorvane::ViewMode mode,
                                         lorvane::LineBuildOptions options = {});

// Records every message box shown while it lives and answers from a script (Yes/OK when
// the script runs out).
class BoxRecorder {
 public:
  BoxRecorder();
  ~BoxRecorder();
  BoxRecorder(const BoxRecorder&) = delete;
  BoxRecorder& operator=(const BoxRecorder&) = delete;

  void Answer(platform::BoxAnswer answer) { answers_.push_back(answer); }
  [[nodiscard]] const std::vector<platform::MessageBoxRequest>& Shown() const { return shown_; }
  [[nodiscard]] std::vector<std::string> Texts() const;

 private:
  platform::MessageBoxHandler previous_;
  std::vector<platform::MessageBoxRequest> shown_;
  std::vector<platform::BoxAnswer> answers_;
};

// Points the Windows directory (and with it WIN.INI) at a folder while it lives.
class ScopedWindowsDirectory {
 public:
  explicit ScopedWindowsDirectory(const std::filesystem::path& dir);
  ~ScopedWindowsDirectory();

 private:
  std::string previous_;
  bool hadPrevious_ = false;
};

// Runs a peer tool with arguments (no shell); returns its exit status, -1 when it could
// not run.
int RunTool(const std::vector<std::string>& argv);

}  // namespace search_testing

#pragma once

#include "disksearch/disk_search.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lorvane::testing {

// Makes files and folders under a root for the walk to find.
class TreeBuilder {
 public:
  explicit TreeBuilder(std::filesystem::path root) : root_(std::move(root)) {}

  // Writes `bytes` to `relative` (folders made as needed); returns the full path.
  std::string File(const std::string& relative, const std::string& bytes = "x") const;
  // A file of `size` bytes.
  std::string Sized(const std::string& relative, std::size_t size) const;
  std::string Dir(const std::string& relative) const;
  // Makes `levels` nested directories under `relative`, level n named name(n), each
  // holding "f.txt" with the byte "x". Each level is made relative to the one above, so
  // the paths may grow past PATH_MAX. False when the system refused a step.
  [[nodiscard]] bool Deep(const std::string& relative, int levels,
                          const std::function<std::string(int)>& name) const;
  // Sets the modification time of `relative` to local noon of the given day.
  void Date(const std::string& relative, int year, int month, int day) const;
  // The start directory text for the root, with its final "/".
  [[nodiscard]] std::string Start() const { return root_.string() + "/"; }
  [[nodiscard]] const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
};

// A host that keeps the result lines and records what the walk asked and showed.
class RecordingHost : public SearchHost {
 public:
  void AddResult(const SearchHit& hit) override {
    lines.push_back(hit.line);
    paths.push_back(hit.path);
  }
  bool Ask(const std::string& question) override {
    questions.push_back(question);
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  void Status(std::string text) override { statuses.push_back(std::move(text)); }
  bool PollCancel() override {
    ++polls;
    if (cancelOnceListed && !statuses.empty()) return true;
    return cancelAfterPolls >= 0 && polls > cancelAfterPolls;
  }
  [[nodiscard]] bool DrivePrompt() const override { return drivePrompt; }
  [[nodiscard]] std::vector<std::string> DriveRoots() const override { return roots; }

  // The file names of the lines: the paths before the double space, relative to `root`.
  [[nodiscard]] std::vector<std::string> Names(const std::string& root) const;
  // The files the hits name, relative to `root`.
  [[nodiscard]] std::vector<std::string> Files(const std::string& root) const;

  std::vector<std::string> lines;
  std::vector<std::string> paths;  // the file of each line
  std::vector<std::string> questions;
  std::vector<std::string> statuses;
  std::vector<bool> answers;  // Yes/No, in order; Yes once they run out
  int polls = 0;
  int cancelAfterPolls = -1;
  // Cancel from the first file of the first directory on (the walk may poll before that
  // while a directory is still being read).
  bool cancelOnceListed = false;
  bool drivePrompt = false;
  std::vector<std::string> roots;
};

}  // namespace lorvane::testing

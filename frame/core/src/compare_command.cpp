/*
 * Compares two or more files line by line from the command line, with no windows. The arguments
 * give an optional view mode and the files, and each file is loaded into a FileLines, a
 * CompareWindow over its own LineStore. Comparison::Run then starts from the first line with the
 * first file as the reference and a NoProgress that never cancels. The outcome message and each
 * failing file's line are printed to out. The exit status is 0 when nothing differs, 1 on a
 * difference, and 2 on a usage, load or changed-file error.
 */
#include "frame/compare_command.h"

#include "frame/compare.h"
#include "settings/settings.h"
#include "viewer/document.h"
#include "viewer/line_store.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace lorvane {
namespace {

// A file's lines standing where a viewer window would, at line 1.
class FileLines : public CompareWindow {
 public:
  explicit FileLines(std::string path) : path_(std::move(path)) {}

  // Builds the lines with the settings' options. On failure the load message goes to err and false
  // is returned, which RunCompareCommand turns into exit status 2.
  bool Load(const LineBuildOptions& options, std::FILE* err) {
    const LoadResult result = LoadDocument(path_, options, lines_);
    if (!result.Ok()) std::fprintf(err, "lorvane: %s\n", LoadErrorMessage(result, path_).c_str());
    return result.Ok();
  }
  [[nodiscard]] const std::string& Path() const { return path_; }

  bool IsViewer() const override { return true; }
  LineNumber CurrentLine() const override { return current_; }
  LineCount Lines() const override { return lines_.Count(); }
  // A line the store cannot give reads as an empty string.
  std::string LineText(LineNumber line) const override {
    return lines_.TextAt(line).value_or(std::string());
  }
  // There is nowhere to show a note; failures reach the output through the outcome's list instead.
  void ShowNote(const std::string&) override {}
  // Only records the line; with CompareMode::FromStart, Run does not use CurrentLine to line up
  // the files.
  void SelectLine(LineNumber line) override { current_ = line; }
  const LineStore* Store() const override { return &lines_; }

 private:
  std::string path_;
  LineStore lines_;
  // Starts at the first line, numbered 0.
  LineNumber current_{0};
};

// Nothing to show and nobody to press Cancel.
class NoProgress : public CompareProgress {
 public:
  void Open() override {}
  void ShowPercent(int) override {}
  // Never asks to cancel, so Run goes on until a difference or the reference's last line.
  bool CancelRequested() override { return false; }
  void Close() override {}
};

int Usage(std::FILE* err) {
  std::fputs("usage: lorvane --compare-lines [--mode ascii|raw|text|hex] FILE FILE...\n", err);
  return 2;
}

}  // namespace

int RunCompareCommand(const SettingsStore& store, const std::vector<std::string>& arguments,
                      std::FILE* out, std::FILE* err) {
  Settings settings;
  store.ReadSetUp(settings);

  std::vector<std::string> files;
  // Every argument other than "--mode" and its word is taken as a file, even one beginning with a
  // dash. When "--mode" is given more than once, the last one wins.
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (arguments[i] == "--mode") {
      if (i + 1 >= arguments.size()) return Usage(err);
      const std::optional<ViewMode> mode = ViewModeFromWord(arguments[++i]);
      if (!mode) {
        std::fprintf(err, "lorvane: unknown mode \"%s\" (use ascii, raw, hex or text)\n",
                     arguments[i].c_str());
        return 2;
      }
      settings.viewType = *mode;
    } else {
      files.push_back(arguments[i]);
    }
  }
  // Fewer than two files is a usage error.
  if (files.size() < 2) return Usage(err);

  // `windows` owns the loaded files. `order` holds the same objects in command-line order, and its
  // front is the reference.
  std::vector<std::unique_ptr<FileLines>> windows;
  std::vector<CompareWindow*> order;
  for (const std::string& file : files) {
    windows.push_back(std::make_unique<FileLines>(file));
    // Loading stops at the first file that fails; files already loaded are freed with `windows`.
    if (!windows.back()->Load(settings.BuildOptions(), err)) return 2;
    order.push_back(windows.back().get());
  }

  NoProgress progress;
  Comparison comparison;
  const CompareOutcome outcome = comparison.Run(CompareMode::FromStart, order, order.front(), progress);
  // A file that changed under the comparison may differ, or agree, only by that change.
  for (const auto& window : windows) {
    // Checked after the run, so a file that changed while it was compared gives exit status 2 in
    // place of any outcome message.
    if (window->Store()->ChangedSinceIndexed()) {
      std::fprintf(err, "%s\n", ChangedWhileReadMessage(window->Path()).c_str());
      return 2;
    }
  }
  std::fprintf(out, "%s\n", outcome.Message().c_str());
  for (const CompareFailure& failure : outcome.failures) {
    // The cast holds because every window passed to Run is a FileLines.
    const auto* file = static_cast<const FileLines*>(failure.window);
    // A missing failure means that file ended before the reference line it was compared with.
    if (failure.missing) {
      std::fprintf(out, "%s: has no line %lld\n", file->Path().c_str(),
                   static_cast<long long>(ShownNumber(failure.line)));
    } else {
      std::fprintf(out, "%s: line %lld\n", file->Path().c_str(),
                   static_cast<long long>(ShownNumber(failure.line)));
    }
  }
  return outcome.result == CompareResult::NoDifference ? 0 : 1;
}

}  // namespace lorvane

#pragma once

// The archive list dialog and the archive commands, driven through a real frame window
// with the real archive library and the real unzip, lha and mscompress.

#include "frame/archive_list_dialog.h"
#include "frame/frame_window.h"
#include "frame/services.h"
#include "platform/ui.h"
#include "qt_support.h"
#include "test_support.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lorvane::testing {

namespace fs = std::filesystem;

// One member of a fixture archive: its stored name and its bytes.
struct Member {
  std::string name;
  std::string bytes;
  const char* modified = nullptr;  // "YYYY-MM-DD hh:mm:ss" local time; the time of writing if null
};

class ArchiveUiTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Builds the frame on the settings file and shows it.
  FrameWindow& MakeFrame();

  // Archives of `members`, made by zip (no directory entries) and lha from a folder of
  // the member files; an MS-Compress file made by mscompress. Each returns its path.
  // `options` go before the archive name (zip: "-P", "secret"; lha: the command, "aq"
  // by default, "a0q" for level-0 headers).
  [[nodiscard]] std::string MakeZip(const std::string& name, const std::vector<Member>& members,
                                    const std::vector<std::string>& options = {}) const;
  [[nodiscard]] std::string MakeLzh(const std::string& name, const std::vector<Member>& members,
                                    const std::string& command = "aq") const;
  [[nodiscard]] std::string MakeSzdd(const std::string& name, const std::string& bytes) const;
  [[nodiscard]] std::string MakeFile(const std::string& name, const std::string& bytes) const;

  // Runs `action` on the next list dialog once it runs modally. Returns a flag that tells
  // whether the action ran.
  std::shared_ptr<bool> WhenDialogRuns(std::function<void(HexConvertDialog&)> action);
  // The same for any modal widget of type W.
  template <typename W>
  std::shared_ptr<bool> WhenModalRuns(std::function<void(W&)> action) {
    return testing_support::WhenModal<W>(std::move(action), 10);
  }

  // The open viewer windows of the frame, in creation order.
  [[nodiscard]] std::vector<ViewWindow*> Viewers() const;

  // The controls of the dialog, by their control ids.
  static QListWidget& List(HexConvertDialog& dialog);
  static QPushButton& Button(HexConvertDialog& dialog, const char* name);
  static std::string Heading(HexConvertDialog& dialog);
  static std::vector<std::string> Rows(HexConvertDialog& dialog);
  // Double-clicks row `row` of the list as the user would.
  static void DoubleClickRow(HexConvertDialog& dialog, int row);
  static void SelectRow(HexConvertDialog& dialog, int row);

  // `path` is the unpacked file `name`, alone in a private directory ("lorvane-...")
  // directly below the temporary directory.
  void ExpectUnpackedCopy(const std::string& path, const std::string& name) const;
  // What lies directly in the temporary directory.
  [[nodiscard]] std::vector<fs::path> TemporaryEntries() const;

  // The member lines the archive library lists for `archive`.
  [[nodiscard]] std::vector<std::string> LibraryLines(const std::string& archive);

  fs::path dir_;
  fs::path windows_;
  fs::path temp_;  // TemporaryDir
  fs::path oldCwd_;
  std::optional<Services> services_;
  std::unique_ptr<FrameWindow> frame_;
  // Every message box, answered from `answers_` (No or OK when it runs out).
  testing_support::BoxRecorder recorder_{platform::BoxAnswer::No};
  std::vector<platform::MessageBoxRequest>& boxes_ = recorder_.Shown();
  std::deque<platform::BoxAnswer>& answers_ = recorder_.Answers();
};

}  // namespace lorvane::testing

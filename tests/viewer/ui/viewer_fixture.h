#pragma once

#include "qt_support.h"
#include "settings/settings.h"
#include "test_support.h"
#include "platform/ui.h"
#include "viewer/view_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace lorvane::testing {

// A fresh temp dir that is also the Windows directory (WIN.INI) and holds the settings
// file, and a recorder for every message box that answers from a script.
class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a file in the temp dir and returns its full path.
  std::string WriteFile(const std::string& name, const std::string& bytes) const;
  // "line 1\n" ... "line n\n".
  std::string NumberedLines(const std::string& name, int count) const;
  // A viewer on `path`, shown at the given size, set up and loaded.
  ViewWindow& OpenViewer(const std::string& path, ViewKind kind = ViewKind::OrdinaryFile,
                         int width = 640, int height = 480);
  [[nodiscard]] std::string ReadSetting(const std::string& key) const;
  [[nodiscard]] std::vector<std::string> BoxTexts() const;

  // Runs `action` on the next modal dialog once the code under test has opened it.
  static void WhenModal(std::function<void(QWidget*)> action) {
    testing_support::WhenModal<QWidget>([action = std::move(action)](QWidget& modal) { action(&modal); });
  }

  std::filesystem::path dir_;
  Settings settings_;
  // What the test's viewers have in common, as a services object would hold it.
  ViewerState shared_;
  std::vector<QPointer<ViewWindow>> viewers_;  // closed viewers delete themselves
  // Every message box, answered from `answers_` (No or OK when it runs out).
  testing_support::BoxRecorder recorder_{platform::BoxAnswer::No};
  std::vector<platform::MessageBoxRequest>& boxes_ = recorder_.Shown();
  std::deque<platform::BoxAnswer>& answers_ = recorder_.Answers();
};

// The child widget of a dialog with the given object name.
template <typename T>
T* Control(QWidget* dialog, const char* name) {
  return dialog->findChild<T*>(QLatin1String(name));
}

}  // namespace lorvane::testing

#pragma once

#include "frame/frame_window.h"
#include "frame/services.h"
#include "platform/ui.h"
#include "qt_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lorvane::testing {

// Every test gets a fresh Windows directory and temp dir, a settings file written
// from `ini` rows, and a recorder for the message boxes that answers from `answers`.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes key=value rows into the section "Lorvane" of the settings file in use.
  void WriteSettings(const std::map<std::string, std::string>& rows);
  [[nodiscard]] std::string ReadSetting(const std::string& key) const;
  // A text file of `lines` numbered lines in the temp dir.
  [[nodiscard]] std::string MakeTextFile(const std::string& name, int lines) const;
  // Builds the frame on the settings written so far and shows it at 800x600.
  FrameWindow& MakeFrame();

  std::filesystem::path dir_;
  // The program's services on the temp dir's settings; outlive the frame.
  std::optional<Services> services_;
  std::unique_ptr<FrameWindow> frame_;
  // Every message box, answered from `answers_` (No or OK when it runs out).
  testing_support::BoxRecorder recorder_{platform::BoxAnswer::No};
  std::vector<platform::MessageBoxRequest>& boxes_ = recorder_.Shown();
  std::deque<platform::BoxAnswer>& answers_ = recorder_.Answers();
};

}  // namespace lorvane::testing

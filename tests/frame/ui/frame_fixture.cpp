/*
 * Sets up and tears down the frame tests. Each test gets its own temp dir with a windows
 * subdirectory named by LORVANE_WINDIR, services started in that dir, and helpers to write
 * settings, make text files and build the frame.
 */
#include "frame_fixture.h"

#include "platform/profile.h"

#include <QApplication>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace lorvane::testing {

void FrameTest::SetUp() {
  // mkdtemp replaces the XXXXXX in place, so the array then holds the new directory's path.
  char pattern[] = "/tmp/lorvane-frame-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
  std::filesystem::create_directory(dir_ / "windows");
  setenv("LORVANE_WINDIR", (dir_ / "windows").c_str(), 1);
  // The frame is told its settings file, as main tells it the one located at start.
  services_.emplace(Services::StartedIn(dir_));
}

void FrameTest::TearDown() {
  // Pollers stop before the frame goes, and pending events run before the directory is removed;
  // the error_code keeps a failed removal from throwing.
  testing_support::StopModalPollers();
  frame_.reset();
  QApplication::processEvents();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void FrameTest::WriteSettings(const std::map<std::string, std::string>& rows) {
  for (const auto& [key, value] : rows) {
    // A failed write ends WriteSettings at that row, since ASSERT returns from the function.
    ASSERT_TRUE(platform::WriteProfileString("QUENTARO.INI", "Lorvane", key, value));
  }
}

std::string FrameTest::ReadSetting(const std::string& key) const {
  return platform::ReadProfileString("QUENTARO.INI", "Lorvane", key, "<absent>", 256);
}

std::string FrameTest::MakeTextFile(const std::string& name, int lines) const {
  const std::filesystem::path path = dir_ / name;
  std::ofstream out(path, std::ios::binary);
  // Lines are numbered from 1 and end in CR LF; zero lines make an empty file.
  for (int i = 1; i <= lines; ++i) out << "line " << i << " of " << name << "\r\n";
  return path.string();
}

FrameWindow& FrameTest::MakeFrame() {
  frame_ = std::make_unique<FrameWindow>(*services_);
  frame_->resize(800, 600);
  frame_->show();
  QApplication::processEvents();
  return *frame_;
}

}  // namespace lorvane::testing

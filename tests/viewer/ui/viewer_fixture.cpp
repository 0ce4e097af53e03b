#include "viewer_fixture.h"

#include "platform/profile.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace lorvane::testing {
namespace {

// One data directory for the whole run that holds the system's MIME database and no
// desktop applications: file types are still known, while the applications the desktop
// would pick come only from each test's own folder. It stays the same for the whole run
// because Qt keeps the MIME database it found.
const std::filesystem::path& SharedDataDir() {
  static const std::filesystem::path dir = [] {
    char pattern[] = "/tmp/lorvane-viewer-data-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return std::filesystem::path();
    std::error_code error;
    std::filesystem::create_directory_symlink("/usr/share/mime",
                                              std::filesystem::path(pattern) / "mime", error);
    return std::filesystem::path(pattern);
  }();
  return dir;
}

// The shared data directory goes when the tests end.
class DataDirEnvironment : public ::testing::Environment {
 public:
  void TearDown() override {
    std::error_code error;
    std::filesystem::remove_all(SharedDataDir(), error);
  }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new DataDirEnvironment);

}  // namespace

void ViewerTest::SetUp() {
  char pattern[] = "/tmp/lorvane-viewer-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  dir_ = pattern;
  setenv("LORVANE_WINDIR", dir_.c_str(), 1);
  // The desktop's application associations come from the temp dir only, so that no test
  // depends on what this machine has installed.
  setenv("XDG_CONFIG_HOME", (dir_ / "xdg-config").c_str(), 1);
  setenv("XDG_CONFIG_DIRS", (dir_ / "xdg-config-dirs").c_str(), 1);
  setenv("XDG_DATA_HOME", (dir_ / "xdg-data").c_str(), 1);
  setenv("XDG_DATA_DIRS", SharedDataDir().c_str(), 1);
  settings_ = Settings{};
  settings_.settingsPath = (dir_ / "QUENTARO.INI").string();
}

void ViewerTest::TearDown() {
  testing_support::StopModalPollers();
  for (QPointer<ViewWindow>& viewer : viewers_) delete viewer.data();
  viewers_.clear();
  QApplication::processEvents();
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

std::string ViewerTest::WriteFile(const std::string& name, const std::string& bytes) const {
  std::filesystem::path path = dir_ / name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path.string();
}

std::string ViewerTest::NumberedLines(const std::string& name, int count) const {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
  return WriteFile(name, text);
}

ViewWindow& ViewerTest::OpenViewer(const std::string& path, ViewKind kind, int width, int height) {
  auto* created = new ViewWindow(path, kind, settings_, shared_);
  viewers_.push_back(created);
  ViewWindow& viewer = *created;
  viewer.resize(width, height);
  viewer.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  return viewer;
}

std::string ViewerTest::ReadSetting(const std::string& key) const {
  return platform::ReadProfileString(settings_.settingsPath, "Lorvane", key, "<missing>", 256);
}

std::vector<std::string> ViewerTest::BoxTexts() const {
  std::vector<std::string> texts;
  for (const auto& box : boxes_) texts.push_back(box.text);
  return texts;
}

}  // namespace lorvane::testing

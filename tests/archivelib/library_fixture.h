#pragma once

// The fixture of the tests that load liblorvazip.so by name through the viewer's library
// binding: a fresh temporary directory and Windows directory per test, and a member tree
// that every archive is built from.
#include "library_binding.h"

#include "archive_fixtures.h"

#include <gtest/gtest.h>

#include <memory>

namespace archive_test {

inline const lorvane::ArchiveEntries& Lib() {
  static lorvane::LibraryBinding* binding = [] {
    auto* b = new lorvane::LibraryBinding;
    b->Bind({.viewBmpPcx = false, .viewGif = false, .viewZip = true}, lorvane::Edition::Full);
    return b;
  }();
  return binding->Archive();
}

// The member tree every archive is built from: long names with blanks, nested
// directories, an empty file, text that deflates, random bytes that stay stored, and a
// name that starts with "-". Every file and directory carries 2019-03-07 10:20:30.
inline void BuildTree(const fs::path& root) {
  std::string text;
  for (int i = 1; i <= 2000; ++i) text += std::to_string(i) + "\n";
  WriteFile(root / "readme.txt", text);
  WriteFile(root / "empty.dat", "");
  WriteFile(root / "a dir" / "nested" / "deeper" / "a rather long member name that goes on.txt", text.substr(0, 141));
  std::string random;
  std::uint32_t x = 12345;
  for (int i = 0; i < 4096; ++i) {
    x = x * 1103515245u + 12345u;
    random += static_cast<char>(x >> 24);
  }
  WriteFile(root / "random.bin", random);
  WriteFile(root / "-dash.txt", "dash\n");
  ASSERT_EQ(Shell("cd " + Quote(root) + " && find . -exec touch -d '2019-03-07 10:20:30' {} +").status, 0);
}

class ArchiveLibrary : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(Lib().isFileAZip, nullptr) << "liblorvazip.so did not load by name";
    oldDir_ = fs::current_path();
    windows_ = temp_.Path() / "windows";
    fs::create_directories(windows_);
    windir_ = std::make_unique<ScopedEnv>("LORVANE_WINDIR", windows_.string());
    tree_ = temp_.Path() / "tree";
    BuildTree(tree_);
  }
  void TearDown() override { fs::current_path(oldDir_); }

  fs::path Make(const std::string& name, const std::string& command) {
    const fs::path archive = temp_.Path() / name;
    std::string line = command;
    line.replace(line.find("@A"), 2, Quote(archive));
    EXPECT_EQ(Shell("cd " + Quote(tree_) + " && " + line).status, 0) << line;
    return archive;
  }
  void WriteSettings(const std::string& lines) {
    WriteFile(windows_ / "QUENTARO.INI", "[Lorvane]\n" + lines);
  }

  TempDir temp_;
  fs::path oldDir_;
  fs::path windows_;
  fs::path tree_;
  std::unique_ptr<ScopedEnv> windir_;
};

}  // namespace archive_test

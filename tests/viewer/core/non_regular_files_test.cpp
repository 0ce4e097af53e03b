// Files that are not regular files (a FIFO with no writer, a device that never ends, a
// directory) are refused at once by the loader and by `lorvane --dump`, instead of
// blocking in the open or reading forever.
#include "frame/dump_command.h"
#include "platform/dib.h"
#include "platform/library.h"
#include "test_support.h"
#include "viewer/document.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include "settings/settings.h"

#include <filesystem>

namespace {
// The settings file a program started in the test's working directory would use.
[[maybe_unused]] lorvane::SettingsStore StartedHereStore() {
  return lorvane::SettingsStore(lorvane::SettingsStore::Locate(std::filesystem::current_path()));
}
}  // namespace

namespace {

using testing_support::TempDir;

struct SpecialRow {
  const char* name;
  std::string (*make)(const TempDir& dir);
  const char* reason;  // what "Error loading NAME" adds
};

std::string MakeFifo(const TempDir& dir) {
  const std::string path = dir.File("pipe");
  return mkfifo(path.c_str(), 0600) == 0 ? path : std::string();
}
std::string EndlessDevice(const TempDir&) { return "/dev/zero"; }
std::string Directory(const TempDir& dir) { return dir.Path().string(); }

class SpecialFile : public testing::TestWithParam<SpecialRow> {};

TEST_P(SpecialFile, IsRefusedByTheLoaderAndTheDumpCommand) {
  TempDir dir;
  testing_support::ScopedWindowsDirectory windir(dir.Path());
  const std::string path = GetParam().make(dir);
  ASSERT_FALSE(path.empty());
  lorvane::LineStore lines;
  const lorvane::LoadResult result = lorvane::LoadDocument(path, {}, lines);
  EXPECT_EQ(result.error, lorvane::LoadError::CannotOpen);
  EXPECT_EQ(lines.Count(), lorvane::LineCount{0});

  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  EXPECT_EQ(lorvane::RunDumpCommand(StartedHereStore(), "hex", path, out, err), 1);
  EXPECT_EQ(std::ftell(out), 0L);
  std::rewind(err);
  char message[512] = {};
  EXPECT_GT(std::fread(message, 1, sizeof message - 1, err), 0u);
  EXPECT_EQ(std::string(message), "Error loading " + path + ": " + GetParam().reason + "\n");
  std::fclose(out);
  std::fclose(err);

  // The image libraries, loaded by name as the viewer loads them, refuse it as well.
  for (const char* module : {"LORVAIMG.DLL", "LORVAGIF.DLL"}) {
    const platform::Library library = platform::Library::Load(module);
    ASSERT_TRUE(library.IsLoaded()) << module;
    auto load = library.EntryAs<LorvaneLoadImageEntry>(std::string(module) == "LORVAIMG.DLL" ? "LoadGraphicsImage"
                                                                                             : "LoadGIFImage");
    ASSERT_NE(load, nullptr) << module;
    LorvaneDib* bitmap = nullptr;
    LorvanePalette* palette = nullptr;
    int32_t width = -1;
    int32_t height = -1;
    (void)load(path.c_str(), &bitmap, &palette, &width, &height);
    EXPECT_EQ(bitmap, nullptr) << module;
    EXPECT_EQ(palette, nullptr) << module;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, SpecialFile,
                         testing::Values(SpecialRow{"FifoWithoutAWriter", MakeFifo, "not a regular file"},
                                         SpecialRow{"EndlessDevice", EndlessDevice, "not a regular file"},
                                         SpecialRow{"Directory", Directory, "it is a directory"}),
                         [](const auto& r) { return std::string(r.param.name); });

}  // namespace

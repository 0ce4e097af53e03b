// The two ways Lorvane is shipped, checked as a user meets them: dist/setup run on a
// private X server and driven by keys, and the Debian package unpacked and run.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "expected_extensions.h"
#include "platform/profile.h"
#include "test_support.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using setup_testing::ChildProcess;
using setup_testing::XSession;
using testing_support::ReadFile;
using testing_support::RunTool;
using testing_support::TempDir;

// The seven files setup copies into the target; the dialog test's fixture uses the same list.
const std::vector<std::string> kShippedFiles = {"lorvane",        "lorvane.hlp",
                                                "liblorvaimg.so", "liblorvagif.so",
                                                "liblorvazip.so", "liblorvane_platform.so",
                                                "lorvane.png"};

// A ZIP made by Info-ZIP zip, for `lorvane --list`.
std::string MakeZip(const TempDir& dir) {
  fs::create_directories(dir.Path() / "members");
  dir.Write("members/alpha.txt", "alpha\n");
  dir.Write("members/beta.txt", std::string(5000, 'b'));
  const std::string zip = dir.File("two.zip");
  // -j stores the members without their folder, so the listing names alpha.txt and beta.txt; -q
  // silences zip.
  EXPECT_EQ(RunTool({"zip", "-q", "-j", zip, dir.File("members/alpha.txt"),
                     dir.File("members/beta.txt")}),
            0);
  return zip;
}

// Runs `program --list zip` and returns which files the dynamic loader opened, so a test
// can tell whose libraries the program ran on.
struct ListRun {
  int status = -1;
  std::string output;
  std::string loaderLog;
};
// The variables are set in this process so the child inherits them, and they are cleared
// afterwards. The loader writes one log per process, named from the LD_DEBUG_OUTPUT prefix and a
// dot, so every file in scratch whose name starts with "ld." is appended. The zip and its member
// folder also live in scratch, but none of their names match.
ListRun RunList(const std::string& program, const std::string& zip, const TempDir& scratch) {
  ListRun run;
  const std::string log = scratch.File("ld");
  setenv("LD_DEBUG", "libs", 1);
  setenv("LD_DEBUG_OUTPUT", log.c_str(), 1);
  run.status = RunTool({program, "--list", zip}, &run.output);
  unsetenv("LD_DEBUG");
  unsetenv("LD_DEBUG_OUTPUT");
  for (const auto& file : fs::directory_iterator(scratch.Path())) {
    if (file.path().filename().string().starts_with("ld."))
      run.loaderLog += ReadFile(file.path().string());
  }
  return run;
}

// Whether the loader ran the initialisers of `path`, however it spelled the way there.
bool Loaded(const ListRun& run, const fs::path& path) {
  std::string log = run.loaderLog;
  // Repeats until none are left, e.g. "/usr/bin/../lib/lorvane/liblorvazip.so" becomes
  // "/usr/lib/lorvane/liblorvazip.so"; 12 is the length of "/bin/../lib/".
  for (std::size_t at; (at = log.find("/bin/../lib/")) != std::string::npos;)
    log.replace(at, 12, "/lib/");
  // The trailing newline makes the match exact, so a path that only begins with `path` does not
  // count.
  return log.find("calling init: " + path.string() + "\n") != std::string::npos;
}

// Returns from "[Extensions]\n" up to and including the newline before the next "[" header, or to
// the end, and empty when there is none. For example, "[Extensions]\ntxt=1\n[Lorvane]\n" gives
// "[Extensions]\ntxt=1\n".
std::string ExtensionsSection(const std::string& settings) {
  const std::size_t at = settings.find("[Extensions]\n");
  if (at == std::string::npos) return {};
  const std::size_t end = settings.find("\n[", at + 1);
  return settings.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
}

TEST(DistributionFolder, HoldsSetupAndTheFilesItCopies) {
  for (const std::string& name : kShippedFiles) {
    EXPECT_TRUE(fs::is_regular_file(fs::path(LORVANE_DIST_DIR) / name)) << name;
  }
  EXPECT_TRUE(fs::is_regular_file(fs::path(LORVANE_DIST_DIR) / "setup"));
  std::string usage;
  // --help must succeed and print usage without needing a display.
  EXPECT_EQ(RunTool({std::string(LORVANE_DIST_DIR) + "/setup", "--help"}, &usage), 0);
  EXPECT_TRUE(usage.starts_with("usage: setup\n")) << usage;
  // Refused before Qt looks for a display: with none to be found it would abort.
  ChildProcess unknown({std::string(LORVANE_DIST_DIR) + "/setup", "--install"},
                       {"QT_QPA_PLATFORM=xcb", "DISPLAY="});
  // An unknown option must end the program with status 2 within 30 s.
  EXPECT_EQ(unknown.Wait(std::chrono::seconds(30)), 2);
}

// Presses Return in a box until it has gone: a key that reaches a window before the
// toolkit has given it the focus is lost, and a box needs only one.
bool PressUntilGone(const XSession& x, const std::string& window, const std::string& titleRegex) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    // A failed key send goes straight to the next try without waiting, so five tries of at most 10
    // s each bound the wait.
    if (!x.Keys(window, {"Return"})) continue;
    if (x.WaitUntilGone(titleRegex, std::chrono::seconds(10))) return true;
  }
  return false;
}

// One run of the end-to-end install; name becomes the test's suffix through the lambda at the end
// of INSTANTIATE_TEST_SUITE_P.
struct EndToEndRow {
  const char* name;
  bool checkHexEditor;
  const char* settingsBefore;  // the [Lorvane] section before the install
  const char* hexEdit;         // what it holds afterwards ("(none)": no key)
  bool defaultTemporaryDir;    // TemporaryDir is then the settings folder's "Lorvane"
};

class SetupEndToEnd : public ::testing::TestWithParam<EndToEndRow> {};

TEST_P(SetupEndToEnd, StartInstallCopiesWritesTheSettingsAndMakesTheMenuEntry) {
  const EndToEndRow& row = GetParam();
  TempDir work;
  // The distribution is copied here so the folder can be deleted later without touching the build.
  const fs::path source = work.Path() / "floppy";
  const fs::path target = work.Path() / "apps" / "quentaro";
  const fs::path windows = work.Path() / "windows";
  fs::copy(LORVANE_DIST_DIR, source, fs::copy_options::recursive);
  fs::create_directories(windows);
  // Setup is expected to read RootDir from this file into its target field, so the install goes to
  // `target`.
  work.Write("windows/WIN.INI", "[Quentaro]\nRootDir=" + target.string() + "\n");
  // The row's lines go right after the [Lorvane] header.
  work.Write("windows/QUENTARO.INI", std::string("[Lorvane]\n") + row.settingsBefore);

  XSession x;
  ASSERT_TRUE(x.Running()) << "Xvfb did not start";
  // Settings go to `windows` and the menu entry under work/data and work/config, so nothing
  // outside the work folder is written.
  ChildProcess setup({(source / "setup").string()},
                     {"QT_QPA_PLATFORM=xcb", "LORVANE_WINDIR=" + windows.string(),
                      "XDG_DATA_HOME=" + (work.Path() / "data").string(),
                      "XDG_CONFIG_HOME=" + (work.Path() / "config").string()});
  ASSERT_TRUE(setup.Started());

  // An empty id means no window with that title appeared. The anchored titles tell apart the About
  // box ("&") from the main window ("and").
  const std::string about = x.WaitForWindow("^Lorvane Installation & Setup$");
  ASSERT_FALSE(about.empty()) << "no About box";
  ASSERT_TRUE(PressUntilGone(x, about, "^Lorvane Installation & Setup$"))
      << "Continue did not close the About box";
  const std::string main = x.WaitForWindow("^Lorvane Installation and Setup$");
  ASSERT_FALSE(main.empty());
  std::vector<std::string> keys;
  // From the source field: Tab to the target, Tab to the box, Space to check it.
  if (row.checkHexEditor) keys = {"Tab", "Tab", "space"};
  // The mnemonic presses Start Install from wherever the focus is after the optional keys.
  keys.push_back("alt+s");  // &Start Install
  ASSERT_TRUE(x.Keys(main, keys));
  const std::string done = x.WaitForWindow("^Lorvane Setup$");
  ASSERT_FALSE(done.empty()) << "no final message";
  ASSERT_TRUE(PressUntilGone(x, done, "^Lorvane Setup$"));
  // An exit status of 0 stands for a complete install.
  EXPECT_EQ(setup.Wait(std::chrono::seconds(60)), 0) << "setup did not report a complete install";

  for (const std::string& name : kShippedFiles) {
    const fs::path from = source / name;
    const fs::path to = target / name;
    ASSERT_TRUE(fs::is_regular_file(to)) << name;
    EXPECT_EQ(ReadFile(to.string()), ReadFile(from.string())) << name;
    // Zero-initialised stat buffers for the source and the copy.
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(from.c_str(), &a), 0);
    ASSERT_EQ(::stat(to.c_str(), &b), 0);
    // The copy must keep the source's modification time to the nanosecond.
    EXPECT_EQ(b.st_mtim.tv_sec, a.st_mtim.tv_sec) << name;
    EXPECT_EQ(b.st_mtim.tv_nsec, a.st_mtim.tv_nsec) << name;
  }

  const std::string settings = ReadFile((windows / "QUENTARO.INI").string());
  std::string expected = "[Extensions]\n";
  for (std::string_view extension : setup_testing::kExpectedExtensionRows) {
    expected += std::string(extension) + "\n";
  }
  // The section must hold exactly the expected rows, in their order, and nothing else.
  EXPECT_EQ(ExtensionsSection(settings), expected);
  // From here on, profile reads use the test's settings folder.
  testing_support::ScopedWindowsDirectory windowsDir(windows);
  // The "(none)" default tells a missing key apart from an empty one; the second row expects the
  // user's HexEdit=False to stay because its box is left unchecked.
  EXPECT_EQ(platform::ReadProfileString("QUENTARO.INI", "Lorvane", "HexEdit", "(none)", 64),
            row.hexEdit);
  // The first row starts with empty settings, so TemporaryDir is the settings folder's "Lorvane";
  // the second keeps the user's /srv/mine.
  EXPECT_EQ(platform::ReadProfileString("QUENTARO.INI", "Lorvane", "TemporaryDir", "", 512),
            row.defaultTemporaryDir ? (windows / "Lorvane").string() : "/srv/mine");

  const fs::path entry =
      work.Path() / "data/applications/quentaro-pim-v1-0-lorvane-file-viewer.desktop";
  const std::string desktop = ReadFile(entry.string());
  for (const std::string& line :
       {"Exec=\"" + (target / "lorvane").string() + "\" %F\n",
        "Icon=" + (target / "lorvane.png").string() + "\n",
        std::string("Comment=View any file as text lines, raw text or a hex dump\n"),
        std::string("MimeType=text/plain;application/octet-stream;\n"),
        std::string("Categories=Utility;Viewer;X-quentaro-pim-v1-0;\n")}) {
    EXPECT_NE(desktop.find(line), std::string::npos) << line << desktop;
  }
  std::string validation;
  // The entry must pass validation with no output at all.
  EXPECT_EQ(RunTool({"desktop-file-validate", "--no-hints", entry.string()}, &validation), 0);
  EXPECT_EQ(validation, "");
  EXPECT_TRUE(
      fs::is_regular_file(work.Path() / "config/menus/applications-merged/quentaro-pim-v1-0.menu"));

  // The installed program lists an archive with the libraries installed beside it, even
  // with the distribution folder gone.
  fs::remove_all(source);
  TempDir scratch;
  const ListRun list = RunList((target / "lorvane").string(), MakeZip(scratch), scratch);
  EXPECT_EQ(list.status, 0) << list.output;
  EXPECT_NE(list.output.find("alpha.txt"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("beta.txt"), std::string::npos) << list.output;
  // Both libraries must be loaded from the target folder, not found anywhere else.
  EXPECT_TRUE(Loaded(list, target / "liblorvazip.so")) << list.loaderLog;
  EXPECT_TRUE(Loaded(list, target / "liblorvane_platform.so")) << list.loaderLog;
  // The build's binary folder must not appear anywhere in the loader's log.
  EXPECT_EQ(list.loaderLog.find(LORVANE_BIN_DIR), std::string::npos)
      << "ran on the build's libraries";
}

// The first row checks the box on empty settings; the second leaves it unchecked and keeps values
// the user already had.
INSTANTIATE_TEST_SUITE_P(
    Rows, SetupEndToEnd,
    ::testing::Values(EndToEndRow{"HexEditorCheckedOnEmptySettings", true, "", "True", true},
                      EndToEndRow{"UncheckedKeepsTheUsersValues", false,
                                  "HexEdit=False\nTemporaryDir=/srv/mine\n", "False", false}),
    [](const ::testing::TestParamInfo<EndToEndRow>& row) { return std::string(row.param.name); });

TEST(DebianPackage,
     UnpacksToAWorkingProgramWithItsLibrariesHelpMenuEntryDocsAndDependenciesAndPassesLintian) {
  TempDir work;
  std::string log;
  // Builds the .deb from the build folder's CPack configuration into the work folder.
  ASSERT_EQ(
      RunTool({LORVANE_CPACK, "-G", "DEB", "--config",
               std::string(LORVANE_BUILD_DIR) + "/CPackConfig.cmake", "-B", work.Path().string()},
              &log),
      0)
      << log;
  fs::path deb;
  for (const auto& file : fs::directory_iterator(work.Path())) {
    // If several .deb files exist, the last one listed wins; the next assertion accepts only the
    // one expected name.
    if (file.path().extension() == ".deb") deb = file.path();
  }
  ASSERT_EQ(deb.filename(), "lorvane_" LORVANE_VERSION "_amd64.deb") << log;

  std::string control;
  // Prints only the named control fields, one "Field: value" line each.
  ASSERT_EQ(RunTool({"dpkg-deb", "-f", deb.string(), "Package", "Version", "Architecture",
                     "Depends", "Recommends"},
                    &control),
            0);
  EXPECT_NE(control.find("Package: lorvane\n"), std::string::npos) << control;
  EXPECT_NE(control.find("Version: " LORVANE_VERSION "\n"), std::string::npos) << control;
  EXPECT_NE(control.find("Architecture: amd64\n"), std::string::npos) << control;
  for (const char* dependency :
       {"libqt6widgets6", "libqt6gui6", "libqt6core6", "libc6", "libstdc++6"}) {
    EXPECT_NE(control.find(dependency), std::string::npos) << dependency << "\n" << control;
  }
  EXPECT_NE(control.find("Recommends: unzip, lhasa | jlha-utils"), std::string::npos) << control;

  const fs::path root = work.Path() / "root";
  // Unpacks the package's files under root without installing it.
  ASSERT_EQ(RunTool({"dpkg-deb", "-x", deb.string(), root.string()}), 0);
  for (const char* file :
       {"usr/bin/lorvane", "usr/lib/lorvane/liblorvazip.so", "usr/lib/lorvane/liblorvaimg.so",
        "usr/lib/lorvane/liblorvagif.so", "usr/lib/lorvane/liblorvane_platform.so",
        "usr/share/lorvane/lorvane.hlp", "usr/share/applications/lorvane.desktop",
        "usr/share/icons/hicolor/64x64/apps/lorvane.png"}) {
    EXPECT_TRUE(fs::is_regular_file(root / file)) << file;
  }
  // The installer belongs only to the distribution folder, never to the package.
  EXPECT_FALSE(fs::exists(root / "usr/bin/setup"));
  const fs::path desktopFile = root / "usr/share/applications/lorvane.desktop";
  std::string validation;
  EXPECT_EQ(RunTool({"desktop-file-validate", "--no-hints", desktopFile.string()}, &validation),
            0);
  EXPECT_EQ(validation, "");
  const std::string desktop = ReadFile(desktopFile.string());
  // Unlike the entry setup writes, the packaged one runs the program by its bare name.
  for (const char* row :
       {"Exec=lorvane %F\n", "Comment=View any file as text lines, raw text or a hex dump\n",
        "MimeType=text/plain;application/octet-stream;\n",
        "Categories=Utility;Viewer;X-quentaro-pim-v1-0;\n"}) {
    EXPECT_NE(desktop.find(row), std::string::npos) << row << desktop;
  }

  // The copyright file in Debian's machine-readable form, and the history compressed.
  const std::string copyright = ReadFile((root / "usr/share/doc/lorvane/copyright").string());
  EXPECT_TRUE(copyright.starts_with(
      "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
      << copyright;
  EXPECT_NE(copyright.find("\nFiles: *\n"), std::string::npos) << copyright;
  EXPECT_NE(copyright.find("\nLicense: "), std::string::npos) << copyright;
  std::string changelog;
  EXPECT_EQ(RunTool({"gzip", "-dc", (root / "usr/share/doc/lorvane/changelog.Debian.gz").string()},
                    &changelog),
            0);
  EXPECT_TRUE(changelog.starts_with("lorvane (" LORVANE_VERSION ") unstable; urgency=medium\n"))
      << changelog;

  // Debian's own checker finds nothing it calls an error.
  std::string lint;
  // lintian must exit 0, and none of its output lines may carry an error tag.
  EXPECT_EQ(RunTool({"lintian", "--no-tag-display-limit", deb.string()}, &lint), 0) << lint;
  EXPECT_EQ(lint.find("E: "), std::string::npos) << lint;

  std::string usage;
  EXPECT_EQ(RunTool({(root / "usr/bin/lorvane").string(), "--help"}, &usage), 0);
  EXPECT_TRUE(usage.starts_with("usage: lorvane")) << usage;

  TempDir scratch;
  TempDir windows;
  // Points the settings folder at an empty temporary directory for the rest of the test, while the
  // unpacked program runs.
  testing_support::ScopedWindowsDirectory windowsDir(windows.Path());
  const ListRun list = RunList((root / "usr/bin/lorvane").string(), MakeZip(scratch), scratch);
  EXPECT_EQ(list.status, 0) << list.output;
  EXPECT_NE(list.output.find("alpha.txt"), std::string::npos) << list.output;
  // The unpacked program must load its libraries from usr/lib/lorvane under root; Loaded folds a
  // path through bin/.. into this form.
  EXPECT_TRUE(Loaded(list, root / "usr/lib/lorvane/liblorvazip.so")) << list.loaderLog;
  EXPECT_TRUE(Loaded(list, root / "usr/lib/lorvane/liblorvane_platform.so")) << list.loaderLog;
  EXPECT_EQ(list.loaderLog.find(LORVANE_BIN_DIR), std::string::npos)
      << "ran on the build's libraries";
}

}  // namespace

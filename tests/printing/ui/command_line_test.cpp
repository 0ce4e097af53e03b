// `lorvane --print`, run as a script would run it: the real program, no display.

#include "pdf_support.h"
#include "platform/profile.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <filesystem>
#include <functional>
#include <regex>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace lorvane::testing {
namespace {

using testing_support::TempDir;

struct Outcome {
  // Stays -1 when the program did not finish in time or did not exit normally.
  int exitCode = -1;
  std::string out;
  std::string err;
};

class PrintCommandLine : public ::testing::Test {
 protected:
  // `extraEnv` joins the environment; `inChild` runs in the child before the program.
  Outcome Lorvane(const QStringList& args, const std::vector<std::pair<QString, QString>>& extraEnv = {},
                  const std::function<void()>& inChild = {}) {
    QProcess process;
    // The modifier runs in the forked child before the program starts, so limits it sets apply to
    // the program only.
    if (inChild) process.setChildProcessModifier(inChild);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : extraEnv) env.insert(name, value);
    // Profiles, home and configuration all point into the temporary directory, so a run reads and
    // writes nothing of the user's own.
    env.insert("LORVANE_WINDIR", QString::fromStdString(dir_.File("windir")));
    env.insert("HOME", QString::fromStdString(dir_.Path().string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir_.File("config")));
    // CUPS is pointed at a socket path inside the temporary directory that nothing here creates.
    env.insert("CUPS_SERVER", QString::fromStdString(dir_.File("no-scheduler.sock")));
    // Without these display variables the program runs with no display.
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString(dir_.Path().string()));
    process.start(QStringLiteral(LORVANE_BIN_DIR "/lorvane"), args);
    Outcome run;
    // On a timeout the outcome keeps exit code -1 and empty output.
    if (!process.waitForFinished(60000)) return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    return run;
  }

  std::string Lines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i) text += "line " + std::to_string(i) + "\n";
    return dir_.Write("lines.txt", text);
  }

  // Writes the settings of the section "Print" (and any of "Lorvane") the program reads.
  void Setting(const char* section, const char* key, const std::string& value) {
    // The windir directory may not exist yet when the first setting is written.
    std::filesystem::create_directories(dir_.File("windir"));
    platform::WriteProfileString(dir_.File("windir/QUENTARO.INI"), section, key, value);
  }

  // Makes the "PDF File" printer, writing at `pdf`, the default printer.
  void PdfPrinterAt(const std::string& pdf) {
    std::filesystem::create_directories(dir_.File("windir"));
    const std::string winIni = dir_.File("windir/WIN.INI");
    // The device entry names driver PDF and the file as its port; [Devices] and [PrinterPorts]
    // give the same driver and port.
    platform::WriteProfileString(winIni, "windows", "device", "PDF File,PDF," + pdf);
    platform::WriteProfileString(winIni, "Devices", "PDF File", "PDF," + pdf);
    platform::WriteProfileString(winIni, "PrinterPorts", "PDF File", "PDF," + pdf);
  }

  TempDir dir_;
};

TEST_F(PrintCommandLine, PrintsToThePdfPrinterOfAFreshMachineAndSaysWhere) {
  const std::string file = Lines(3);
  // Three short lines fit on one page, so two copies give two pages, each starting with line
  // number 1.
  const Outcome run = Lorvane({"--print", "--line-numbers", "--page-numbers", "--copies", "2",
                           QString::fromStdString(file)});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string pdf = dir_.File("Documents/Lorvane.pdf");
  EXPECT_EQ(run.out, "lorvane: printed " + file + " (2 pages) to the PDF file " + pdf + "\n");
  const std::vector<std::string> pages = PdfPages(pdf);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(FirstWords(pages), (std::vector<std::string>{"1", "1"}));
  EXPECT_NE(pages[1].find("3 line 3"), std::string::npos);
  // The second run keeps the first file and says where its own went.
  const Outcome again = Lorvane({"--print", "--mode", "hex", QString::fromStdString(file)});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find(dir_.File("Documents/Lorvane-2.pdf")), std::string::npos);
  EXPECT_NE(PdfPages(dir_.File("Documents/Lorvane-2.pdf")).at(0).find("0000:0000"),
            std::string::npos);
}

TEST_F(PrintCommandLine, PrintsTheCharactersOfAUtf8File) {
  // The wide characters have no blank between them, so that one pdftotext reads into the
  // gap a wide character leaves in its two cells is taken out.
  const std::vector<std::string> lines = {"Съешь же ещё этих булок", "Καλημέρα κόσμε",
                                          "日本語のテキスト"};
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  const std::string file = dir_.Write("utf8.txt", text);
  const std::string pdf = dir_.File("utf8.pdf");
  PdfPrinterAt(pdf);
  const Outcome run = Lorvane({"--print", QString::fromStdString(file)});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::vector<std::string> printed;
  for (const std::string& line : PageLines(PdfPages(pdf).at(0))) {
    // For a line of only blanks, find_first_not_of gives npos; taking the minimum with the size
    // makes substr return an empty string instead of throwing.
    printed.push_back(line.substr(std::min(line.size(), line.find_first_not_of(' '))));
  }
  ASSERT_EQ(printed.size(), lines.size());
  EXPECT_EQ(printed[0], lines[0]);
  EXPECT_EQ(printed[1], lines[1]);
  std::erase(printed[2], ' ');
  EXPECT_EQ(printed[2], lines[2]);
}

TEST_F(PrintCommandLine, RefusesAnUnknownPrinterAndAFileItCannotRead) {
  struct Row {
    const char* name;
    QStringList args;
    const char* says;
  };
  const std::string file = Lines(1);
  const Row rows[] = {
      {"unknown printer", {"--print", "--printer", "Nowhere", QString::fromStdString(file)},
       "there is no printer \"Nowhere\""},
      {"missing file", {"--print", QString::fromStdString(dir_.File("missing.txt"))}, "missing.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Outcome run = Lorvane(row.args);
    // Exit code 1, nothing on standard output, and no PDF made at the fresh machine's default
    // place.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(row.says), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.File("Documents/Lorvane.pdf")));
}

TEST_F(PrintCommandLine, PrintsOnANamedPrinterWithTheMarginsOfTheSettings) {
  const std::string file = Lines(2);
  const std::string pdf = dir_.File("named.pdf");
  std::filesystem::create_directories(dir_.File("windir"));
  const std::string winIni = dir_.File("windir/WIN.INI");
  // The default printer writes default.pdf, while "Named" writes named.pdf.
  platform::WriteProfileString(winIni, "windows", "device", "PDF File,PDF," + dir_.File("default.pdf"));
  platform::WriteProfileString(winIni, "Devices", "Named", "PDF," + pdf);
  platform::WriteProfileString(winIni, "PrinterPorts", "Named", "PDF," + pdf);
  // A left margin of 2 inches is 144 points, which pdftotext should report as the first word's
  // xMin.
  platform::WriteProfileString(dir_.File("windir/QUENTARO.INI"), "Print", "MargLeft", " 2.00");
  const Outcome run = Lorvane({"--print", "--printer", "Named", QString::fromStdString(file)});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir_.File("default.pdf")));
  std::string boxes;
  ASSERT_EQ(testing_support::RunTool({"pdftotext", "-bbox", pdf, "-"}, &boxes), 0);
  EXPECT_NE(boxes.find("xMin=\"144."), std::string::npos) << boxes.substr(0, 600);
}

// The left edge (points) and height of the first word "line" that pdftotext finds.
struct WordBox {
  // The -1 fields mark a failed pdftotext run or no word "line" found.
  double xMin = -1;
  double yMin = -1;
  double height = -1;
};
WordBox FirstLineWord(const std::string& pdf) {
  std::string boxes;
  if (testing_support::RunTool({"pdftotext", "-bbox", pdf, "-"}, &boxes) != 0) return {};
  std::smatch word;
  if (!std::regex_search(
          boxes, word,
          std::regex(R"re(xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">line<)re"))) {
    return {};
  }
  return {std::stod(word[1]), std::stod(word[2]), std::stod(word[3]) - std::stod(word[2])};
}

TEST_F(PrintCommandLine, PrintsAReadablePdfUnderALocaleThatWritesDecimalCommas) {
  // A German locale of our own making, so that the test needs no locale installed.
  const std::string locales = dir_.File("locales");
  std::filesystem::create_directories(locales);
  // Builds de_DE.UTF-8 into the temporary directory; LOCPATH below points the child at it.
  ASSERT_EQ(testing_support::RunTool({"localedef", "-i", "de_DE", "-f", "UTF-8",
                                      locales + "/de_DE.UTF-8"}),
            0);
  const std::vector<std::pair<QString, QString>> german = {
      {"LOCPATH", QString::fromStdString(locales)}, {"LC_ALL", "de_DE.UTF-8"}, {"LANG", "de_DE.UTF-8"}};
  // The locale really writes a decimal comma in a child that asks for it.
  {
    QProcess printf;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : german) env.insert(name, value);
    printf.setProcessEnvironment(env);
    printf.start("/usr/bin/printf", {"%.2f", "0.5"});
    ASSERT_TRUE(printf.waitForFinished(10000));
    // If this did not print "0,50" the German locale would not be in effect, and the rest would
    // not run under a decimal comma.
    ASSERT_EQ(printf.readAllStandardOutput().toStdString(), "0,50");
  }
  struct Row {
    const char* name;
    const char* fontType;
  };
  const Row rows[] = {{"printer font", "0"}, {"viewer font", "1"}};
  // Seventy lines with 1-inch margins fill more than one A4 page, so the text lands on two pages.
  const std::string file = Lines(70);
  Setting("Print", "MargLeft", " 1.00");
  Setting("Print", "MargTop", " 1.00");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string pdf = dir_.File(std::string("german-") + row.fontType + ".pdf");
    PdfPrinterAt(pdf);
    Setting("Print", "FontType", row.fontType);
    const Outcome run = Lorvane({"--print", QString::fromStdString(file)}, german);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string bytes = testing_support::ReadFile(pdf);
    // The A4 width of 595 points must not appear written with the locale's decimal comma.
    EXPECT_EQ(bytes.find("595,"), std::string::npos);
    const std::vector<std::string> pages = PdfPages(pdf);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(FirstWords(pages).at(0), "line 1");
    EXPECT_NE(pages[1].find("line 70"), std::string::npos);
    std::string info;
    ASSERT_EQ(testing_support::RunTool({"pdfinfo", pdf}, &info), 0);
    EXPECT_NE(info.find("595 x 842 pts"), std::string::npos) << info;
    const WordBox box = FirstLineWord(pdf);
    // A 1-inch margin is 72 points; yMin gets a wider tolerance because the word's box starts
    // somewhat below the top margin.
    EXPECT_NEAR(box.xMin, 72.0, 1.0);
    EXPECT_NEAR(box.yMin, 72.0, 12.0);
  }
}

TEST_F(PrintCommandLine, NeverWritesThroughALinkPlantedAtThePrintersFileName) {
  struct Row {
    const char* name;
    const char* fontType;
  };
  const Row rows[] = {{"printer font", "0"}, {"viewer font", "1"}};
  const std::string file = Lines(3);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = dir_.File(std::string("out-") + row.fontType);
    std::filesystem::create_directories(folder);
    const std::string victim = dir_.Write(std::string("victim-") + row.fontType, "the user's own file");
    const std::string pdf = folder + "/Lorvane.pdf";
    // Links to the user's file at the name and at the first name beside it.
    std::filesystem::create_symlink(victim, pdf);
    std::filesystem::create_symlink(victim, folder + "/Lorvane-2.pdf");
    PdfPrinterAt(pdf);
    Setting("Print", "FontType", row.fontType);
    const Outcome run = Lorvane({"--print", QString::fromStdString(file)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(folder + "/Lorvane-3.pdf"), std::string::npos) << run.out;
    EXPECT_EQ(testing_support::ReadFile(victim), "the user's own file");
    // symlink_status looks at the path itself, so a link at Lorvane-3.pdf would fail this even if
    // its target were a regular file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder + "/Lorvane-3.pdf")));
    EXPECT_EQ(FirstWords(PdfPages(folder + "/Lorvane-3.pdf")).at(0), "line 1");
  }
}

// A file system that fills up: a tiny tmpfs when this test may mount one, else a limit on
// the size of the files the program may write.
class FullDisk {
 public:
  explicit FullDisk(const std::string& where) : where_(where) {
    std::filesystem::create_directories(where_);
    // Mounts only when running as root and the mount succeeds; otherwise InChild supplies a size
    // limit instead.
    mounted_ = ::geteuid() == 0 &&
               ::mount("tmpfs", where_.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
  }
  ~FullDisk() {
    // A detached unmount succeeds even if something still has the mount busy.
    if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // Runs in the child: with no tmpfs, writes past 64 KiB fail with EFBIG (the signal that
  // would otherwise end the program is ignored, as a full disk sends none).
  [[nodiscard]] std::function<void()> InChild() const {
    // A mounted tmpfs fills up by itself, so the child needs no limit.
    if (mounted_) return {};
    return [] {
      std::signal(SIGXFSZ, SIG_IGN);
      // The soft and hard limits are both 64 KiB, and they are set in the child only.
      const rlimit limit{64 * 1024, 64 * 1024};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    };
  }

 private:
  std::string where_;
  bool mounted_ = false;
};

TEST_F(PrintCommandLine, SaysTheFileCouldNotBeWrittenAndLeavesNoPartOfItWhenTheDiskIsFull) {
  struct Row {
    const char* name;
    const char* fontType;
  };
  const Row rows[] = {{"printer font", "0"}, {"viewer font", "1"}};
  // Forty thousand lines of text run well past 64 KiB, so the write must fail whichever kind of
  // full disk is used.
  const std::string file = Lines(40000);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string folder = dir_.File(std::string("full-") + row.fontType);
    const FullDisk disk(folder);
    PdfPrinterAt(folder + "/Lorvane.pdf");
    Setting("Print", "FontType", row.fontType);
    const Outcome run = Lorvane({"--print", QString::fromStdString(file)}, {}, disk.InChild());
    // A file that cannot be written gives exit code 1, unlike the code 2 of refused settings.
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find("Unable to write the print file"), std::string::npos) << run.err;
    // An empty folder shows that no partial PDF and no other file was left behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
  }
}

TEST_F(PrintCommandLine, RefusesMarginsWithoutRoomAndFewerThanOneCopyAndPrintsNothing) {
  struct Row {
    const char* name;
    const char* margin;  // every margin, in inches
    const char* copies;
    const char* says;
  };
  // A null message means the row expects the same margin message as the first row.
  const Row rows[] = {
      {"margins wider than the page", " 5.00", "1", "The margins leave no room to print on the page"},
      {"margins taller than the page", " 0.00", "1", nullptr},
      {"no copies", " 0.00", "0", "The number of copies must be at least 1"},
  };
  const std::string file = Lines(3);
  const std::string pdf = dir_.File("refused.pdf");
  PdfPrinterAt(pdf);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Setting("Print", "MargLeft", row.margin);
    // Five inches on each side make 10 inches, wider than an A4 page of about 8.27 inches.
    Setting("Print", "MargRight", row.margin);
    // A4 is 11.69 inches high: two margins of six inches leave nothing.
    Setting("Print", "MargTop", row.says == nullptr ? " 6.00" : " 0.00");
    Setting("Print", "MargBottom", row.says == nullptr ? " 6.00" : " 0.00");
    const Outcome run = Lorvane({"--print", "--copies", row.copies, QString::fromStdString(file)});
    // Settings refused before printing give exit code 2, and no PDF is made.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(run.err.find(row.says ? row.says : "The margins leave no room to print on the page"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(std::filesystem::exists(pdf));
  }
}

TEST_F(PrintCommandLine, PrintsTheViewersFontAtAReadableSizeWhenPointSizeHoldsWholePoints) {
  struct Row {
    const char* name;
    const char* pointSize;  // nullptr: the setting is missing and reads as its default "12"
    double points;
  };
  // "100" is read as tenths of a point, so 10 points; "14" is too small for tenths and is read as
  // whole points.
  const Row rows[] = {{"the default", nullptr, 12}, {"tenths", "100", 10}, {"whole points", "14", 14}};
  const std::string file = Lines(3);
  Setting("Print", "FontType", "1");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string pdf = dir_.File(std::string("size-") + row.name + ".pdf");
    PdfPrinterAt(pdf);
    if (row.pointSize) Setting("Lorvane", "PointSize", row.pointSize);
    const Outcome run = Lorvane({"--print", QString::fromStdString(file)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A word's box is about as high as the font's size.
    const WordBox box = FirstLineWord(pdf);
    // A box between 0.8 and 1.5 times the point size shows the font was drawn at that size, not at
    // a tenth or ten times it.
    EXPECT_GT(box.height, row.points * 0.8);
    EXPECT_LT(box.height, row.points * 1.5);
  }
}

TEST_F(PrintCommandLine, KeepsThePaperAndOrientationOfThePrintersSetupForLaterRuns) {
  const std::string pdf = dir_.File("setup.pdf");
  PdfPrinterAt(pdf);
  const std::string winIni = dir_.File("windir/WIN.INI");
  // What the printer's setup writes when A5 on its side is chosen.
  platform::WriteProfileString(winIni, "PDF File", "PaperSize", "A5");
  platform::WriteProfileString(winIni, "PDF File", "Orientation", "Landscape");
  const Outcome run = Lorvane({"--print", QString::fromStdString(Lines(2))});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  std::string info;
  ASSERT_EQ(testing_support::RunTool({"pdfinfo", pdf}, &info), 0);
  EXPECT_NE(info.find("595 x 420 pts (A5)"), std::string::npos) << info;
}

TEST_F(PrintCommandLine, KeepsTheQuarterInchThePdfPrinterCannotPrintInWithMarginsOfZero) {
  struct Row {
    const char* name;
    const char* fontType;
  };
  const Row rows[] = {{"printer font", "0"}, {"viewer font", "1"}};
  const std::string file = Lines(2);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string pdf = dir_.File(std::string("edge-") + row.fontType + ".pdf");
    PdfPrinterAt(pdf);
    Setting("Print", "FontType", row.fontType);
    const Outcome run = Lorvane({"--print", QString::fromStdString(file)});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const WordBox box = FirstLineWord(pdf);
    // With margins of zero the first word still starts a quarter inch, 18 points, from the left
    // and top edges; the upper bounds allow for the box's offset.
    EXPECT_GE(box.xMin, 17.5);
    EXPECT_LT(box.xMin, 21.0);
    EXPECT_GE(box.yMin, 17.5);
    EXPECT_LT(box.yMin, 30.0);
  }
}

}  // namespace
}  // namespace lorvane::testing

// `lorvane --print`, run as a script would run it: the real program, no display.

#include "pdf_support.h"
#include "platform/profile.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>

namespace lorvane::testing {
namespace {

using testing_support::TempDir;

// exitCode stays -1 when the program did not finish within the wait or did not exit normally, and
// out and err then stay empty on a timeout.
struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class PrintCommandLine : public ::testing::Test {
 protected:
  // Runs the built program with every place it reads from or writes to moved into the temporary
  // folder: its windir, HOME, the config folder and a print-server socket path that nothing
  // creates there; the display variables are removed so it runs with no display at all.
  Outcome Lorvane(const QStringList& args) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LORVANE_WINDIR", QString::fromStdString(dir_.File("windir")));
    env.insert("HOME", QString::fromStdString(dir_.Path().string()));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(dir_.File("config")));
    env.insert("CUPS_SERVER", QString::fromStdString(dir_.File("no-scheduler.sock")));
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(QString::fromStdString(dir_.Path().string()));
    process.start(QStringLiteral(LORVANE_BIN_DIR "/lorvane"), args);
    Outcome run;
    // Waits up to 60 seconds; on a timeout the default outcome, with exit code -1, is returned.
    if (!process.waitForFinished(60000)) return run;
    // A crash gives -1, never a real exit code.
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

  TempDir dir_;
};

// Three lines with line and page numbers, in two copies, fit one page each: two pages in all.
TEST_F(PrintCommandLine, PrintsToThePdfPrinterOfAFreshMachineAndSaysWhere) {
  const std::string file = Lines(3);
  const Outcome run = Lorvane({"--print", "--line-numbers", "--page-numbers", "--copies", "2",
                           QString::fromStdString(file)});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string pdf = dir_.File("Documents/Lorvane.pdf");
  EXPECT_EQ(run.out, "lorvane: printed " + file + " (2 pages) to the PDF file " + pdf + "\n");
  const std::vector<std::string> pages = PdfPages(pdf);
  ASSERT_EQ(pages.size(), 2u);
  // Each copy numbers its pages from 1, so both pages begin with "1".
  EXPECT_EQ(FirstWords(pages), (std::vector<std::string>{"1", "1"}));
  EXPECT_NE(pages[1].find("3 line 3"), std::string::npos);
  // The second run keeps the first file and says where its own went.
  const Outcome again = Lorvane({"--print", "--mode", "hex", QString::fromStdString(file)});
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find(dir_.File("Documents/Lorvane-2.pdf")), std::string::npos);
  EXPECT_NE(PdfPages(dir_.File("Documents/Lorvane-2.pdf")).at(0).find("0000:0000"),
            std::string::npos);
}

// Both failures must exit with 1, say why on stderr, print nothing on stdout and leave no PDF
// behind.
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
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find(row.says), std::string::npos) << run.err;
    EXPECT_TRUE(run.out.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.File("Documents/Lorvane.pdf")));
}

// WIN.INI in the windir makes default.pdf the default device and maps the printer "Named" to its
// own PDF path; the settings file sets a 2-inch left margin.
TEST_F(PrintCommandLine, PrintsOnANamedPrinterWithTheMarginsOfTheSettings) {
  const std::string file = Lines(2);
  const std::string pdf = dir_.File("named.pdf");
  std::filesystem::create_directories(dir_.File("windir"));
  const std::string winIni = dir_.File("windir/WIN.INI");
  platform::WriteProfileString(winIni, "windows", "device", "PDF File,PDF," + dir_.File("default.pdf"));
  platform::WriteProfileString(winIni, "Devices", "Named", "PDF," + pdf);
  platform::WriteProfileString(winIni, "PrinterPorts", "Named", "PDF," + pdf);
  platform::WriteProfileString(dir_.File("windir/QUENTARO.INI"), "Print", "MargLeft", " 2.00");
  const Outcome run = Lorvane({"--print", "--printer", "Named", QString::fromStdString(file)});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The default printer's file is never made, so the named printer was used.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("default.pdf")));
  std::string boxes;
  ASSERT_EQ(testing_support::RunTool({"pdftotext", "-bbox", pdf, "-"}, &boxes), 0);
  // A 2-inch margin at 72 points an inch puts the text at 144 points from the left edge.
  EXPECT_NE(boxes.find("xMin=\"144."), std::string::npos) << boxes.substr(0, 600);
}

}  // namespace
}  // namespace lorvane::testing

// Printing through a private CUPS scheduler: cupsd runs as a child of the test with its own
// configuration, its own socket and one queue whose device is a file, and the program's own
// print path sends the job to it. The output is read back with pdftotext.

#include "pdf_support.h"
#include "platform/profile.h"
#include "printing/print_job.h"
#include "printing/print_jobs.h"
#include "printing_fixture.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lorvane::testing {
namespace {

using testing_support::RunTool;

// The scheduler, started in its own folder and stopped when the object goes.
class PrivateScheduler {
 public:
  explicit PrivateScheduler(const std::filesystem::path& root) : root_(root) {
    for (const char* dir : {"spool", "cache", "state", "log", "out"}) {
      std::filesystem::create_directories(root_ / dir);
    }
    // The filters run as the scheduler's own user, which must reach the output folder.
    ::chmod(root_.c_str(), 0755);
    ::chmod((root_ / "out").c_str(), 0777);
    socket_ = (root_ / "cups.sock").string();
    std::ofstream(root_ / "cupsd.conf")
        << "Listen " << socket_ << "\n"
        << "LogLevel warn\nErrorLog " << (root_ / "log/error_log").string() << "\n"
        << "AccessLog " << (root_ / "log/access_log").string() << "\n"
        << "PageLog " << (root_ / "log/page_log").string() << "\n"
        << "WebInterface No\nBrowsing No\n"
        << "<Location />\nOrder allow,deny\nAllow all\n</Location>\n"
        << "<Location /admin>\nOrder allow,deny\nAllow all\n</Location>\n"
        << "<Policy default>\n<Limit All>\nOrder deny,allow\n</Limit>\n</Policy>\n";
    std::ofstream(root_ / "cups-files.conf")
        << "FileDevice Yes\n"
        << "ServerRoot " << root_.string() << "\n"
        << "RequestRoot " << (root_ / "spool").string() << "\n"
        << "TempDir " << (root_ / "spool").string() << "\n"
        << "CacheDir " << (root_ / "cache").string() << "\n"
        << "StateDir " << (root_ / "state").string() << "\n"
        << "ServerBin /usr/lib/cups\nDataDir /usr/share/cups\n"
        << "SystemGroup root\nSandboxing Relaxed\n";
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      ::execlp("cupsd", "cupsd", "-f", "-c", (root_ / "cupsd.conf").c_str(), "-s",
               (root_ / "cups-files.conf").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }

  ~PrivateScheduler() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
  }

  [[nodiscard]] const std::string& Socket() const { return socket_; }
  [[nodiscard]] std::string Output() const { return (root_ / "out/job.out").string(); }

  // Waits until the scheduler answers on its socket.
  [[nodiscard]] bool WaitUntilRunning() const {
    for (int i = 0; i < 100; ++i) {
      if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) != 0) return false;
      std::string answer;
      if (std::filesystem::exists(socket_) && RunTool({"lpstat", "-r"}, &answer) == 0) return true;
      QThread::msleep(100);
    }
    return false;
  }

  [[nodiscard]] std::string ErrorLog() const {
    return testing_support::ReadFile((root_ / "log/error_log").string());
  }

 private:
  std::filesystem::path root_;
  std::string socket_;
  pid_t pid_ = -1;
};

class CupsPrinting : public PrintingTest {
 protected:
  void SetUp() override {
    PrintingTest::SetUp();
    // A short folder of its own: a socket's path has little room.
    char pattern[] = "/tmp/lvcups-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    schedulerDir_ = pattern;
    scheduler_ = std::make_unique<PrivateScheduler>(schedulerDir_);
    setenv("CUPS_SERVER", scheduler_->Socket().c_str(), 1);
    ASSERT_TRUE(scheduler_->WaitUntilRunning()) << scheduler_->ErrorLog();
  }
  void TearDown() override {
    scheduler_.reset();
    std::error_code ec;
    std::filesystem::remove_all(schedulerDir_, ec);
    PrintingTest::TearDown();
  }

  std::filesystem::path schedulerDir_;
  std::unique_ptr<PrivateScheduler> scheduler_;
};

TEST_F(CupsPrinting, SeedsTheQueueAndPrintsThroughTheSchedulerToItsFileDevice) {
  // A PDF printer of cups-filters: its filters pass the job's PDF on to the file device
  // (wrapped in the printer's job language, which pdftotext reads past).
  ASSERT_EQ(RunTool({"lpadmin", "-p", "LorvaneQueue", "-E", "-v", "file://" + scheduler_->Output(),
                     "-P", "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"}),
            0)
      << scheduler_->ErrorLog();
  ASSERT_EQ(RunTool({"lpadmin", "-d", "LorvaneQueue"}), 0);
  // A machine whose WIN.INI names no printer yet: the scheduler's queue comes first.
  std::filesystem::remove(dir_ / "WIN.INI");
  EnsurePrinterSections();
  EXPECT_EQ(platform::ReadSystemProfileString("windows", "device", "", 256),
            "LorvaneQueue,CUPS,CUPS:");

  PrintJob job("Lorvane", PrintSettings{}, shared_.globals, printing_, nullptr, JobDialog::None);
  ASSERT_TRUE(job.Started()) << ::testing::PrintToString(BoxTexts());
  LinePrintOptions options;
  options.pageNumbers = true;
  EXPECT_EQ(PrintToEnd(job, [options](TextPrinter& printer, PrintMonitor& monitor) {
    return PrintViewerLines(printer, LineCount{3}, NumberedLineWalker(), options, &monitor);
  }),
            "the printer LorvaneQueue");
  ASSERT_EQ(job.End(), JobEnd::Completed);
  EXPECT_TRUE(BoxTexts().empty()) << ::testing::PrintToString(BoxTexts());

  // The scheduler writes the file device once the job has gone through.
  QElapsedTimer waited;
  waited.start();
  std::vector<std::string> pages;
  while (waited.elapsed() < 30000) {
    std::string pending;
    RunTool({"lpstat", "-o"}, &pending);
    if (pending.empty() && std::filesystem::exists(scheduler_->Output())) {
      pages = PdfPages(scheduler_->Output());
      if (!pages.empty()) break;
    }
    QThread::msleep(100);
  }
  ASSERT_EQ(pages.size(), 1u) << scheduler_->ErrorLog();
  std::vector<std::string> lines;
  for (const std::string& line : PageLines(pages[0])) {
    if (!line.empty()) lines.push_back(line.substr(line.find_first_not_of(' ')));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"1", "line 1", "line 2", "line 3"}));
}

TEST_F(CupsPrinting, SaysWhenTheChosenQueueHasBeenRemovedSince) {
  ASSERT_EQ(RunTool({"lpadmin", "-p", "Passing", "-E", "-v", "file:///dev/null", "-P",
                     "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"}),
            0);
  platform::WriteSystemProfileString("windows", "device", "Passing,CUPS,CUPS:");
  ASSERT_EQ(RunTool({"lpadmin", "-x", "Passing"}), 0);
  PrintJob job("Lorvane", PrintSettings{}, shared_.globals, printing_, nullptr, JobDialog::None);
  EXPECT_FALSE(job.Started());
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                            "The printer \"Passing\" is no longer installed. Nothing was printed."}));
}

}  // namespace
}  // namespace lorvane::testing

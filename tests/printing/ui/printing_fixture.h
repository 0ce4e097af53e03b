#pragma once

#include "printing/print_job.h"
#include "printing/print_jobs.h"
#include "viewer_fixture.h"

#include <string>
#include <vector>

namespace lorvane::testing {

// A viewer test whose WIN.INI names the "PDF File" printer writing out.pdf in the test's
// folder, and whose CUPS scheduler is a socket that nothing listens on, so no printer of
// the machine takes part.
class PrintingTest : public ViewerTest {
 public:
  // The numbers of a job's page layout.
  struct Layout {
    int lineHeight = 0;
    int topMargin = 0;
    int bottomLimit = 0;
    int charsPerLine = 0;
  };

 protected:
  void SetUp() override;
  void TearDown() override;

  [[nodiscard]] std::string PdfPath() const { return (dir_ / "out.pdf").string(); }
  // Names the PDF printer (its port the given path) as the default in WIN.INI.
  void UsePdfPrinter(const std::string& path);
  // Prints "line 1" ... "line n" through a job on the default printer.
  JobEnd PrintNumberedLines(int count, const LinePrintOptions& options,
                            const PrintSettings& settings, Layout* layout = nullptr);

  // The printing of the test's run, shared by its jobs.
  PrintService printing_;

 private:
  std::string oldCupsServer_;
  bool hadCupsServer_ = false;
};

// Lines "line 1" ... "line n" for a job's walker.
LineWalker NumberedLineWalker();

// Prints with `job` and serves the events until it has ended; returns where the output
// went, as the job tells it.
std::string PrintToEnd(PrintJob& job, PrintJob::PageWork pages);

}  // namespace lorvane::testing

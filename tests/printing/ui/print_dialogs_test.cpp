// The print request, the printer choice and the viewer's print, driven as a user would.

#include "printing/print_dialogs.h"
#include "pdf_support.h"
#include "platform/profile.h"
#include "printing/print_commands.h"
#include "printing_fixture.h"
#include "progress/job.h"
#include "test_support.h"
#include "viewer/lg_list_box.h"
#include "viewer/line_store.h"
#include "viewer/text_decode.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QRadioButton>

#include <clocale>
#include <filesystem>

namespace lorvane::testing {
namespace {

// ASSERT_NE returns only from this helper, so a missing control fails the test while the caller
// goes on with its next step.
void SetText(QWidget* dialog, const char* name, const char* text) {
  QLineEdit* edit = Control<QLineEdit>(dialog, name);
  ASSERT_NE(edit, nullptr) << name;
  edit->setText(QString::fromUtf8(text));
}

// click() emits the button's signal at once, so the dialog has handled the press by the time Press
// returns.
void Press(QWidget* dialog, const char* name) {
  QPushButton* button = Control<QPushButton>(dialog, name);
  ASSERT_NE(button, nullptr) << name;
  button->click();
}

class PrintDialogs : public PrintingTest {
 protected:
  // The stored range 0..9 is shown in the dialog one higher: the last line edit reads "10".
  PrintRequestValues Values() {
    PrintRequestValues values;
    values.title = "Lorvane - Print Request";
    values.lineNumbersLabel = "Print Line Numbers";
    // An empty label makes the dialog show this option as "Disabled" and switch it off, as the
    // first test checks.
    values.pageNumbersLabel = "";
    values.first = LineNumber{0};
    values.last = LineNumber{9};
    return values;
  }
};

TEST_F(PrintDialogs, ShowsThePrinterThePortsAndTheMarginsAndDisablesAnUnlabelledOption) {
  PrintRequestValues values = Values();
  PrintSettings settings;
  settings.margLeft = 0.5;
  settings.fontType = 1;
  // The Full form shows the printer and its port. The Direct form has no printer edit at all.
  PrintRequestDialog dialog(RequestForm::Full, values, settings, nullptr);
  ASSERT_TRUE(dialog.Ready());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Lorvane - Print Request"));
  EXPECT_EQ(Control<QLineEdit>(&dialog, "printerEdit")->text(), QStringLiteral("PDF File"));
  EXPECT_EQ(Control<QLineEdit>(&dialog, "portEdit")->text(), QString::fromStdString(PdfPath()));
  // The margin is shown with two decimals: 0.5 becomes "0.50".
  EXPECT_EQ(Control<QLineEdit>(&dialog, "leftMarginEdit")->text(), QStringLiteral("0.50"));
  EXPECT_EQ(Control<QLineEdit>(&dialog, "copiesEdit")->text(), QStringLiteral("1"));
  EXPECT_TRUE(Control<QRadioButton>(&dialog, "viewerFontRadio")->isChecked());
  // The first port listed is the PDF path that UsePdfPrinter wrote to the "ports" section.
  EXPECT_EQ(Control<QListWidget>(&dialog, "portList")->item(0)->text(),
            QString::fromStdString(PdfPath()));
  QCheckBox* unlabelled = Control<QCheckBox>(&dialog, "pageNumbersCheck");
  EXPECT_EQ(unlabelled->text(), QStringLiteral("Disabled"));
  EXPECT_FALSE(unlabelled->isEnabled());
  EXPECT_EQ(Control<QLineEdit>(&dialog, "lastLineEdit")->text(), QStringLiteral("10"));
}

TEST_F(PrintDialogs, DisablesTheRangeWhenThereIsNone) {
  PrintRequestValues values = Values();
  // With no range, the selected-lines option and the line edits are disabled.
  values.first.reset();
  values.last.reset();
  PrintSettings settings;
  PrintRequestDialog dialog(RequestForm::Direct, values, settings, nullptr);
  EXPECT_FALSE(Control<QCheckBox>(&dialog, "selectedLinesCheck")->isEnabled());
  EXPECT_FALSE(Control<QLineEdit>(&dialog, "firstLineEdit")->isEnabled());
  // The direct form shows no printer.
  EXPECT_EQ(Control<QLineEdit>(&dialog, "printerEdit"), nullptr);
}

TEST_F(PrintDialogs, KeepsTheDialogOpenForAnInvalidRangeAndReadsItsValuesOnPrint) {
  PrintRequestValues values = Values();
  PrintSettings settings;
  // The callback answers the dialog that PrintRequest opens, so it has to be set up before that
  // call.
  WhenModal([](QWidget* dialog) {
    SetText(dialog, "firstLineEdit", "5");
    // A first line of 5 after a last line of 3 is refused with the "Invalid" error box checked
    // below.
    SetText(dialog, "lastLineEdit", "3");
    Press(dialog, "printButton");  // refused: the dialog stays
    SetText(dialog, "lastLineEdit", "7");
    SetText(dialog, "copiesEdit", "two");
    SetText(dialog, "rightMarginEdit", "1.25");
    // A top margin that is not a number reads as 0.0.
    SetText(dialog, "topMarginEdit", "x");
    Control<QCheckBox>(dialog, "selectedLinesCheck")->setChecked(true);
    Control<QCheckBox>(dialog, "lineNumbersCheck")->setChecked(true);
    Control<QRadioButton>(dialog, "viewerFontRadio")->setChecked(true);
    Press(dialog, "printButton");
  });
  // The second press is accepted, so PrintRequest returns true and writes the dialog's values into
  // values and settings.
  ASSERT_TRUE(PrintRequest(RequestForm::Full, values, settings, nullptr));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Start and End Line Numbers are Invalid"}));
  EXPECT_EQ(boxes_.at(0).caption, "Lorvane Error");
  // The typed 5 and 7 are stored as 4 and 6, one below the shown numbers.
  EXPECT_EQ(values.first, LineNumber{4});
  EXPECT_EQ(values.last, LineNumber{6});
  EXPECT_EQ(values.copies, 1);  // a copies text that is no number gives one copy
  EXPECT_TRUE(values.selectedLines);
  EXPECT_TRUE(values.lineNumbers);
  EXPECT_DOUBLE_EQ(settings.margRight, 1.25);
  EXPECT_DOUBLE_EQ(settings.margTop, 0.0);
  EXPECT_EQ(settings.fontType, 1);
}

TEST_F(PrintDialogs, ADoubleClickedPortBecomesTheDefaultPrintersPort) {
  // A second key in the "ports" section makes the list hold two ports: the PDF path and this one.
  platform::WriteSystemProfileString("ports", "/dev/usb/lp0", "");
  PrintRequestValues values = Values();
  PrintSettings settings;
  PrintRequestDialog dialog(RequestForm::Direct, values, settings, nullptr);
  QListWidget* ports = Control<QListWidget>(&dialog, "portList");
  ASSERT_EQ(ports->count(), 2);
  ports->setCurrentRow(1);
  // The signal is emitted directly, as a double click would emit it.
  emit ports->itemDoubleClicked(ports->item(1));
  EXPECT_EQ(Control<QLineEdit>(&dialog, "portEdit")->text(), QStringLiteral("/dev/usb/lp0"));
  // The default device entry is "name,driver,port", with the double-clicked port in place of the
  // PDF path.
  EXPECT_EQ(platform::ReadSystemProfileString("windows", "device", "", 256),
            "PDF File,PDF,/dev/usb/lp0");
}

TEST_F(PrintDialogs, SelectPrinterMakesTheChosenPrinterTheDefault) {
  // Adding "Draft" to both Devices and PrinterPorts gives the printer list its second entry.
  platform::WriteSystemProfileString("Devices", "Draft", "DOTS,/dev/usb/lp0");
  platform::WriteSystemProfileString("PrinterPorts", "Draft", "DOTS,/dev/usb/lp0");
  // The current printer is shown as the name, two blanks, "Port=" and the port.
  const std::string current = "PDF File,  Port=" + PdfPath();
  WhenModal([current](QWidget* dialog) {
    EXPECT_EQ(Control<QLineEdit>(dialog, "currentPrinterEdit")->text().toStdString(), current);
    QListWidget* printers = Control<QListWidget>(dialog, "printerList");
    ASSERT_EQ(printers->count(), 2);
    printers->setCurrentRow(1);
    Press(dialog, "okButton");
  });
  SelectPrinter(nullptr);
  EXPECT_EQ(platform::ReadSystemProfileString("windows", "device", "", 256),
            "Draft,DOTS,/dev/usb/lp0");
  // Once another printer becomes the default, the PDF printer's Devices entry is rewritten with
  // the port "None".
  EXPECT_EQ(platform::ReadSystemProfileString("Devices", "PDF File", "", 256), "PDF,None");
}

TEST_F(PrintDialogs, SetupWithoutADefaultPrinterSaysSo) {
  // "NONE" as the device means there is no default printer, so setup shows an error box and no
  // dialog.
  platform::WriteSystemProfileString("windows", "device", "NONE");
  SetupPrinter(nullptr);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "Unable to Load Printer Configuration Routine");
  EXPECT_EQ(boxes_[0].caption, "ERROR");
}

TEST_F(PrintDialogs, TheViewerPrintsItsSelectionToThePdfAndSaysWhereItWent) {
  const std::string file = NumberedLines("ten.txt", 10);
  ViewWindow& viewer = OpenViewer(file);
  viewer.List().SetSelection(lorvane::LineNumber{2}, lorvane::LineNumber{4});
  QString title;
  WhenModal([&title](QWidget* dialog) {
    title = dialog->windowTitle();
    Control<QCheckBox>(dialog, "lineNumbersCheck")->setChecked(true);
    Press(dialog, "printButton");
  });
  // PrintViewer returns before the job draws. printing_.Active() reports whether a job still runs.
  PrintViewer(viewer, printing_);
  // The pages are drawn after the command has returned; the box comes when the job ends.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !printing_.Active(); }, 60'000));
  EXPECT_EQ(title, QStringLiteral("Lorvane - Print Selected Text"));
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"Printed to the PDF file " + PdfPath()}));
  const std::vector<std::string> pages = PdfPages(PdfPath());
  ASSERT_EQ(pages.size(), 1u);
  // The blanks before a line number are not ink; pdftotext starts the line at the digit.
  EXPECT_EQ(PageLines(pages[0]),
            (std::vector<std::string>{"3 line 3", "4 line 4", "5 line 5"}));
  // The line-numbers choice made in the dialog is saved as "True" in the Print section of the
  // settings file.
  EXPECT_EQ(platform::ReadProfileString(settings_.settingsPath, "Print", "LineNumbers", "", 256),
            "True");
}

TEST_F(PrintDialogs, TheViewerPrintsDirectlyToAPortByteForByte) {
  const std::string file = WriteFile("three.txt", "alpha\nbeta\ngamma\n");
  ViewWindow& viewer = OpenViewer(file);
  // The "Direct" print type sends the file's text to a port instead of drawing pages.
  settings_.printType = "Direct";
  const std::string port = (dir_ / "port.out").string();
  WhenModal([&port](QWidget* dialog) {
    SetText(dialog, "portEdit", port.c_str());
    // With two copies the text is written twice with a form feed between. Each "\n" becomes
    // "\r\n".
    SetText(dialog, "copiesEdit", "2");
    Press(dialog, "printButton");
  });
  PrintViewer(viewer, printing_);
  // The port is written after the command has returned, by a job of the viewer's.
  ASSERT_TRUE(QTest::qWaitFor([&viewer] { return viewer.findChildren<Job*>().empty(); }, 60'000));
  EXPECT_TRUE(BoxTexts().empty());
  EXPECT_EQ(testing_support::ReadFile(port),
            "alpha\r\nbeta\r\ngamma\r\n\falpha\r\nbeta\r\ngamma\r\n");
}

TEST_F(PrintDialogs, TheViewerPrintsADecodedFileDirectlyAsUtf8AndCountsCharactersNotBytes) {
  // 200 characters of two bytes: under the 255 characters a port takes, over 255 bytes.
  std::string longLine;
  // Each "я" is two UTF-8 bytes, so the line is 400 bytes long.
  for (int i = 0; i < 200; ++i) longLine += "я";
  const std::string file = WriteFile("utf8.txt", "Привет, мир\n" + longLine + "\n");
  ViewWindow& viewer = OpenViewer(file);
  ASSERT_TRUE(LinesAreUtf8(viewer.Lines()));
  settings_.printType = "Direct";
  const std::string port = (dir_ / "port.out").string();
  WhenModal([&port](QWidget* dialog) {
    SetText(dialog, "portEdit", port.c_str());
    Press(dialog, "printButton");
  });
  PrintViewer(viewer, printing_);
  ASSERT_TRUE(QTest::qWaitFor([&viewer] { return viewer.findChildren<Job*>().empty(); }, 60'000));
  EXPECT_TRUE(BoxTexts().empty());
  // The UTF-8 bytes pass through unchanged and the long line is not cut; only line ends become
  // "\r\n".
  EXPECT_EQ(testing_support::ReadFile(port), "Привет, мир\r\n" + longLine + "\r\n");
}

TEST_F(PrintDialogs, DirectPrintingRefusesAFolderAsItsPort) {
  const std::string file = WriteFile("one.txt", "alpha\n");
  ViewWindow& viewer = OpenViewer(file);
  settings_.printType = "Direct";
  // The test's own folder is given as the port, so a directory is what gets refused.
  const std::string folder = dir_.string();
  WhenModal([&folder](QWidget* dialog) {
    SetText(dialog, "portEdit", folder.c_str());
    Press(dialog, "printButton");
  });
  PrintViewer(viewer, printing_);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"The printer port " + folder +
                                                  " is a directory, not a port or a file"}));
}

TEST_F(PrintDialogs, ShowsAndReadsMarginsRightUnderALocaleThatWritesDecimalCommas) {
  const std::filesystem::path locales = dir_ / "locales";
  std::filesystem::create_directories(locales);
  // localedef builds de_DE inside the test folder, so the locale exists whatever the machine has
  // installed. LOCPATH makes setlocale look there.
  ASSERT_EQ(testing_support::RunTool({"localedef", "-i", "de_DE", "-f", "UTF-8",
                                      (locales / "de_DE.UTF-8").string()}),
            0);
  // The name is copied into a std::string because the pointer setlocale returns may be overwritten
  // by the next setlocale call.
  const std::string oldLocale = std::setlocale(LC_ALL, nullptr);
  setenv("LOCPATH", locales.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
  // A default-constructed QLocale is the current default, kept here so it can be restored.
  const QLocale oldQtLocale;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  EXPECT_STREQ(probe, "0,5");  // the locale is in force

  PrintRequestValues values = Values();
  PrintSettings settings;
  settings.margLeft = 0.5;
  settings.margBottom = 0.25;
  WhenModal([](QWidget* dialog) {
    // The margins are still shown with a decimal point under the comma locale.
    EXPECT_EQ(Control<QLineEdit>(dialog, "leftMarginEdit")->text(), QStringLiteral("0.50"));
    EXPECT_EQ(Control<QLineEdit>(dialog, "bottomMarginEdit")->text(), QStringLiteral("0.25"));
    SetText(dialog, "rightMarginEdit", "0,75");  // typed with a decimal comma
    SetText(dialog, "topMarginEdit", "1.5");     // and with a point
    Press(dialog, "printButton");
  });
  // The result is kept so both locales are restored before any ASSERT can return early. That
  // leaves later tests running in the C locale.
  const bool printed = PrintRequest(RequestForm::Full, values, settings, nullptr);

  QLocale::setDefault(oldQtLocale);
  std::setlocale(LC_ALL, oldLocale.c_str());
  unsetenv("LOCPATH");
  ASSERT_TRUE(printed);
  EXPECT_DOUBLE_EQ(settings.margLeft, 0.5);
  EXPECT_DOUBLE_EQ(settings.margRight, 0.75);
  EXPECT_DOUBLE_EQ(settings.margTop, 1.5);
  EXPECT_DOUBLE_EQ(settings.margBottom, 0.25);
}

TEST_F(PrintDialogs, KeepsTheDialogOpenForNoCopiesAndForMarginsThatLeaveNoRoom) {
  PrintRequestValues values = Values();
  PrintSettings settings;
  WhenModal([](QWidget* dialog) {
    SetText(dialog, "copiesEdit", "0");
    Press(dialog, "printButton");  // refused: the dialog stays
    SetText(dialog, "copiesEdit", "2");
    SetText(dialog, "leftMarginEdit", "5");
    SetText(dialog, "rightMarginEdit", "4");
    // Left 5 plus right 4 is 9 inches, more than the page width.
    Press(dialog, "printButton");  // A4 is 8.27 inches wide: refused
    SetText(dialog, "rightMarginEdit", "6,5");
    SetText(dialog, "topMarginEdit", "6");
    // Top 6 plus bottom 6 is 12 inches, more than the page height.
    SetText(dialog, "bottomMarginEdit", "6");
    Press(dialog, "printButton");  // refused again: 11.69 inches high
    SetText(dialog, "leftMarginEdit", "1");
    SetText(dialog, "rightMarginEdit", "1");
    SetText(dialog, "topMarginEdit", "1");
    SetText(dialog, "bottomMarginEdit", "1");
    Press(dialog, "printButton");
  });
  ASSERT_TRUE(PrintRequest(RequestForm::Full, values, settings, nullptr));
  // The three refusals give three boxes in order: one for copies, two for margins.
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"The number of copies must be at least 1",
                                                  "The margins leave no room to print on the page",
                                                  "The margins leave no room to print on the page"}));
  EXPECT_EQ(values.copies, 2);
  // Only the values of the last, accepted press are stored.
  EXPECT_DOUBLE_EQ(settings.margLeft, 1.0);
}

}  // namespace
}  // namespace lorvane::testing

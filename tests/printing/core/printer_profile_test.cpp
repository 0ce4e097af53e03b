/*
 * Tests the printer entries of a WIN.INI that the fixture writes into a temporary directory, which
 * it also makes the system Windows directory. Each test writes the profile text, calls one of
 * GetDefaultPrinter, ReadProfileList, OpenPrinterChoice, ChoosePrinter, SetDefaultPrinterPort or
 * SeedPrinterSections, and reads keys back through ReadSystemProfileString. Most tests share
 * kTwoPrinters: a default laser on LPT1:, a draft printer with several ports, and a printer listed
 * in [Devices] but not in [PrinterPorts].
 */
#include "platform/profile.h"
#include "printing/printer_profile.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace lorvane::testing {
namespace {

using testing_support::ScopedWindowsDirectory;
using testing_support::TempDir;

// Fixture that keeps every profile read and write of a test inside its own temporary Windows
// directory.
class PrinterProfile : public ::testing::Test {
 protected:
  void WinIni(const std::string& text) { dir_.Write("WIN.INI", text); }
  std::string Read(const char* section, const std::string& key) {
    // The "<missing>" default lets a test tell an absent key from one with an empty value; 256 is
    // the size limit passed for the returned string.
    return platform::ReadSystemProfileString(section, key, "<missing>", 256);
  }

  // dir_ is declared before windir_, so it is built first and its path exists when the scope takes
  // it; members are destroyed in reverse, so the scope ends before the directory goes.
  TempDir dir_;
  ScopedWindowsDirectory windir_{dir_.Path()};
};

// The default "Office Laser" is named in [windows], [Devices] and [PrinterPorts]; "Orphan" appears
// only in [Devices].
constexpr const char* kTwoPrinters =
    "[windows]\n"
    "device=Office Laser,LASER,LPT1:\n"
    "[Devices]\n"
    "Office Laser=LASER,LPT1:\n"
    "Draft=DOTS,LPT2:\n"
    "Orphan=NODRV,COM1:\n"
    "[PrinterPorts]\n"
    "Office Laser=LASER,LPT1:,15,45\n"
    "Draft=DOTS,LPT2:,LPT3:,FILE:\n"
    "[ports]\n"
    "LPT1:=\n"
    "LPT2:=\n"
    "/dev/usb/lp0=\n";

TEST_F(PrinterProfile, ReadsTheDefaultPrinterFromTheDeviceEntry) {
  WinIni(kTwoPrinters);
  const std::optional<DefaultPrinter> printer = GetDefaultPrinter();
  ASSERT_TRUE(printer);
  EXPECT_EQ(printer->deviceName, "Office Laser");
  EXPECT_EQ(printer->driverName, "LASER");
  // The driver file is expected to be the driver name with ".DRV" appended.
  EXPECT_EQ(printer->driverFile, "LASER.DRV");
  EXPECT_EQ(printer->port, "LPT1:");
}

TEST_F(PrinterProfile, HasNoDefaultPrinterWithoutThreePartsInTheDeviceEntry) {
  struct Row {
    const char* name;
    const char* winIni;
  };
  const Row rows[] = {
      {"no WIN.INI at all", nullptr},
      {"no device entry", "[windows]\nload=\n"},
      {"two parts", "[windows]\ndevice=Office Laser,LASER\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Removing WIN.INI before each row keeps one row's file from reaching the next; the first row
    // then has no file at all.
    std::filesystem::remove(dir_.Path() / "WIN.INI");
    if (row.winIni) WinIni(row.winIni);
    EXPECT_FALSE(GetDefaultPrinter());
  }
}

TEST_F(PrinterProfile, SplitsAProfileValueAtEveryCommaKeepingBlanks) {
  WinIni("[PrinterPorts]\nDraft=DOTS, LPT2:,,FILE: \n[ports]\nLPT1:=\nCOM1:=\n");
  std::vector<std::string> items;
  // Every comma starts a new item: the leading blank of " LPT2:" stays, ",," gives an empty item,
  // and the trailing blank after "FILE:" does not reach the last item.
  EXPECT_EQ(ReadProfileList("PrinterPorts", "Draft", "", items), 4u);
  EXPECT_EQ(items, (std::vector<std::string>{"DOTS", " LPT2:", "", "FILE:"}));
  // With no key the section's key names are listed, and items is replaced rather than appended to,
  // going from four items to two.
  EXPECT_EQ(ReadProfileList("ports", std::nullopt, "NONE", items), 2u);
  EXPECT_EQ(items, (std::vector<std::string>{"LPT1:", "COM1:"}));
  // A missing section yields the default as the only item.
  EXPECT_EQ(ReadProfileList("nothing", std::nullopt, "NONE", items), 1u);
  EXPECT_EQ(items, (std::vector<std::string>{"NONE"}));
  // The default is split only at commas, so "NONE Found" stays one item.
  EXPECT_EQ(ReadProfileList("PrinterPorts", "Missing", "NONE Found", items), 1u);
}

TEST_F(PrinterProfile, ShowsTheCurrentPrinterAndListsEachPrinterOnceWithItsFirstPort) {
  WinIni(kTwoPrinters);
  const std::optional<PrinterChoice> choice = OpenPrinterChoice();
  ASSERT_TRUE(choice);
  // Each line reads as the device name, a comma, two blanks and "Port=" with the printer's first
  // port.
  EXPECT_EQ(choice->currentText, "Office Laser,  Port=LPT1:");
  // "Orphan" has no [PrinterPorts] entry to choose it by.
  EXPECT_EQ(choice->lines,
            (std::vector<std::string>{"Office Laser,  Port=LPT1:", "Draft,  Port=LPT2:"}));
}

TEST_F(PrinterProfile, EndsThePrinterChoiceUnlessTheDeviceEntryHasExactlyThreeParts) {
  WinIni("[windows]\ndevice=Office Laser,LASER,LPT1:,extra\n");
  EXPECT_FALSE(OpenPrinterChoice());
}

TEST_F(PrinterProfile, ChoosingAnotherPrinterMakesItTheDefaultAndRetiresThePreviousPort) {
  WinIni(kTwoPrinters);
  const std::optional<PrinterChoice> choice = OpenPrinterChoice();
  ASSERT_TRUE(choice);
  // ChoosePrinter takes one of the lines the choice shows.
  ASSERT_TRUE(ChoosePrinter(*choice, "Draft,  Port=LPT2:"));
  EXPECT_EQ(Read("windows", "device"), "Draft,DOTS,LPT2:");
  EXPECT_EQ(Read("Devices", "Draft"), "DOTS,LPT2:");
  // The previous default keeps its driver, but its port becomes "None".
  EXPECT_EQ(Read("Devices", "Office Laser"), "LASER,None");
}

TEST_F(PrinterProfile, ChoosingTheDefaultPrinterAgainKeepsItsPort) {
  WinIni(kTwoPrinters);
  const std::optional<PrinterChoice> choice = OpenPrinterChoice();
  ASSERT_TRUE(choice);
  ASSERT_TRUE(ChoosePrinter(*choice, choice->currentText));
  EXPECT_EQ(Read("windows", "device"), "Office Laser,LASER,LPT1:");
  // Choosing the current printer again leaves both its device entry and its port as they were.
  EXPECT_EQ(Read("Devices", "Office Laser"), "LASER,LPT1:");
}

TEST_F(PrinterProfile, ChoosingAPrinterWithoutDriverAndPortWritesNothing) {
  WinIni(kTwoPrinters);
  const std::optional<PrinterChoice> choice = OpenPrinterChoice();
  ASSERT_TRUE(choice);
  const std::string before = testing_support::ReadFile(dir_.File("WIN.INI"));
  // "Orphan" has no [PrinterPorts] entry, so the choice fails and the file's bytes stay identical.
  EXPECT_FALSE(ChoosePrinter(*choice, "Orphan,  Port=COM1:"));
  EXPECT_EQ(testing_support::ReadFile(dir_.File("WIN.INI")), before);
}

TEST_F(PrinterProfile, APortChosenFromTheListBecomesTheDefaultPrintersPort) {
  WinIni(kTwoPrinters);
  ASSERT_TRUE(SetDefaultPrinterPort("/dev/usb/lp0"));
  // Only the port, the third part of the device entry, is replaced.
  EXPECT_EQ(Read("windows", "device"), "Office Laser,LASER,/dev/usb/lp0");
}

TEST_F(PrinterProfile, SeedsTheQueuesDefaultFirstAndThePdfPrinterWhenNoPrinterIsNamed) {
  const std::string pdf = dir_.File("Documents/Lorvane.pdf");
  // The first queue becomes the default with driver CUPS and port "CUPS:"; "PDF File" is added
  // after the queues, and [ports] holds "CUPS:", the PDF path, then the given device ports.
  ASSERT_TRUE(SeedPrinterSections({"Laser", "Inkjet"}, pdf, {"/dev/usb/lp0"}));
  EXPECT_EQ(Read("windows", "device"), "Laser,CUPS,CUPS:");
  std::vector<std::string> devices;
  ReadProfileList("Devices", std::nullopt, "", devices);
  EXPECT_EQ(devices, (std::vector<std::string>{"Laser", "Inkjet", "PDF File"}));
  EXPECT_EQ(Read("PrinterPorts", "PDF File"), "PDF," + pdf);
  std::vector<std::string> ports;
  ReadProfileList("ports", std::nullopt, "", ports);
  EXPECT_EQ(ports, (std::vector<std::string>{"CUPS:", pdf, "/dev/usb/lp0"}));
}

TEST_F(PrinterProfile, SeedsThePdfPrinterAsTheDefaultOnAMachineWithoutQueues) {
  ASSERT_TRUE(SeedPrinterSections({}, "/home/u/Documents/Lorvane.pdf", {}));
  // With no queues, the PDF printer's entry becomes the device entry.
  EXPECT_EQ(Read("windows", "device"), "PDF File,PDF,/home/u/Documents/Lorvane.pdf");
}

TEST_F(PrinterProfile, NeverSeedsOverAPrinterTheUserHasChosen) {
  WinIni(kTwoPrinters);
  // A WIN.INI that already names a device makes seeding return false, and no queue is added to
  // [Devices].
  EXPECT_FALSE(SeedPrinterSections({"Laser"}, "/tmp/x.pdf", {}));
  EXPECT_EQ(Read("windows", "device"), "Office Laser,LASER,LPT1:");
  EXPECT_EQ(Read("Devices", "Laser"), "<missing>");
}

}  // namespace
}  // namespace lorvane::testing

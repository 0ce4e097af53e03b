#include "fake_surface.h"

#include <gtest/gtest.h>

#include <limits>

namespace lorvane::testing {
namespace {

// Sets only the four margins, in inches; every other setting keeps its default.
PrintSettings Margins(double left, double top, double right, double bottom) {
  PrintSettings settings;
  settings.margLeft = left;
  settings.margTop = top;
  settings.margRight = right;
  settings.margBottom = bottom;
  return settings;
}

TEST(TextPrinter, TurnsMarginsInInchesIntoDevicePixelsAndLimits) {
  FakeSurface surface;
  // At 100 pixels per inch: left 0.5 gives 50, top 0.25 gives 25, right 1.0 gives a limit of 500 -
  // 100, and bottom 0.104 gives 10.4, rounded to 10.
  TextPrinter printer(&surface, Margins(0.5, 0.25, 1.0, 0.104), nullptr);
  EXPECT_EQ(printer.LeftMargin(), 50);
  EXPECT_EQ(printer.TopMargin(), 25);
  EXPECT_EQ(printer.RightLimit(), 500 - 100);
  EXPECT_EQ(printer.BottomLimit(), 200 - 10);  // 10.4 pixels to the nearest pixel
  EXPECT_EQ(printer.X(), 50);
  EXPECT_EQ(printer.Y(), 25);
  // 0.125 at 300 per inch is 37.5, rounded up to 38; a huge margin is capped at 1,000,000 pixels,
  // and NaN becomes 0.
  EXPECT_EQ(MarginPixels(0.125, 300), 38);
  EXPECT_EQ(MarginPixels(1e300, 300), 1'000'000);
  EXPECT_EQ(MarginPixels(std::numeric_limits<double>::quiet_NaN(), 300), 0);
}

TEST(TextPrinter, BreaksThePageWhenTheNextLineWouldCrossTheBottomLimit) {
  FakeSurface surface;
  TextPrinter printer(&surface, Margins(0, 0.2, 0, 0.3), nullptr);  // top 20, bottom limit 170
  // PrintLine returns true on the call that ended the page, so lines counts every call up to and
  // including it.
  int lines = 1;
  while (!printer.PrintLine("x")) ++lines;
  // Lines at 20, 30, ..., 160: the next would start at 170 > 170 - 10.
  EXPECT_EQ(lines, 15);
  EXPECT_EQ(surface.pagesEnded, 1);
  EXPECT_EQ(printer.Y(), 20);
  EXPECT_EQ(surface.drawn.back().y, 160);
}

TEST(TextPrinter, DrawsNothingOfATextThatDoesNotFitBeforeTheRightLimit) {
  FakeSurface surface;
  TextPrinter printer(&surface, Margins(0.1, 0, 0.9, 0), nullptr);  // left 10, right limit 410
  // 80 characters of 5 pixels make 400, ending exactly at the right limit of 410.
  printer.PrintText(std::string(80, 'a'));                          // 10 + 400 fits exactly
  EXPECT_EQ(printer.X(), 410);
  // "b" would end at 415, past 410, so it is dropped whole and X does not move.
  printer.PrintText("b");
  EXPECT_EQ(printer.X(), 410);
  ASSERT_EQ(surface.drawn.size(), 1u);
  printer.NewLine();
  // After NewLine, X is back at 10; 81 characters would end at 415, so nothing is drawn.
  printer.PrintText(std::string(81, 'a'));
  EXPECT_EQ(surface.drawn.size(), 1u);
  EXPECT_EQ(printer.X(), 10);
}

TEST(TextPrinter, PlacesTextAtACharacterColumnButNeverLeftOfTheMargin) {
  FakeSurface surface;
  TextPrinter printer(&surface, Margins(0.2, 0, 0, 0), nullptr);
  // Column 11 starts 10 characters in, at 50; column 2 would be at 5, left of the 20-pixel margin,
  // so "d" goes at 20 and X ends at 25.
  printer.PrintAt(11, "abc");
  printer.PrintAt(2, "d");
  ASSERT_EQ(surface.drawn.size(), 2u);
  EXPECT_EQ(surface.drawn[0].x, 50);
  EXPECT_EQ(surface.drawn[1].x, 20);
  EXPECT_EQ(printer.X(), 25);
}

TEST(TextPrinter, CentresATextByCharacterColumnsOfThePageWidth) {
  FakeSurface surface;
  TextPrinter printer(&surface, PrintSettings{}, nullptr);
  // False means no page was ended; Y moves down one 10-pixel line.
  EXPECT_FALSE(printer.PrintCentered("1234567890"));
  // (500 div 5 - 10) div 2 = 45: column 45 begins at 44 characters.
  EXPECT_EQ(surface.drawn[0].x, 220);
  EXPECT_EQ(printer.Y(), 10);
}

TEST(TextPrinter, CountsTheCharactersThatFitOnALine) {
  FakeSurface surface;
  TextPrinter printer(&surface, Margins(0.5, 0, 0.5, 0), nullptr);
  // From 50 to the limit of 450, less one character: (450 - 50 - 5) / 5 = 79.
  EXPECT_EQ(printer.CharsPerLine(printer.LeftMargin()), (450 - 50 - 5) / 5);
}

TEST(TextPrinter, TellsTheCancelDialogWhileAPageIsSpooled) {
  FakeSurface surface;
  CountingMonitor monitor;
  TextPrinter printer(&surface, PrintSettings{}, &monitor);
  printer.NewPage();
  // NewPage reports "Spooling" and then "Printing" to the monitor around the one page it ends.
  EXPECT_EQ(monitor.captions, (std::vector<std::string>{"Spooling", "Printing"}));
  EXPECT_EQ(surface.pagesEnded, 1);
}

TEST(TextPrinter, WithoutAJobPrintsNothingAndEndsNoPage) {
  // With no surface, every call does nothing and TextWidth measures 0.
  TextPrinter printer(nullptr, PrintSettings{}, nullptr);
  EXPECT_FALSE(printer.Started());
  printer.PrintLine("text");
  printer.PrintCentered("1");
  printer.NewPage();
  EXPECT_EQ(printer.PagesEnded(), 0);
  EXPECT_EQ(printer.TextWidth("abc"), 0);
}

}  // namespace
}  // namespace lorvane::testing

namespace lorvane::testing {
namespace {

TEST(TextPrinter, HasRoomOnlyWhileOneCharacterOfOneLineFitsBetweenTheMargins) {
  // The fake page: 500 by 200 pixels, 100 an inch, characters 5 wide, lines 10 high.
  struct Row {
    const char* name;
    double left, top, right, bottom;
    bool room;
  };
  // Across: 2.45 and 2.5 inches leave 500 - 245 - 250 = 5 pixels, one character, while 2.48 leaves
  // 2. Down: 0.95 twice leaves 10 pixels, one line, while 1.0 leaves 5.
  const Row rows[] = {
      {"no margins", 0, 0, 0, 0, true},
      {"one character left across", 2.45, 0, 2.5, 0, true},
      {"less than a character across", 2.48, 0, 2.5, 0, false},
      {"one line left down", 0, 0.95, 0, 0.95, true},
      {"less than a line down", 0, 1.0, 0, 0.95, false},
      {"margins wider than the page", 3, 0, 3, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeSurface surface;
    TextPrinter printer(&surface, Margins(row.left, row.top, row.right, row.bottom), nullptr);
    EXPECT_EQ(printer.HasRoom(), row.room);
  }
  // Without a surface there is never room, whatever the margins.
  EXPECT_FALSE(TextPrinter(nullptr, PrintSettings{}, nullptr).HasRoom());
}

}  // namespace
}  // namespace lorvane::testing

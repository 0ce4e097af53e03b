// The heading over the archive member list, as drawn: each word over its column of a real
// member line, for ZIP and LZH lines alike, measured on the rendered dialog.
#include "archive_ui_fixture.h"

#include "frame/archive_commands.h"

#include <QImage>
#include <QLabel>

#include <cmath>
#include <sstream>

namespace lorvane::testing {
namespace {

// A run of ink along a strip of pixels, in dialog coordinates.
struct Span {
  int x0 = 0;
  int x1 = 0;  // last inked column
};

// Ink runs of the dark text in `rect` of `image`; runs closer than `gap` pixels are one.
std::vector<Span> InkRuns(const QImage& image, const QRect& rect, int gap) {
  std::vector<Span> runs;
  for (int x = rect.left(); x <= rect.right(); ++x) {
    bool ink = false;
    for (int y = rect.top(); y <= rect.bottom() && !ink; ++y) ink = qGray(image.pixel(x, y)) < 110;
    if (!ink) continue;
    if (!runs.empty() && x - runs.back().x1 < gap) {
      runs.back().x1 = x;
    } else {
      runs.push_back({x, x});
    }
  }
  return runs;
}

std::string Describe(const std::vector<Span>& runs) {
  std::ostringstream out;
  for (const Span& s : runs) out << "[" << s.x0 << "," << s.x1 << "] ";
  return out.str();
}

// The ink runs of a member line gathered into its blank-separated fields. Within a field
// some glyph pairs (":1" in a time) leave a gap as wide as a blank, so each run goes to the
// field of the character cell it starts in, counted from the first run (the name's first
// letter) in cells of `advance` pixels. Glyphs start their ink at different places in
// their cells, so a run that falls nearer a blank cell belongs to the other cell beside it.
std::vector<Span> FieldRuns(const std::vector<Span>& runs, const std::string& line, double advance) {
  std::vector<Span> fields;
  if (runs.empty() || advance <= 0) return fields;
  std::vector<int> fieldOfCell(line.size(), -1);
  int field = -1;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ' ') continue;
    if (i == 0 || line[i - 1] == ' ') ++field;
    fieldOfCell[i] = field;
  }
  auto fieldAt = [&](long cell) { return cell >= 0 && cell < static_cast<long>(line.size()) ? fieldOfCell[cell] : -1; };
  int last = -1;
  for (const Span& run : runs) {
    const double at = (run.x0 - runs.front().x0) / advance;
    const long nearest = std::lround(at);
    const long other = nearest > at ? nearest - 1 : nearest + 1;
    const int f = fieldAt(nearest) >= 0 ? fieldAt(nearest) : fieldAt(other);
    if (f >= 0 && f == last) {
      fields.back().x1 = run.x1;
    } else {
      fields.push_back(run);
      last = f;
    }
  }
  return fields;
}

struct HeadingRow {
  const char* name;
  bool lzh;
  const char* modified;  // the members' time, whose digits the line shows
};

class ArchiveHeadingTest : public ArchiveUiTest, public ::testing::WithParamInterface<HeadingRow> {};

TEST_P(ArchiveHeadingTest, EachHeadingWordStandsOverItsColumnOfAMemberLine) {
  // Sizes of several digits in both size columns and a two-digit percentage.
  const std::vector<Member> members = {
      {"READ.ME", std::string(3000, 'a') + "tail of the member\r\n", GetParam().modified},
      {"OTHER.TXT", "a short one\r\n", GetParam().modified},
  };
  const std::string archive =
      GetParam().lzh ? MakeLzh("heading.lzh", members) : MakeZip("heading.zip", members);
  FrameWindow& frame = MakeFrame();
  ASSERT_TRUE(frame.OpenWindow(WindowKind::TextFile, archive));

  std::string heading, line;
  std::vector<Span> words, columns;
  int advance = 0;
  auto ran = WhenDialogRuns([&](HexConvertDialog& dialog) {
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("headingLabel"));
    QListWidget& list = List(dialog);
    list.clearSelection();
    list.setCurrentItem(nullptr);
    QApplication::processEvents();
    heading = label->text().toStdString();
    line = list.item(0)->text().toStdString();
    const QFontMetrics metrics(list.font());
    advance = metrics.horizontalAdvance(QLatin1Char('0'));
    const QImage image = dialog.grab().toImage();
    const QRect headingRect(label->mapTo(&dialog, QPoint(0, 0)), label->size());
    const QRect row = list.visualItemRect(list.item(0));
    const QRect rowRect(list.viewport()->mapTo(&dialog, row.topLeft()), row.size());
    // One blank between words leaves a gap of at least a whole cell; letters of one word
    // stand closer.
    const std::vector<Span> runs = InkRuns(image, headingRect, advance - 1);
    // The words "File Name", "Comp Size" and "Orig Size" hold a blank of their own.
    if (runs.size() == 9) {
      words = {{runs[0].x0, runs[1].x1}, {runs[2].x0, runs[3].x1}, {runs[4].x0, runs[5].x1},
               runs[6], runs[7], runs[8]};
    } else {
      ADD_FAILURE() << "heading ink runs: " << Describe(runs);
    }
    columns = FieldRuns(InkRuns(image, rowRect, advance - 1), line,
                        QFontMetricsF(list.font()).horizontalAdvance(QLatin1Char('0')));
    Button(dialog, "closeButton").click();
  });
  frame.RunCommand(Command::ListArchive);
  ASSERT_TRUE(*ran);
  SCOPED_TRACE("heading \"" + heading + "\" over line \"" + line + "\"");
  ASSERT_GT(advance, 0);
  ASSERT_EQ(words.size(), 6u);
  ASSERT_EQ(columns.size(), 6u) << Describe(columns);
  const char* names[] = {"File Name", "Comp Size", "Orig Size", "Pcnt", "Date", "Time"};
  // Names, dates and times: the word begins within its column's text; the name's
  // word starts where the names start (the list's own inset is taken into account).
  // Sizes and percentages are right-aligned: their last digit (or the "%") lies under
  // the word or in the blank just after it.
  const int slack = 2;
  EXPECT_LE(std::abs(words[0].x0 - columns[0].x0), slack);
  for (int i : {0, 4, 5}) {
    EXPECT_GE(words[i].x0, columns[i].x0 - slack) << names[i];
    EXPECT_LE(words[i].x0, columns[i].x1) << names[i];
  }
  for (int i : {1, 2, 3}) {
    EXPECT_GE(columns[i].x1, words[i].x0) << names[i];
    EXPECT_LE(columns[i].x1, words[i].x1 + advance + slack) << names[i];
  }
  // Each word overlaps no other column's text.
  for (int i = 0; i < 6; ++i) {
    for (int j = 0; j < 6; ++j) {
      if (i == j) continue;
      const bool apart = words[i].x1 < columns[j].x0 || words[i].x0 > columns[j].x1;
      if (!apart) {
        ADD_FAILURE() << names[i] << " " << Describe({words[i]}) << " runs over column " << j
                      << " " << Describe({columns[j]});
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ArchiveHeadingTest,
                         ::testing::Values(HeadingRow{"Zip", false, "2026-12-17 05:49:14"},
                                           HeadingRow{"Lzh", true, "2026-12-17 05:49:14"},
                                           HeadingRow{"ZipOnes", false, "2011-11-11 11:11:11"},
                                           HeadingRow{"LzhOnes", true, "2011-11-11 11:11:11"},
                                           HeadingRow{"ZipZeros", false, "2000-10-10 00:00:00"},
                                           HeadingRow{"LzhZeros", true, "2000-10-10 00:00:00"}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace lorvane::testing

/*
 * Checks the desktop entry helpers: DesktopExecArguments splits an Exec line into words and fills
 * field codes for one file, the name and the entry path, DesktopGroup reads one named group's
 * keys, and SplitList drops empty parts.
 */
#include "viewer/desktop_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Words = std::vector<std::string>;

struct ExecRow {
  const char* name;
  const char* exec;
  Words words;
};

class DesktopExec : public ::testing::TestWithParam<ExecRow> {};

TEST_P(DesktopExec, FillsTheFieldCodesForOneFile) {
  EXPECT_EQ(lorvane::DesktopExecArguments(GetParam().exec, "/tmp/a b.txt", "Viewer", "/apps/v.desktop"),
            GetParam().words);
}

// %f and %U both become the path, %i leaves nothing, %c gives the name, %k the entry path and %%
// one percent; with no file code the path is appended, and a blank line gives no words at all.
INSTANTIATE_TEST_SUITE_P(
    Lines, DesktopExec,
    ::testing::Values(
        ExecRow{"FileCode", "viewer --open %f", {"viewer", "--open", "/tmp/a b.txt"}},
        ExecRow{"UrlCodeTakesThePath", "viewer %U", {"viewer", "/tmp/a b.txt"}},
        ExecRow{"NoCodeAppendsTheFile", "viewer -n", {"viewer", "-n", "/tmp/a b.txt"}},
        ExecRow{"QuotedProgramWithABlank", "\"/opt/my app/v\" %f", {"/opt/my app/v", "/tmp/a b.txt"}},
        ExecRow{"EscapesInQuotes", "v \"say \\\"hi\\\"\" %f", {"v", "say \"hi\"", "/tmp/a b.txt"}},
        ExecRow{"IconCodeLeavesNothing", "v %i %f", {"v", "/tmp/a b.txt"}},
        ExecRow{"NameEntryAndPercent", "v --name=%c %k 100%% %f",
                {"v", "--name=Viewer", "/apps/v.desktop", "100%", "/tmp/a b.txt"}},
        ExecRow{"NoProgram", "  ", {}}),
    [](const auto& row) { return std::string(row.param.name); });

// Keys under Other and Desktop Entry Extra are skipped, CR LF and blanks around the equals sign
// are accepted, and the repeated Exec keeps its first value, which leaves two rows.
TEST(DesktopGroup, ReadsOnlyTheNamedGroupAndTheFirstRowOfAKey) {
  const auto rows = lorvane::DesktopGroup(
      "# comment\r\n[Other]\nExec=no\n[Desktop Entry]\r\nName = Viewer\r\nExec=v %f\nExec=later\n"
      "[Desktop Entry Extra]\nTerminal=true\n",
      "Desktop Entry");
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows.at("Name"), "Viewer");
  EXPECT_EQ(rows.at("Exec"), "v %f");
}

TEST(DesktopGroup, SplitsListsWithoutEmptyParts) {
  // Doubled and trailing separators give no empty entries.
  EXPECT_EQ(lorvane::SplitList("a.desktop;;b.desktop;", ';'), (Words{"a.desktop", "b.desktop"}));
}

}  // namespace

/*
 * Tests how ProgramManager turns installer command text such as [CreateGroup(...)][AddItem(...)]
 * into freedesktop menu files. The helper tests cover splitting bracketed commands into names and
 * comma-separated, optionally quoted arguments; folding names into lower-case words joined by
 * dashes; and building the Exec line of a desktop entry. The service tests give ProgramManager a
 * data folder and a config folder inside a temporary directory and call Connect before Execute.
 * They then read the .desktop, .directory and merged .menu files that were written, and run
 * desktop-file-validate on them.
 */
#include "platform/progman.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::RunTool;
using testing_support::TempDir;

// The data folder receives applications/ and desktop-directories/, and the config folder receives
// menus/applications-merged/, as the paths read by the later tests show.
platform::MenuFolders FoldersIn(const TempDir& dir) {
  return {dir.Path() / "data", dir.Path() / "config"};
}

TEST(ProgmanCommands, TheInstallersCommandTextSplitsIntoAGroupAndAnItem) {
  // Blanks after a comma are dropped and an empty last argument is kept, so AddItem gets three
  // arguments, the third "".
  const auto commands = platform::ParseProgmanCommands(
      "[CreateGroup(Quentaro - PIM v1.0)][AddItem(/opt/q/lorvane, Lorvane File Viewer,)]");
  ASSERT_TRUE(commands.has_value());
  ASSERT_EQ(commands->size(), 2u);
  EXPECT_EQ((*commands)[0].name, "CreateGroup");
  EXPECT_EQ((*commands)[0].args, (std::vector<std::string>{"Quentaro - PIM v1.0"}));
  EXPECT_EQ((*commands)[1].name, "AddItem");
  EXPECT_EQ((*commands)[1].args,
            (std::vector<std::string>{"/opt/q/lorvane", "Lorvane File Viewer", ""}));
}

TEST(ProgmanCommands, AQuotedValueKeepsCommasBracketsAndDoubledQuotes) {
  // The path holds every character the parser treats as syntax. QuoteProgmanValue must wrap it so
  // the parser hands it back unchanged, with the name after it still parsed as a separate second
  // argument.
  const std::string path = "/tmp/a,b (c) [d] \"e\"/lorvane";
  const std::string text = "[AddItem(" + platform::QuoteProgmanValue(path) + ", Name)]";
  const auto commands = platform::ParseProgmanCommands(text);
  ASSERT_TRUE(commands.has_value());
  ASSERT_EQ(commands->size(), 1u);
  EXPECT_EQ((*commands)[0].args, (std::vector<std::string>{path, "Name"}));
}

TEST(ProgmanCommands, APlainPathIsWrittenWithoutQuotes) {
  EXPECT_EQ(platform::QuoteProgmanValue("/home/u/quentaro/lorvane"), "/home/u/quentaro/lorvane");
  // A leading blank forces quotes, because the parser drops blanks at the start of an unquoted
  // argument, as the space after the comma in the first test shows.
  EXPECT_EQ(platform::QuoteProgmanValue(" lead"), "\" lead\"");
}

TEST(ProgmanCommands, MalformedTextIsRefusedWhole) {
  struct Row {
    const char* name;
    const char* text;
  };
  const Row rows[] = {
      {"no brackets", "CreateGroup(x)"},
      {"unclosed argument list", "[CreateGroup(x]"},
      {"unclosed command", "[CreateGroup(x)"},
      {"open quote", "[AddItem(\"abc)]"},
      {"text after a quote", "[AddItem(\"a\"b)]"},
      {"text between commands", "[CreateGroup(x)] junk [AddItem(y)]"},
      {"empty name", "[(x)]"},
  };
  // Any malformed piece makes the whole text parse to nullopt, not to a list of the commands
  // before it.
  for (const Row& row : rows) {
    EXPECT_FALSE(platform::ParseProgmanCommands(row.text).has_value()) << row.name;
  }
}

TEST(ProgmanCommands, NamesFoldToLowerCaseWordsJoinedByDashes) {
  // Each run of characters that are not letters or digits becomes one dash, and the ends are
  // trimmed, so "Quentaro - PIM v1.0" gives quentaro, pim, v1 and 0. A name with no letters or
  // digits falls back to "group".
  EXPECT_EQ(platform::FoldMenuName("Quentaro - PIM v1.0"), "quentaro-pim-v1-0");
  EXPECT_EQ(platform::FoldMenuName("Lorvane File Viewer"), "lorvane-file-viewer");
  EXPECT_EQ(platform::FoldMenuName("../.."), "group");
}

TEST(ProgmanCommands, TheExecLineQuotesThePathAndEscapesWhatTheEntryFormatReserves) {
  struct Row {
    const char* name;
    const char* program;
    const char* exec;
  };
  // The expected values are C++ literals. In the file, each $, ` and " carries two backslashes:
  // the entry format's string unescaping turns them into one, and the quoted-argument rule then
  // removes that one. The % is doubled because a single % starts a field code such as %f.
  const Row rows[] = {
      {"plain path", "/opt/q/lorvane", "\"/opt/q/lorvane\" %f"},
      {"blank in the path", "/home/a b/lorvane", "\"/home/a b/lorvane\" %f"},
      {"dollar and backquote", "/t/$x`y`/lorvane", "\"/t/\\\\$x\\\\`y\\\\`/lorvane\" %f"},
      {"per cent sign", "/t/100%/lorvane", "\"/t/100%%/lorvane\" %f"},
      {"double quote", "/t/\"q\"/lorvane", "\"/t/\\\\\"q\\\\\"/lorvane\" %f"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(platform::DesktopExecLine(row.program), row.exec) << row.name;
  }
}

// The data folder's parent is a plain file, so the folder cannot be made. Connect fails, and
// Execute then refuses the command.
TEST(ProgramManagerService, CannotConnectWhenTheDataFolderCannotBeMade) {
  TempDir dir;
  const std::string blocker = dir.Write("not-a-folder", "x");
  platform::ProgramManager progman({fs::path(blocker) / "share", dir.Path() / "config"});
  EXPECT_FALSE(progman.Connect());
  EXPECT_FALSE(progman.Execute("[CreateGroup(G)]"));
}

// The entry's file name joins the folded group name and the folded item name with a dash. An Icon
// line appears because lorvane.png lies beside the program.
TEST(ProgramManagerService, AGroupAndItsItemBecomeAMenuWithADesktopEntryThatValidates) {
  TempDir dir;
  TempDir install;
  const std::string program = install.Write("lorvane", "#!/bin/sh\n");
  install.Write("lorvane.png", "png");
  platform::ProgramManager progman(FoldersIn(dir));
  ASSERT_TRUE(progman.Connect());
  ASSERT_TRUE(progman.Execute("[CreateGroup(Quentaro - PIM v1.0)][AddItem(" + program +
                              ", Lorvane File Viewer,)]"));

  const fs::path entry =
      dir.Path() / "data/applications/quentaro-pim-v1-0-lorvane-file-viewer.desktop";
  EXPECT_EQ(progman.LastEntry(), entry);
  EXPECT_EQ(ReadFile(entry.string()),
            "[Desktop Entry]\nType=Application\nVersion=1.4\nName=Lorvane File Viewer\n"
            "Exec=\"" +
                program + "\" %f\nIcon=" + install.File("lorvane.png") +
                "\nTerminal=false\nCategories=Utility;X-quentaro-pim-v1-0;\n");
  EXPECT_EQ(
      ReadFile((dir.Path() / "data/desktop-directories/quentaro-pim-v1-0.directory").string()),
      "[Desktop Entry]\nType=Directory\nName=Quentaro - PIM v1.0\n");
  const std::string menu =
      ReadFile((dir.Path() / "config/menus/applications-merged/quentaro-pim-v1-0.menu").string());
  EXPECT_NE(menu.find("<Name>Quentaro - PIM v1.0</Name>"), std::string::npos) << menu;
  EXPECT_NE(menu.find("<Directory>quentaro-pim-v1-0.directory</Directory>"), std::string::npos);
  EXPECT_NE(menu.find("<Filename>quentaro-pim-v1-0-lorvane-file-viewer.desktop</Filename>"),
            std::string::npos);

  // Not even a hint: the group's own category comes with a registered main one.
  for (const fs::path& file :
       {entry, dir.Path() / "data/desktop-directories/quentaro-pim-v1-0.directory"}) {
    std::string output;
    EXPECT_EQ(RunTool({"desktop-file-validate", file.string()}, &output), 0) << output;
    EXPECT_EQ(output, "") << file;
  }
}

TEST(ProgramManagerService, ADescribedItemCarriesItsCommentCategoriesTypesAndTakesManyFiles) {
  TempDir dir;
  platform::ProgramManager progman(FoldersIn(dir));
  ASSERT_TRUE(progman.Connect());
  // A description is looked up by the item name given in AddItem. The final true selects %F, many
  // files, instead of %f. The newline in the comment is written as an escaped \n, and the group's
  // category X-g follows the listed categories.
  progman.DescribeItem("Viewer", {"Looks at files; all of them\nreally",
                                  {"Utility", "TextTools"},
                                  {"text/plain", "application/octet-stream"},
                                  true});
  // Other is described but never added, so none of its fields may appear in Viewer's entry.
  progman.DescribeItem("Other", {"Not this one", {"Game"}, {"image/png"}, false});
  ASSERT_TRUE(progman.Execute("[CreateGroup(G)][AddItem(/opt/v/viewer, Viewer,)]"));
  const fs::path entry = progman.LastEntry();
  EXPECT_EQ(ReadFile(entry.string()),
            "[Desktop Entry]\nType=Application\nVersion=1.4\nName=Viewer\n"
            "Comment=Looks at files; all of them\\nreally\n"
            "Exec=\"/opt/v/viewer\" %F\nTerminal=false\n"
            "MimeType=text/plain;application/octet-stream;\n"
            "Categories=Utility;TextTools;X-g;\n");
  std::string output;
  EXPECT_EQ(RunTool({"desktop-file-validate", entry.string()}, &output), 0) << output;
  EXPECT_EQ(output, "");

  // An item nobody described still lands in a main category of the menu.
  ASSERT_TRUE(progman.Execute("[CreateGroup(G)][AddItem(/opt/v/plain, Plain,)]"));
  const std::string plain = ReadFile(progman.LastEntry().string());
  EXPECT_NE(plain.find("Exec=\"/opt/v/plain\" %f\n"), std::string::npos) << plain;
  // Without a description, Utility is supplied as the main category, and no Comment or MimeType
  // line is written.
  EXPECT_NE(plain.find("Categories=Utility;X-g;\n"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("Comment="), std::string::npos) << plain;
  EXPECT_EQ(plain.find("MimeType="), std::string::npos) << plain;
}

TEST(ProgramManagerService, AnItemWithoutAPictureBesideItsProgramHasNoIcon) {
  TempDir dir;
  platform::ProgramManager progman(FoldersIn(dir));
  ASSERT_TRUE(progman.Connect());
  // AddItem with only a path names the item after the path's last part, which gives
  // g-tool.desktop. No tool.png exists under /nowhere, so no Icon line is written.
  ASSERT_TRUE(progman.Execute("[CreateGroup(G)][AddItem(/nowhere/tool)]"));
  const std::string entry = ReadFile(progman.LastEntry().string());
  EXPECT_EQ(progman.LastEntry().filename(), "g-tool.desktop");
  EXPECT_NE(entry.find("Name=tool\n"), std::string::npos) << entry;
  EXPECT_EQ(entry.find("Icon="), std::string::npos) << entry;
}

// The first manager is destroyed before the second is made, so the second must find the earlier
// item in the existing g.menu and keep it beside the new one.
TEST(ProgramManagerService, ASecondItemJoinsTheItemsAnEarlierRunAdded) {
  TempDir dir;
  {
    platform::ProgramManager first(FoldersIn(dir));
    ASSERT_TRUE(first.Connect());
    ASSERT_TRUE(first.Execute("[CreateGroup(G)][AddItem(/a/one, One)]"));
  }
  platform::ProgramManager second(FoldersIn(dir));
  ASSERT_TRUE(second.Connect());
  ASSERT_TRUE(second.Execute("[CreateGroup(G)][AddItem(/a/two, Two)]"));
  const std::string menu =
      ReadFile((dir.Path() / "config/menus/applications-merged/g.menu").string());
  EXPECT_NE(menu.find("<Filename>g-one.desktop</Filename>"), std::string::npos) << menu;
  EXPECT_NE(menu.find("<Filename>g-two.desktop</Filename>"), std::string::npos) << menu;
}

TEST(ProgramManagerService, RefusesUnknownCommandsAndItemsOutsideAGroup) {
  TempDir dir;
  platform::ProgramManager progman(FoldersIn(dir));
  ASSERT_TRUE(progman.Connect());
  // AddItem before any CreateGroup on this manager is refused, and so is an unknown command.
  // Neither leaves an entry file behind.
  EXPECT_FALSE(progman.Execute("[AddItem(/a/one, One)]"));
  EXPECT_FALSE(progman.Execute("[DeleteGroup(G)]"));
  EXPECT_FALSE(fs::exists(dir.Path() / "data/applications/g-one.desktop"));
}

}  // namespace

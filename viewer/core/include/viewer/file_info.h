#pragma once

#include "viewer/document.h"
#include "viewer/types.h"
#include "base/file_date.h"
#include "base/file_type.h"

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lorvane {

// The name of a recognised kind of file; empty for Unknown.
[[nodiscard]] std::string_view FileTypeName(FileType type);

// Size and date of a file as the disk holds them now; nothing when it is not there.
struct FileFacts {
  FileSize size = 0;
  FileDate date;
};
[[nodiscard]] std::optional<FileFacts> FileFactsOnDisk(const std::string& path);

// Everything the information report shows, gathered beforehand.
struct FileReportInput {
  std::string fileName;
  FileType type = FileType::Unknown;
  std::string extensionDescription;  // from the settings file's "Extensions", may be empty
  std::string association;           // from the system profile's "Extensions", may be empty
  std::optional<FileFacts> facts;    // nothing when the file is gone from the disk
  std::string currentDirectory;
};

// The text of the information report, pieces joined with CR LF as the message box shows it.
[[nodiscard]] std::string FileReportText(const FileReportInput& input);

// Looks up the description the settings file holds for an extension.
using ExtensionDescriber = std::function<std::string(std::string_view extension)>;

// Names the kind of a file from its name and first bytes (the desktop's MIME database on
// the widget side); empty when nothing better than "some data" is known.
using ContentDescriber = std::function<std::string(const std::string& path)>;

// Gathers the report for a viewer's file: the kind from its first bytes, else from the
// description of its extension, else (for a file with an extension nobody described) from
// its name and content; the program the system profile associates with the extension, the
// size and date the disk holds at this moment, and the current directory.
[[nodiscard]] FileReportInput GatherFileReport(const std::string& fileName, FileType type,
                                               const ExtensionDescriber& describe,
                                               const ContentDescriber& describeContent = {});

// The caption of the report's message box.
inline constexpr std::string_view kFileReportCaption = "Lorvane - File Information";

}  // namespace lorvane

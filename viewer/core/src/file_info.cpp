/*
 * Builds the plain-text file report the viewer shows. GatherFileReport collects the inputs: the
 * type's table name or, failing that, a description from the extension or content describer, the
 * association from the system profile's Extensions section, size and modification time from stat,
 * and the current directory. FileReportText then lays these out as labelled lines joined by CRLF.
 * When stat fails, both size and date read as the gone-from-disk text.
 */
#include "viewer/file_info.h"

#include "platform/profile.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace lorvane {

namespace {

constexpr std::array<std::string_view, 18> kTypeNames = {
    "",
    "Word Perfect 5.1 / 5.2",
    "Bitmap graphics file",
    "PKZip compression file",
    "Borland Pascal TPU or TPW link file",
    "Dos or Windows Help file",
    "Executable Program, Library or Module",
    "Program Manager Group File",
    "Executable Com file",
    "Clipart file",
    "PCX graphics file",
    "Quattro Pro Spreadsheet file",
    "VISIO drawing file",
    "ABC Flowcharter drawing/template",
    "Flow Charting 3.0 drawing",
    "CompuServe GIF compressed Image",
    "LZH compressed file",
    "Microsoft Compression",
};
// One name per type code from zero through kLastFileType, so indexing by CodeOf stays inside the
// table for every type up to the last.
static_assert(kTypeNames.size() == static_cast<std::size_t>(CodeOf(kLastFileType)) + 1);

// Both tables hold at most 50 characters of a value.
constexpr std::size_t kExtensionValueCapacity = 51;

constexpr std::string_view kGoneFromDisk = "File no longer found on disk";

}  // namespace

std::string_view FileTypeName(FileType type) { return kTypeNames[static_cast<std::size_t>(CodeOf(type))]; }

std::optional<FileFacts> FileFactsOnDisk(const std::string& path) {
  struct stat info {};
  // A path that no longer exists or cannot be stat'ed gives nullopt, which the report shows as
  // gone from disk.
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileFacts{static_cast<FileSize>(info.st_size), FileDateOf(info.st_mtime)};
}

std::string FileReportText(const FileReportInput& input) {
  std::string type(FileTypeName(input.type));
  // The fallback order is the table name, then the describer text, then the fixed unidentified
  // message.
  if (type.empty()) type = input.extensionDescription;
  if (type.empty()) type = "Unable to identify the file";
  // The labels are padded to one width and the report is shown in a fixed-pitch font, so
  // that the colons stand in one column.
  std::string text = "Name             : " + input.fileName;
  text += "\r\n\r\nType             : " + type;
  text += "\r\nAssociation      : " + (input.association.empty() ? std::string("None") : input.association);
  text += "\r\n\r\nSize             : ";
  if (input.facts) {
    // Integer division truncates, so 1500 bytes reads "1500 bytes [1k]" and 1023 bytes reads
    // "[0k]".
    text += std::to_string(input.facts->size) + " bytes [" + std::to_string(input.facts->size / 1024) + "k]";
  } else {
    text += kGoneFromDisk;
  }
  text += "\r\nLast Modified    : ";
  text += input.facts ? FileDateText(input.facts->date) : std::string(kGoneFromDisk);
  text += "\r\n\r\nCurrent Directory: " + input.currentDirectory;
  return text;
}

FileReportInput GatherFileReport(const std::string& fileName, FileType type,
                                 const ExtensionDescriber& describe,
                                 const ContentDescriber& describeContent) {
  FileReportInput input;
  input.fileName = fileName;
  input.type = type;
  const std::string extension = ExtensionOf(fileName);
  if (!extension.empty()) {
    // The describers run only when the table has no name for the type, and an empty describer
    // function is skipped.
    if (FileTypeName(type).empty()) {
      if (describe) input.extensionDescription = describe(extension);
      // Only a file with an extension reaches the MIME database: the report's kind is that
      // of the extension, and a file without one is left unidentified.
      if (input.extensionDescription.empty() && describeContent) {
        input.extensionDescription = describeContent(fileName);
      }
    }
    // The association is looked up for any file with an extension, whatever its type.
    input.association = platform::ReadSystemProfileString("Extensions", extension, "",
                                                          kExtensionValueCapacity);
  }
  input.facts = FileFactsOnDisk(fileName);
  std::error_code error;
  // The error_code overload does not throw; on failure currentDirectory stays empty and the report
  // line shows nothing after the label.
  const std::filesystem::path current = std::filesystem::current_path(error);
  if (!error) input.currentDirectory = current.string();
  return input;
}

}  // namespace lorvane

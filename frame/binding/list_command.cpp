#include "list_command.h"

#include "library_binding.h"

#include "platform/ui.h"

#include <vector>

namespace lorvane {
namespace {

// Member names are the archive's, not ours: a control byte in one (an escape sequence, a
// line feed) is shown as "?" so it neither drives the terminal nor splits the line.
std::string Printable(const char* text) {
  std::string line = text != nullptr ? text : "";
  for (char& c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return line;
}

}  // namespace

int RunListCommand(const std::string& file, std::ostream& out, std::ostream& err) {
  LibraryBinding binding;
  binding.Bind({.viewBmpPcx = false, .viewGif = false, .viewZip = true}, Edition::Full);
  if (!binding.IsLoaded(OptionalLibrary::Archive)) {
    err << NotLoadedMessage(OptionalLibrary::Archive) << '\n';
    return 2;
  }
  const ArchiveEntries& archive = binding.Archive();
  // Boxes the library shows become lines on the error stream.
  std::vector<std::string> messages;
  auto previous = platform::SetMessageBoxHandler([&messages](const platform::MessageBoxRequest& box) {
    messages.push_back(box.text);
    return platform::BoxAnswer::Ok;
  });
  LineCollection* lines = nullptr;
  switch (archive.isFileAZip(file.c_str())) {
    case LORVAZIP_KIND_ZIP:
      lines = archive.listZipFile(file.c_str());
      break;
    case LORVAZIP_KIND_LZH:
      lines = archive.listLzhFile(file.c_str());
      break;
    default:
      break;
  }
  platform::SetMessageBoxHandler(std::move(previous));
  if (lines == nullptr) {
    err << "File is not in a valid compression format" << '\n';
    return 1;
  }
  const LineCollectionPtr owned(lines, archive.freeLineCollection);
  for (int32_t i = 0; i < owned.Count(); ++i) out << Printable(lines->items[i]) << '\n';
  for (const std::string& message : messages) err << Printable(message.c_str()) << '\n';
  return messages.empty() ? 0 : 1;
}

}  // namespace lorvane

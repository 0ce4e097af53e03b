#include "list_command.h"

#include "library_binding.h"

#include "platform/ui.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

std::string DamagedArchiveText(const std::string& archive, std::int64_t members) {
  return archive + ": the archive is damaged; only the " + std::to_string(members) +
         (members == 1 ? " member" : " members") + " listed could be read";
}

int RunListCommand(const std::string& file, std::ostream& out, std::ostream& err) {
  LibraryBinding binding;
  binding.Bind({.viewBmpPcx = false, .viewGif = false, .viewZip = true}, Edition::Full);
  if (!binding.IsLoaded(OptionalLibrary::Archive)) {
    err << NotLoadedMessage(OptionalLibrary::Archive) << '\n';
    return 2;
  }
  const ArchiveEntries& archive = binding.Archive();
  // A file that is not there, or may not be read, is no question of its format.
  if (struct stat info {}; ::stat(file.c_str(), &info) != 0) {
    const int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      err << file << ": not found" << '\n';
    } else {
      err << "Could not read " << file << ": " << std::strerror(error) << '\n';
    }
    return 1;
  }
  if (const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); fd < 0) {
    err << "Could not read " << file << ": " << std::strerror(errno) << '\n';
    return 1;
  } else {
    ::close(fd);
  }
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
  if (lines->damaged != 0) err << Printable(DamagedArchiveText(file, owned.Count()).c_str()) << '\n';
  return messages.empty() && lines->damaged == 0 ? 0 : 1;
}

}  // namespace lorvane

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lorvane {

// The desktop's own default application for a file, found as freedesktop.org's MIME
// application rules say: the file's type, the type's defaults in the mimeapps.list files,
// then the applications' own claims in mimeinfo.cache; the program is the one the desktop
// entry's Exec line names.
struct DesktopApplication {
  std::string id;    // the desktop entry's file name, "org.example.Viewer.desktop"
  std::string name;  // its Name
  std::vector<std::string> argv;  // the Exec line for the file, ready to start
};

[[nodiscard]] std::optional<DesktopApplication> DefaultApplicationFor(const std::string& path);

// How the information report shows such an association.
[[nodiscard]] std::string AssociationText(const DesktopApplication& application);

}  // namespace lorvane

#include "desktop_apps.h"
#include "settings/settings.h"
#include "platform/ui.h"
#include "viewer/file_info.h"
#include "viewer/search_commands.h"
#include "viewer/view_window.h"
#include "setup/installer.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>

#include <algorithm>
#include <cctype>

namespace lorvane {
namespace {

bool SameLetters(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) {
    return std::toupper(x) == std::toupper(y);
  });
}

// The rows setup writes, for a settings file that setup never filled.
std::string BuiltInDescription(std::string_view extension) {
  for (const setup::ExtensionRow& row : setup::kExtensionRows) {
    if (SameLetters(row.key, extension)) return std::string(row.description);
  }
  return {};
}

// The shared MIME database's name for the file, from its name and, where the name is not
// enough, its first bytes. The catch-all "unknown data" type names nothing.
std::string MimeDescription(const std::string& path) {
  const QMimeType type = QMimeDatabase().mimeTypeForFile(QFileInfo(QString::fromStdString(path)));
  if (!type.isValid() || type.isDefault()) return {};
  return type.comment().toStdString();
}

}  // namespace

void ShowFileInformation(ViewWindow& viewer) {
  const SettingsStore store = viewer.Store();
  const auto describe = [&store](std::string_view extension) {
    std::string description = store.ExtensionDescription(extension);
    return description.empty() ? BuiltInDescription(extension) : description;
  };
  FileReportInput input = GatherFileReport(viewer.FileName(), viewer.Doc().Type(), describe, &MimeDescription);
  // Execute falls back on the desktop's default application; the report names it too.
  if (input.association.empty() && !ExtensionOf(viewer.FileName()).empty()) {
    if (std::optional<DesktopApplication> application = DefaultApplicationFor(viewer.FileName())) {
      input.association = AssociationText(*application);
    }
  }
  // How the text modes read the file, and whether that was chosen or found.
  std::string text = FileReportText(input);
  text += "\r\nEncoding         : " + std::string(EncodingName(viewer.Doc().Encoding()));
  text += viewer.Doc().EncodingChoice() ? " (chosen)" : " (detected)";
  platform::MessageBoxRequest box{text, std::string(kFileReportCaption),
                                  platform::BoxIcon::None, platform::BoxButtons::Ok, platform::Beep::No};
  box.font = platform::BoxFont::FixedPitch;
  platform::ShowMessageBox(box);
}

}  // namespace lorvane

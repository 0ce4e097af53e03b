#include "desktop_apps.h"
#include "settings/settings.h"
#include "platform/ui.h"
#include "viewer/file_info.h"
#include "viewer/search_commands.h"
#include "viewer/view_window.h"

namespace lorvane {

void ShowFileInformation(ViewWindow& viewer) {
  const SettingsStore store = viewer.Store();
  FileReportInput input =
      GatherFileReport(viewer.FileName(), viewer.TypeCode(),
                       [&store](std::string_view extension) { return store.ExtensionDescription(extension); });
  // Execute falls back on the desktop's default application; the report names it too.
  if (input.association.empty() && !ExtensionOf(viewer.FileName()).empty()) {
    if (std::optional<DesktopApplication> application = DefaultApplicationFor(viewer.FileName())) {
      input.association = AssociationText(*application);
    }
  }
  platform::MessageBoxRequest box{FileReportText(input), std::string(kFileReportCaption),
                                  platform::BoxIcon::None, platform::BoxButtons::Ok, platform::Beep::No};
  box.font = platform::BoxFont::FixedPitch;
  platform::ShowMessageBox(box);
}

}  // namespace lorvane

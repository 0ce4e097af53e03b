#include "settings/settings.h"
#include "platform/ui.h"
#include "viewer/file_info.h"
#include "viewer/search_commands.h"
#include "viewer/view_window.h"

namespace lorvane {

void ShowFileInformation(ViewWindow& viewer) {
  const SettingsStore store = viewer.Store();
  const FileReportInput input =
      GatherFileReport(viewer.FileName(), viewer.TypeCode(),
                       [&store](std::string_view extension) { return store.ExtensionDescription(extension); });
  platform::ShowMessageBox({FileReportText(input), std::string(kFileReportCaption), platform::BoxIcon::None,
                            platform::BoxButtons::Ok, platform::Beep::No});
}

}  // namespace lorvane

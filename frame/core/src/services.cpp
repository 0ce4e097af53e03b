#include "frame/services.h"

namespace lorvane {

Services Services::StartedIn(const std::filesystem::path& workingDir) {
  return Services(SettingsStore::Locate(workingDir));
}

}  // namespace lorvane

/*
 * Services owns the settings store at a given path and a library binding. StartedIn finds that
 * path from the working directory.
 */
#include "frame/services.h"

#include "library_binding.h"

namespace lorvane {

Services::Services(std::string settingsPath)
    : settings_(std::move(settingsPath)), libraries_(std::make_unique<LibraryBinding>()) {}

Services::~Services() = default;
Services::Services(Services&&) noexcept = default;
Services& Services::operator=(Services&&) noexcept = default;

Services Services::StartedIn(const std::filesystem::path& workingDir) {
  return Services(SettingsStore::Locate(workingDir));
}

}  // namespace lorvane

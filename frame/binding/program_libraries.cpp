#include "program_libraries.h"

#include "frame/settings.h"

namespace lorvane {

LibraryBinding& Libraries() {
  static LibraryBinding binding;
  return binding;
}

void BindLibraries(const SettingsStore& store) {
  Settings settings;
  store.ReadConstruction(settings);
  Libraries().Bind(store.ReadLibrarySwitches(),
                   settings.IsZelkonEdition() ? Edition::Zelkon : Edition::Full);
}

void ReleaseLibraries() { Libraries().Release(); }

}  // namespace lorvane

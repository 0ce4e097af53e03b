#include "program_libraries.h"

#include "settings/settings.h"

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

const ArchiveEntries* LoadedArchive() {
  const LibraryBinding& binding = Libraries();
  if (!binding.IsLoaded(OptionalLibrary::Archive)) return nullptr;
  const ArchiveEntries& e = binding.Archive();
  const bool complete = e.isFileAZip != nullptr && e.listZipFile != nullptr && e.listLzhFile != nullptr &&
                        e.searchZipFile != nullptr && e.searchLzhFile != nullptr &&
                        e.extractZipFile != nullptr && e.extractLzhFile != nullptr &&
                        e.extractMSFile != nullptr;
  return complete ? &e : nullptr;
}

void ReleaseLibraries() { Libraries().Release(); }

}  // namespace lorvane

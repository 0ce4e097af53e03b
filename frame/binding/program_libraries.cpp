/*
 * Connects the settings store to the library binding and tells whether the archive library is
 * usable. BindLibraries reads the construction settings only to choose the edition.
 */
#include "program_libraries.h"

#include "settings/settings.h"

namespace lorvane {

void BindLibraries(LibraryBinding& libraries, const SettingsStore& store) {
  Settings settings;
  store.ReadConstruction(settings);
  libraries.Bind(store.ReadLibrarySwitches(),
                   settings.IsZelkonEdition() ? Edition::Zelkon : Edition::Full);
}

const ArchiveEntries* LoadedArchive(const LibraryBinding& binding) {
  if (!binding.IsLoaded(OptionalLibrary::Archive)) return nullptr;
  const ArchiveEntries& e = binding.Archive();
  // freeLineCollection is not part of this check, so a complete result may still have it null.
  const bool complete = e.isFileAZip != nullptr && e.listZipFile != nullptr && e.listLzhFile != nullptr &&
                        e.searchZipFile != nullptr && e.searchLzhFile != nullptr &&
                        e.extractZipFile != nullptr && e.extractLzhFile != nullptr &&
                        e.extractMSFile != nullptr;
  return complete ? &e : nullptr;
}

}  // namespace lorvane

#pragma once

#include "disksearch/search_list.h"
#include "printing/print_service.h"
#include "settings/settings.h"
#include "viewer/viewer_state.h"

#include <filesystem>
#include <memory>
#include <string>

namespace lorvane {

class LibraryBinding;

// What the program's parts share for one run, made once by main and handed by reference to
// the frame and the command-line forms: above all the settings file, located once at start,
// and what the viewers have in common. Nothing of it lives in statics, so two services
// objects in one process (tests) share no state.
class Services {
 public:
  // The settings file of a program started in `workingDir`, picked as SettingsStore::Locate
  // picks it (an empty directory leaves it to the Windows directory).
  [[nodiscard]] static Services StartedIn(const std::filesystem::path& workingDir);

  explicit Services(std::string settingsPath);
  ~Services();
  Services(Services&&) noexcept;
  Services& operator=(Services&&) noexcept;

  [[nodiscard]] const SettingsStore& Store() const { return settings_; }
  [[nodiscard]] const std::string& SettingsPath() const { return settings_.Path(); }
  // The viewers' fonts, last file directory and last in-file search.
  [[nodiscard]] ViewerState& Viewers() { return viewers_; }
  // The lines of the last disk search, walked by Next and Previous.
  [[nodiscard]] SearchList& SearchResults() { return searchResults_; }
  // Which print job runs: one at a time in the program.
  [[nodiscard]] PrintService& Printing() { return printing_; }
  // The optional libraries, bound once at start by main and released when it ends.
  [[nodiscard]] LibraryBinding& Libraries() { return *libraries_; }

 private:
  SettingsStore settings_;
  ViewerState viewers_;
  SearchList searchResults_;
  PrintService printing_;
  std::unique_ptr<LibraryBinding> libraries_;
};

}  // namespace lorvane

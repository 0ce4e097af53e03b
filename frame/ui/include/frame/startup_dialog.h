#pragma once

#include <QDialog>

#include <functional>
#include <string>

namespace Ui {
class StartupDialog;
}

namespace lorvane {

struct Settings;

// The two disk searches the start-up can begin with.
enum class StartupSearch { Files, Words };

// Runs the disk search dialog owned by `owner` with the start-up's fields and hands back
// the file the user chose, or empty. The disk search feature gives the frame one; without
// one the start-up's disk searches are greyed and their switches refused.
using StartupDiskSearch = std::function<std::string(QWidget* owner, StartupSearch search)>;

// The dialog "STARTUP": the three recent files, the disk searches, an empty start and the
// way out. It only decides; the frame opens the file or ends the program afterwards.
class StartupDialog : public QDialog {
  Q_OBJECT

 public:
  StartupDialog(const Settings& settings, StartupDiskSearch search, QWidget* parent = nullptr);
  ~StartupDialog() override;

  // The file to open, empty for none.
  [[nodiscard]] const std::string& FileToOpen() const { return fileToOpen_; }
  // "&Close Lorvane" was chosen: the program ends.
  [[nodiscard]] bool CloseRequested() const { return closeRequested_; }

 private:
  void Choose(std::string file);
  void Search(StartupSearch search);

  Ui::StartupDialog* ui_;
  StartupDiskSearch search_;
  std::string fileToOpen_;
  bool closeRequested_ = false;
};

}  // namespace lorvane

#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "platform/progman.h"
#include "setup/installer.h"

namespace Ui {
class InstallDialog;
}

namespace setup {

// The installer's About box "ABOUT": the program's name and Continue.
class SetupAboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SetupAboutDialog(QWidget* parent = nullptr);
};

// The main window of `setup`: the source and target directories, the hex editor box,
// Start Install and Cancel. The install itself runs in Installer; this window shows it.
class InstallDialog : public QDialog, public InstallView {
  Q_OBJECT

 public:
  // `programPath`: the running program, whose folder is the first source directory.
  explicit InstallDialog(const QString& programPath, QWidget* parent = nullptr);
  ~InstallDialog() override;

  // Opens the program-manager conversation (a box says when there is none), shows the
  // About box until Continue, and fills the two directory fields.
  void SetUp();

  // How SetUp shows the About box; a modal SetupAboutDialog unless replaced.
  void SetAboutRunner(std::function<void(QWidget* owner)> runner) {
    aboutRunner_ = std::move(runner);
  }

  // The menu folders the program-manager service writes to (the user's own by default).
  void SetMenuFolders(const platform::MenuFolders& folders) {
    progman_ = platform::ProgramManager(folders);
  }

  [[nodiscard]] InstallOutcome LastOutcome() const { return lastOutcome_; }

  // InstallView
  void OpenStatus() override;
  void UpdateStatus(double percent, const std::string& text) override;
  [[nodiscard]] bool PollCancel() override;
  void CloseStatus() override;
  void SetStatusLine(const std::string& text) override;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void Install();

  std::unique_ptr<Ui::InstallDialog> ui_;
  QString programPath_;
  platform::ProgramManager progman_;
  std::function<void(QWidget*)> aboutRunner_;
  struct Status;
  std::unique_ptr<Status> status_;
  bool installing_ = false;
  InstallOutcome lastOutcome_ = InstallOutcome::Stopped;
};

}  // namespace setup

#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "platform/progman.h"
#include "setup/installer.h"

namespace Ui {
class InstallDialog;
}

namespace lorvane {
class Job;
}

namespace setup {

// The installer's About box "ABOUT": the program's name and Continue.
class SetupAboutDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SetupAboutDialog(QWidget* parent = nullptr);
};

// The main window of `setup`: the source and target directories, the hex editor box,
// Start Install and Cancel. The install itself runs in Installer; this window checks the
// fields, runs the copy as a job under the status dialog and shows the final box.
class InstallDialog : public QDialog {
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
  // From Start Install until installEnded.
  [[nodiscard]] bool Installing() const { return installing_; }

  // The line under the fields that says what the install is doing.
  void SetStatusLine(const std::string& text);

 signals:
  // An install started with Start Install has ended, as LastOutcome says.
  void installEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  void Install();
  void EndInstall(InstallOutcome outcome);

  std::unique_ptr<Ui::InstallDialog> ui_;
  QString programPath_;
  platform::ProgramManager progman_;
  std::function<void(QWidget*)> aboutRunner_;
  class WindowSide;
  class JobSide;
  std::unique_ptr<WindowSide> windowSide_;
  std::unique_ptr<Installer> installer_;
  lorvane::Job* job_ = nullptr;
  bool installing_ = false;
  InstallOutcome lastOutcome_ = InstallOutcome::Stopped;
};

}  // namespace setup

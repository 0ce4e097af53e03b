#include "setup/install_dialog.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>

#include "platform/ui.h"
#include "progress/status_dialog.h"
#include "ui_about.h"
#include "ui_install.h"

namespace setup {

// The install's progress goes to the program-wide status dialog of the Percent kind,
// owned by this window, which it disables while it shows.
struct InstallDialog::Status {
  lorvane::StatusDialog dialog{lorvane::StatusKind::Percent};
};

SetupAboutDialog::SetupAboutDialog(QWidget* parent) : QDialog(parent) {
  Ui::SetupAboutDialog ui;
  ui.setupUi(this);
  ui.productNameLabel->setText("\n" + QString::fromStdString(std::string(kItemName)));
  connect(ui.continueButton, &QPushButton::clicked, this, &QDialog::accept);
}

InstallDialog::InstallDialog(const QString& programPath, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::InstallDialog>()),
      programPath_(programPath),
      aboutRunner_([](QWidget* owner) { SetupAboutDialog(owner).exec(); }),
      status_(std::make_unique<Status>()) {
  ui_->setupUi(this);
  setWindowIcon(QIcon(":/setup/lorvane.png"));
  connect(ui_->installButton, &QPushButton::clicked, this, &InstallDialog::Install);
  connect(ui_->cancelButton, &QPushButton::clicked, this, &InstallDialog::reject);
}

InstallDialog::~InstallDialog() = default;

void InstallDialog::SetUp() {
  if (!progman_.Connect()) {
    platform::ShowMessageBox({std::string(kNoProgramManager), "Error",
                              platform::BoxIcon::Exclamation, platform::BoxButtons::Ok,
                              platform::Beep::No});
  }
  aboutRunner_(this);
  ui_->sourceDirEdit->setText(
      QString::fromStdString(DefaultSourceText(programPath_.toStdString())));
  ui_->targetDirEdit->setText(QString::fromStdString(DefaultTargetText()));
}

void InstallDialog::Install() {
  if (installing_) return;
  installing_ = true;
  Installer installer(*this, &progman_);
  lastOutcome_ =
      installer.Run({ui_->sourceDirEdit->text().toStdString(),
                     ui_->targetDirEdit->text().toStdString(), ui_->hexEditorCheck->isChecked()});
  installing_ = false;
  // A run that reached its final message ends the program; a stopped one lets the user
  // correct the fields and try again.
  if (lastOutcome_ != InstallOutcome::Stopped) done(QDialog::Accepted);
}

void InstallDialog::OpenStatus() {
  // Without the dialog the copy still runs; its updates then show nowhere.
  [[maybe_unused]] const bool opened = status_->dialog.Open(this);
}

void InstallDialog::UpdateStatus(double percent, const std::string& text) {
  status_->dialog.Update(percent, text);
}

bool InstallDialog::PollCancel() { return status_->dialog.PollCancel(); }

void InstallDialog::CloseStatus() { status_->dialog.Close(); }

void InstallDialog::SetStatusLine(const std::string& text) {
  ui_->progressLabel->setText(QString::fromStdString(text));
  ui_->progressLabel->repaint();
}

void InstallDialog::closeEvent(QCloseEvent* event) {
  // While files are copied the status dialog's Cancel is the way out.
  if (installing_) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

void InstallDialog::reject() {
  if (!installing_) QDialog::reject();
}

}  // namespace setup

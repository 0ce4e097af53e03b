#include "setup/install_dialog.h"

#include <QCloseEvent>
#include <QIcon>
#include <QLabel>

#include "platform/ui.h"
#include "progress/job.h"
#include "ui_about.h"
#include "ui_install.h"

#include <memory>

namespace setup {

// The install's steps on the GUI thread, before and after the copy: their boxes come
// straight up. The status dialog belongs to the job, which has closed it by the time
// Finish runs.
class InstallDialog::WindowSide : public InstallView {
 public:
  explicit WindowSide(InstallDialog& window) : window_(window) {}
  void OpenStatus() override {}
  void UpdateStatus(double /*percent*/, const std::string& /*text*/) override {}
  [[nodiscard]] bool PollCancel() override { return false; }
  void CloseStatus() override {}
  void SetStatusLine(const std::string& text) override { window_.SetStatusLine(text); }

 private:
  InstallDialog& window_;
};

// The copy's side, on the job's thread: progress to the status dialog of the Percent
// kind (which disables this window while it shows), the status line and the question
// after a failed copy to the GUI thread, Cancel from the job.
class InstallDialog::JobSide : public InstallView {
 public:
  JobSide(InstallDialog& window, lorvane::JobContext& job) : window_(window), job_(job) {}
  void OpenStatus() override {}
  void UpdateStatus(double percent, const std::string& text) override { job_.Progress(percent, text); }
  [[nodiscard]] bool PollCancel() override { return job_.StopRequested(); }
  void CloseStatus() override {}
  void SetStatusLine(const std::string& text) override {
    job_.Deliver([window = &window_, text] { window->SetStatusLine(text); });
  }
  [[nodiscard]] bool AskToContinue(const std::string& what) override {
    return job_.Ask<bool>([what] { return AskToContinueBox(what); }, false);
  }

 private:
  InstallDialog& window_;  // touched only by what runs on the GUI thread
  lorvane::JobContext& job_;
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
      windowSide_(std::make_unique<WindowSide>(*this)) {
  ui_->setupUi(this);
  setWindowIcon(QIcon(":/setup/lorvane.png"));
  connect(ui_->installButton, &QPushButton::clicked, this, &InstallDialog::Install);
  connect(ui_->cancelButton, &QPushButton::clicked, this, &InstallDialog::reject);
}

InstallDialog::~InstallDialog() {
  // A copy still running is abandoned before the installer it works in goes.
  delete job_;
}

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
  delete job_;
  job_ = nullptr;
  installer_ = std::make_unique<Installer>(*windowSide_, &progman_);
  const std::optional<InstallPlan> plan =
      installer_->Prepare({ui_->sourceDirEdit->text().toStdString(), ui_->targetDirEdit->text().toStdString(),
                           ui_->hexEditorCheck->isChecked()});
  if (!plan) {
    EndInstall(InstallOutcome::Stopped);
    return;
  }
  job_ = new lorvane::Job(this);
  job_->ShowStatus(lorvane::StatusKind::Percent);
  auto work = std::make_shared<InstallWork>();
  connect(job_, &lorvane::Job::finished, this, [this, work] {
    EndInstall(work->stopped ? InstallOutcome::Stopped : installer_->Finish(*work));
  });
  job_->Start([this, installer = installer_.get(), plan = *plan, work](lorvane::JobContext& job) {
    JobSide side(*this, job);
    const InstallWork done = installer->Work(plan, side);
    job.Deliver([work, done] { *work = done; });
  });
}

void InstallDialog::EndInstall(InstallOutcome outcome) {
  lastOutcome_ = outcome;
  installing_ = false;
  // A run that reached its final message ends the program; a stopped one lets the user
  // correct the fields and try again.
  if (lastOutcome_ != InstallOutcome::Stopped) done(QDialog::Accepted);
  emit installEnded();
}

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

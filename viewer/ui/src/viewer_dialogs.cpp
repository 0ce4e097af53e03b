/*
 * Implements two modal Qt dialogs and the line-number parser the save dialog uses. FileSaveDialog
 * starts with a given range, lets Browse fill the file name through ChooseFile, and on Save checks
 * the name, any existing file, the heading and the range before storing a SaveRequest and
 * accepting. Callers read Request() afterwards. InputBoxDialog shows a prompt and hint, and Run
 * blocks until OK or Cancel.
 */
#include "viewer_dialogs.h"

#include "platform/ui.h"
#include "ui_filesave.h"
#include "ui_inputbox.h"
#include "viewer/file_dialogs.h"

#include <sys/stat.h>

#include <charconv>

namespace lorvane {

// Only spaces are skipped, not tabs, and empty or all-blank text gives nothing. from_chars refuses
// trailing text and values beyond int64, so " 12" gives 12 but "12 " fails; "-3" parses and then
// fails the check against 1.
std::optional<LineNumber> ParseLineNumber(const std::string& text) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return std::nullopt;
  std::int64_t value = 0;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || value < 1) return std::nullopt;
  return LineFromShown(value);
}

FileSaveDialog::FileSaveDialog(QWidget* parent, const SettingsStore& store, LineNumber first,
                               LineNumber last, LineCount lineCount)
    : QDialog(parent), ui_(std::make_unique<Ui::FILESAVE>()), store_(store), lineCount_(lineCount) {
  ui_->setupUi(this);
  // Seeding the range here means Request() still holds the initial lines, not accepted, if the
  // user cancels.
  request_.first = first;
  request_.last = last;
  ui_->fromLineEdit->setText(QString::number(ShownNumber(first)));
  ui_->toLineEdit->setText(QString::number(ShownNumber(last)));
  connect(ui_->saveButton, &QPushButton::clicked, this, &FileSaveDialog::Save);
  connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  connect(ui_->browseButton, &QPushButton::clicked, this, &FileSaveDialog::Browse);
}

FileSaveDialog::~FileSaveDialog() = default;

void FileSaveDialog::Browse() {
  std::string name = ChooseFile(FileDialogKind::SaveFile, {}, store_, this);
  if (!name.empty()) ui_->fileNameEdit->setText(QString::fromStdString(name));
}

void FileSaveDialog::Save() {
  // Reset so that a refused attempt leaves Request() marked not accepted.
  request_.accepted = false;
  const std::string name = ui_->fileNameEdit->text().toStdString();
  if (name.empty()) {
    platform::ErrorBox("No File name entered, enter a name or press Cancel");
    return;
  }
  struct stat info {};
  // A failing stat is taken as a new file, so no overwrite question is asked; only the owner write
  // bit is tested.
  if (stat(name.c_str(), &info) == 0) {
    if ((info.st_mode & S_IWUSR) == 0) {
      platform::ErrorBox("File is read only, can not update it!");
      return;
    }
    if (!platform::QuestionBox("File exists, do you want to overwrite it?")) return;
  }
  const std::string heading = ui_->headingEdit->text().toStdString();
  // size() counts UTF-8 bytes, so a non-ASCII heading reaches the limit sooner.
  if (heading.size() > 50) {
    platform::ErrorBox("Heading can only be 50 chars in length");
    return;
  }
  const std::optional<LineNumber> first = ParseLineNumber(ui_->fromLineEdit->text().toStdString());
  const std::optional<LineNumber> last = ParseLineNumber(ui_->toLineEdit->text().toStdString());
  // Negative numbers name no line either, and neither does a range that begins after the
  // last line: it would write an empty file.
  if (!first || !last || *last < *first || *first >= LineAfter(lineCount_)) {
    platform::ErrorBox("Start or End Line Number is Invalid");
    return;
  }
  // The request is replaced only after every check passes; accept() then closes the dialog as
  // Accepted.
  request_ = SaveRequest{name, heading, *first, *last, true};
  accept();
}

InputBoxDialog::InputBoxDialog(QWidget* parent, const std::string& prompt, const std::string& hint)
    : QDialog(parent), ui_(std::make_unique<Ui::INPUTBOX>()) {
  ui_->setupUi(this);
  ui_->promptLabel->setText(QString::fromStdString(prompt));
  ui_->hintLabel->setText(QString::fromStdString(hint));
  connect(ui_->okButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  ui_->answerEdit->setFocus();
}

InputBoxDialog::~InputBoxDialog() = default;

std::string InputBoxDialog::Run() {
  // An accepted empty answer returns the same empty string as a cancel.
  if (exec() != QDialog::Accepted) return {};
  return ui_->answerEdit->text().toStdString();
}

}  // namespace lorvane

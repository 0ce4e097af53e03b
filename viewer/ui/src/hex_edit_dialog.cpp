/*
 * A dialog that edits one hex-view line through two linked fields, the hex pairs and the
 * characters they stand for. Typing a field to its full length rewrites the other; Restore puts
 * back the fields the line started with, and Ok has AcceptHexEdit check both and, when something
 * changed, builds the edited line. EditHexLine opens it on a viewer line and writes an accepted
 * change into the viewer's lines, marking them hex-modified.
 */
#include "viewer/hex_edit_dialog.h"

#include "platform/ui.h"
#include "ui_hexedit.h"
#include "viewer/hex_edit.h"
#include "viewer/lg_list_box.h"
#include "viewer/search_dialogs.h"
#include "viewer/view_window.h"

#include <QFontDatabase>

namespace lorvane {

HexEditDialog::HexEditDialog(QWidget* parent, const std::string& line)
    : QDialog(parent),
      ui_(std::make_unique<Ui::HEXEDIT>()),
      line_(line),
      startHex_(HexFieldOf(line)),
      startChars_(CharFieldOf(line)) {
  ui_->setupUi(this);
  // Pairs and characters line up only in a fixed-pitch font.
  const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  ui_->hexEdit->setFont(fixed);
  ui_->charsEdit->setFont(fixed);
  // Stays false unless Ok succeeds, so Cancel or closing the window leaves Accepted false.
  accepted_ = false;
  ui_->hexEdit->setText(TextOfBytes(startHex_));
  ui_->charsEdit->setText(TextOfBytes(startChars_));
  // textEdited fires for the user's typing only, never for the updates made here, so one
  // edit's update cannot start the other's.
  connect(ui_->hexEdit, &QLineEdit::textEdited, this, &HexEditDialog::HexTyped);
  connect(ui_->charsEdit, &QLineEdit::textEdited, this, &HexEditDialog::CharsTyped);
  connect(ui_->restoreButton, &QPushButton::clicked, this, &HexEditDialog::Restore);
  connect(ui_->okButton, &QPushButton::clicked, this, &HexEditDialog::Ok);
  connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

HexEditDialog::~HexEditDialog() = default;

void HexEditDialog::CharsTyped() {
  const std::string chars = BytesOfTypedText(ui_->charsEdit->text());
  // A field shorter or longer than its full length is taken as still being typed, and the other
  // field is left as it is.
  if (chars.size() != kCharFieldLength) return;
  ui_->hexEdit->setText(TextOfBytes(HexFromChars(chars, startChars_, startHex_)));
}

void HexEditDialog::HexTyped() {
  std::string hex = BytesOfTypedText(ui_->hexEdit->text());
  if (hex.size() != kHexFieldLength) return;
  // Lower-case letters are raised first, so "ab" is read as "AB".
  for (char& c : hex) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  if (std::optional<std::string> chars = CharsFromHex(hex)) {
    ui_->charsEdit->setText(TextOfBytes(*chars));
    return;
  }
  // An invalid character discards the whole typed hex field, not only the bad pair, before the
  // error box shows.
  ui_->hexEdit->setText(TextOfBytes(startHex_));
  platform::ErrorBox("Invalid Hex Character typed, only 0123456789ABCDEF allowed");
}

void HexEditDialog::Restore() {
  ui_->hexEdit->setText(TextOfBytes(startHex_));
  ui_->charsEdit->setText(TextOfBytes(startChars_));
}

void HexEditDialog::Ok() {
  const HexEditOutcome outcome = AcceptHexEdit(BytesOfTypedText(ui_->hexEdit->text()),
                                               BytesOfTypedText(ui_->charsEdit->text()), startHex_);
  if (!outcome.error.empty()) {
    platform::ErrorBox(outcome.error);
    return;
  }
  if (outcome.changed) editedLine_ = ReplaceHexFields(line_, outcome.hexField, outcome.charField);
  accepted_ = true;
  accept();
}

bool EditHexLine(ViewWindow& viewer, LineNumber line) {
  const std::string text = viewer.List().GetLineText(line);
  // Empty text, which GetLineText gives for a line out of range, opens no dialog.
  if (text.empty()) return false;
  HexEditDialog dialog(&viewer, text);
  dialog.exec();
  if (!dialog.Accepted() || !dialog.Changed()) return false;
  viewer.Lines().SetEditedLine(line, dialog.EditedLine());
  viewer.SetHexModified(true);
  return true;
}

}  // namespace lorvane

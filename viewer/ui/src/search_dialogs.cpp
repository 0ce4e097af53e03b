/*
 * Two modal Qt dialogs edit a shared SearchRequest in place. Each constructor fills its controls
 * from the request and clears accepted. Ok checks the typed entries, writes them back, and sets
 * accepted only when every check passes. Typed characters become one byte each through
 * Windows-1252, and TextOfBytes maps stored bytes back, so a request round-trips through the edit
 * boxes. RunSearchDialog picks the hex dialog in hex mode and the text dialog otherwise.
 */
#include "viewer/search_dialogs.h"

#include "viewer/text_decode.h"
#include "platform/ui.h"
#include "ui_asciisearch.h"
#include "ui_hexsearch.h"

#include <QCheckBox>

#include <array>
#include <string>

namespace lorvane {

namespace {

// Checks a search text as the dialogs take it: a literal up to kMaxSearchText bytes, an
// expression up to kMaxSearchExpression that its engine accepts. Returns the message for
// the error box, or an empty text.
std::string CheckSearchText(const std::string& text, bool regex, CaseSensitivity sensitivity,
                            const char* tooLong) {
  // Literals and expressions have separate limits; a regex gets a message built here, a literal
  // gets the caller's tooLong text.
  if (text.size() > (regex ? kMaxSearchExpression : kMaxSearchText)) {
    return regex ? "Regular expression can only be " + std::to_string(kMaxSearchExpression) + " chars in length"
                 : std::string(tooLong);
  }
  // A throwaway request lets SearchExpressionError test the text with the chosen options without
  // touching the shared request before it is accepted.
  SearchRequest trial;
  trial.searchText = text;
  trial.regex = regex;
  trial.caseSensitivity = sensitivity;
  return SearchExpressionError(trial);
}

CaseSensitivity SensitivityOf(const QCheckBox* check) {
  return check->isChecked() ? CaseSensitivity::Sensitive : CaseSensitivity::Insensitive;
}

}  // namespace

std::string BytesOfTypedText(const QString& text) {
  std::string bytes;
  // Each QChar yields exactly one byte, so the final size is known in advance.
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (QChar c : text) bytes.push_back(Windows1252ByteOf(c.unicode()));
  return bytes;
}

QString TextOfBytes(const std::string& bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (char c : bytes) {
    // Going through unsigned char keeps bytes 0x80 to 0xFF from being read as negative values.
    const auto b = static_cast<unsigned char>(c);
    text.append(QChar(static_cast<char16_t>(DecodeChar(TextEncoding::Windows1252, &b, 1).code)));
  }
  return text;
}

AsciiSearchDialog::AsciiSearchDialog(QWidget* parent, SearchRequest& request)
    : QDialog(parent), ui_(std::make_unique<Ui::ASCIISEARCH>()), request_(request) {
  ui_->setupUi(this);
  // Cleared at once, so cancelling or closing the dialog leaves the request not accepted, and
  // StartSearch then ignores a search from the top.
  request_.accepted = false;
  ui_->searchTextEdit->setText(TextOfBytes(request_.searchText));
  ui_->caseSensitiveCheck->setChecked(request_.caseSensitivity == CaseSensitivity::Sensitive);
  ui_->regexCheck->setChecked(request_.regex);
  connect(ui_->okButton, &QPushButton::clicked, this, &AsciiSearchDialog::Ok);
  connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

AsciiSearchDialog::~AsciiSearchDialog() = default;

void AsciiSearchDialog::Ok() {
  std::string text = BytesOfTypedText(ui_->searchTextEdit->text());
  const bool regex = ui_->regexCheck->isChecked();
  const CaseSensitivity sensitivity = SensitivityOf(ui_->caseSensitiveCheck);
  if (const std::string message =
          CheckSearchText(text, regex, sensitivity, "Ascii search string can only be 40 chars in length");
      !message.empty()) {
    platform::ErrorBox(message);
    return;
  }
  // The request changes only after the checks pass, so a refused entry leaves the previous search
  // as it was.
  request_.searchText = std::move(text);
  request_.caseSensitivity = sensitivity;
  request_.regex = regex;
  // The text dialog always stores PlainText, which the hex dialog later shows with its text box
  // checked.
  request_.kind = SearchKind::PlainText;
  request_.accepted = true;
  accept();
}

HexSearchDialog::HexSearchDialog(QWidget* parent, SearchRequest& request)
    : QDialog(parent), ui_(std::make_unique<Ui::HEXSEARCH>()), request_(request) {
  ui_->setupUi(this);
  request_.accepted = false;
  ui_->hexPairsEdit->setText(TextOfBytes(request_.hexPattern));
  ui_->searchTextEdit->setText(TextOfBytes(request_.searchText));
  const SearchKind kind = request_.kind;
  // PlainText, HexChars and HexBoth check the text box; HexPairs and HexBoth check the hex box.
  ui_->searchTextCheck->setChecked(kind == SearchKind::PlainText || kind == SearchKind::HexChars ||
                                   kind == SearchKind::HexBoth);
  ui_->searchHexCheck->setChecked(kind == SearchKind::HexPairs || kind == SearchKind::HexBoth);
  ui_->caseSensitiveCheck->setChecked(request_.caseSensitivity == CaseSensitivity::Sensitive);
  ui_->regexCheck->setChecked(request_.regex);
  connect(ui_->okButton, &QPushButton::clicked, this, &HexSearchDialog::Ok);
  connect(ui_->cancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

HexSearchDialog::~HexSearchDialog() = default;

void HexSearchDialog::Ok() {
  const bool pairs = ui_->searchHexCheck->isChecked();
  const bool text = ui_->searchTextCheck->isChecked();
  // With neither box marked the previous kind stays.
  if (pairs && text) request_.kind = SearchKind::HexBoth;
  else if (pairs) request_.kind = SearchKind::HexPairs;
  else if (text) request_.kind = SearchKind::HexChars;
  // Read after the update, so with both boxes unchecked the checks below follow the previous kind.
  const SearchKind kind = request_.kind;
  const bool regex = ui_->regexCheck->isChecked();
  const CaseSensitivity sensitivity = SensitivityOf(ui_->caseSensitiveCheck);
  if (kind == SearchKind::HexChars || kind == SearchKind::HexBoth) {
    std::string typed = BytesOfTypedText(ui_->searchTextEdit->text());
    const char* lengthError = "Ascii search string entry error: 1-40 chars in length";
    // An empty entry is refused here, since the length and expression checks do not test for it.
    const std::string message =
        typed.empty() ? std::string(lengthError) : CheckSearchText(typed, regex, sensitivity, lengthError);
    if (!message.empty()) {
      platform::ErrorBox(message);
      return;
    }
    request_.searchText = std::move(typed);
  }
  if (kind == SearchKind::HexPairs || kind == SearchKind::HexBoth) {
    std::string typed = BytesOfTypedText(ui_->hexPairsEdit->text());
    // Hex pairs are held only to a length of 1 to kMaxHexPattern bytes; their characters are not
    // checked here.
    if (typed.empty() || typed.size() > kMaxHexPattern) {
      platform::ErrorBox("Hex search string entry error: 1-12 chars in length");
      return;
    }
    request_.hexPattern = std::move(typed);
  }
  // Case and regex settings are stored whatever the kind.
  request_.caseSensitivity = sensitivity;
  request_.regex = regex;
  request_.accepted = true;
  accept();
}

// Each dialog lives on the stack and exec blocks until it closes; the caller learns the outcome
// from request.accepted.
void RunSearchDialog(ViewMode mode, SearchRequest& request, QWidget* owner) {
  if (mode == ViewMode::Hex) {
    HexSearchDialog dialog(owner, request);
    dialog.exec();
  } else {
    AsciiSearchDialog dialog(owner, request);
    dialog.exec();
  }
}

}  // namespace lorvane

#pragma once

#include "printing/printer_profile.h"
#include "settings/settings.h"
#include "viewer/types.h"

#include <QDialog>

#include <optional>
#include <string>
#include <string_view>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QWidget;

namespace lorvane {

// The two forms of the print request: the full one for a printer, the short one for
// direct printing to a port.
enum class RequestForm { Full = 0, Direct = 1 };

// What the print request reads and hands back (the margins and font type travel in
// `settings`; the line and page number boxes show the caller's flags, greyed without a label).
struct PrintRequestValues {
  std::string title;
  std::string lineNumbersLabel;
  std::string pageNumbersLabel;
  bool selectedLines = false;
  bool lineNumbers = false;
  bool pageNumbers = false;
  int copies = 1;
  // The range of lines offered, and chosen; none when there is no range to choose.
  std::optional<LineNumber> first;
  std::optional<LineNumber> last;
  std::string port;      // the direct form's port
};

// Dialog "PrintRequest" / "PrintRequest2".
class PrintRequestDialog : public QDialog {
  Q_OBJECT

 public:
  PrintRequestDialog(RequestForm form, PrintRequestValues& values, PrintSettings& settings,
                     QWidget* parent);

  // False when there is no default printer: the request then ends at once.
  [[nodiscard]] bool Ready() const { return ready_; }

 private:
  void PortChosen();
  void Print();

  RequestForm form_;
  PrintRequestValues& values_;
  PrintSettings& settings_;
  bool ready_ = false;
  bool rangeEnabled_ = false;
  QLineEdit* port_ = nullptr;
  QListWidget* ports_ = nullptr;
  QLineEdit* margins_[4] = {};  // Left, Right, Top, Bottom
  QLineEdit* copies_ = nullptr;
  QRadioButton* viewerFont_ = nullptr;
  QCheckBox* selected_ = nullptr;
  QLineEdit* first_ = nullptr;
  QLineEdit* last_ = nullptr;
  QCheckBox* lineNumbers_ = nullptr;
  QCheckBox* pageNumbers_ = nullptr;
};

// Runs the print request; true when Print was pressed (then `values` and `settings` hold
// the dialog's values).
bool PrintRequest(RequestForm form, PrintRequestValues& values, PrintSettings& settings,
                  QWidget* parent);

// The number a copies text gives: a text that is no number gives 1.
[[nodiscard]] int CopiesFromText(const std::string& text);
// What the user is told when fewer than one copy is asked for.
inline constexpr std::string_view kTooFewCopiesText = "The number of copies must be at least 1";
// A margin field's inches, typed with a decimal point or a decimal comma; a text that is
// no number gives 0.
[[nodiscard]] double MarginFromText(const std::string& text);

// Dialog "SELECTPRINTER": makes another printer of WIN.INI the default.
class SelectPrinterDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SelectPrinterDialog(QWidget* parent);
  // False when WIN.INI names no usable default printer: the dialog ends as cancelled.
  [[nodiscard]] bool Ready() const { return choice_.has_value(); }

 private:
  void Accept();

  std::optional<PrinterChoice> choice_;
  QLineEdit* current_ = nullptr;
  QListWidget* printers_ = nullptr;
};

// Runs the printer choice, then gives the keyboard focus back to `owner`.
void SelectPrinter(QWidget* owner);
// The default printer's page setup: the paper and orientation chosen are kept in WIN.INI
// with the printer's other settings.
void SetupPrinter(QWidget* owner);

}  // namespace lorvane

#pragma once

#include "viewer/search.h"
#include "viewer/types.h"

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class ASCIISEARCH;
class HEXSEARCH;
}  // namespace Ui

namespace lorvane {

// Dialog "ASCIISEARCH": the text (or regular expression) to look for in the text modes. It
// only records the request, and refuses an expression its engine refuses; every viewer
// searches when the frame sends it Search or RepeatSearch.
class AsciiSearchDialog : public QDialog {
  Q_OBJECT

 public:
  AsciiSearchDialog(QWidget* parent, SearchRequest& request);
  ~AsciiSearchDialog() override;

 private:
  void Ok();

  std::unique_ptr<Ui::ASCIISEARCH> ui_;
  SearchRequest& request_;
};

// Dialog "HEXSEARCH": a hex pattern, a text (or regular expression), or both, for the Hex
// view.
class HexSearchDialog : public QDialog {
  Q_OBJECT

 public:
  HexSearchDialog(QWidget* parent, SearchRequest& request);
  ~HexSearchDialog() override;

 private:
  void Ok();

  std::unique_ptr<Ui::HEXSEARCH> ui_;
  SearchRequest& request_;
};

// Runs the search dialog for `mode` (Hex gets the hex dialog, every other mode the text
// one) on the viewers' search request. The frame does not look at the outcome: the
// viewers read the request's accepted flag.
void RunSearchDialog(ViewMode mode, SearchRequest& request, QWidget* owner);

// Typed text as the single-byte characters the lines hold (Windows-1252), and back.
[[nodiscard]] std::string BytesOfTypedText(const QString& text);
[[nodiscard]] QString TextOfBytes(const std::string& bytes);

}  // namespace lorvane

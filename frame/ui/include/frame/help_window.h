#pragma once

#include <QWidget>

class QTextBrowser;

namespace lorvane {

// The help window on "lorvane.hlp", an HTML file whose topics are anchors named by their
// keywords ("Contents", "HotKeys"). The frame makes it on first use and keeps it.
class HelpWindow : public QWidget {
  Q_OBJECT

 public:
  explicit HelpWindow(QWidget* parent = nullptr);

  // Shows the window scrolled to the topic with this keyword.
  void ShowTopic(const QString& keyword);
  [[nodiscard]] QTextBrowser& Browser() const { return *browser_; }
  // The help file in use: "lorvane.hlp" beside the program or in ../share/lorvane/, else
  // the copy built into it.
  [[nodiscard]] static QString HelpFilePath();

 protected:
  // Escape closes the window, as it closes a dialog.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QTextBrowser* browser_ = nullptr;
  bool placed_ = false;
};

}  // namespace lorvane

/*
 * Helpers for the dialog tests. Controls are found by the object name "ctl_<id>" together with the
 * wanted widget type, and a missing control fails the test and aborts. TearDown deletes the
 * fixture's timers before the frame fixture's own teardown runs.
 */
#include "dialogs_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

namespace lorvane::testing {
namespace {

template <typename W>
W& Control(QWidget& dialog, int id) {
  auto* control = dialog.findChild<W*>(QString("ctl_%1").arg(id));
  if (control == nullptr) {
    ADD_FAILURE() << "no control " << id << " in " << dialog.objectName().toStdString();
    // Aborting is needed because the helper returns a reference and has nothing it could return.
    std::abort();
  }
  return *control;
}

}  // namespace

void DialogTest::TearDown() {
  for (QTimer* timer : timers_) delete timer;
  timers_.clear();
  FrameTest::TearDown();
}

QLineEdit& DialogTest::Edit(QWidget& dialog, int id) { return Control<QLineEdit>(dialog, id); }
QComboBox& DialogTest::Combo(QWidget& dialog, int id) { return Control<QComboBox>(dialog, id); }
QAbstractButton& DialogTest::Button(QWidget& dialog, int id) {
  return Control<QAbstractButton>(dialog, id);
}

std::vector<std::string> DialogTest::BoxTexts() const {
  std::vector<std::string> texts;
  for (const auto& box : boxes_) texts.push_back(box.text);
  return texts;
}

}  // namespace lorvane::testing

#include "platform/qt_hooks.h"

#include "platform/ui.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLayout>
#include <QVariant>
#include <QWindow>
#include <QScreen>
#include <QSpacerItem>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace platform {
namespace {

QMessageBox::Icon QtIcon(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::Stop: return QMessageBox::Critical;
    case BoxIcon::Exclamation: return QMessageBox::Warning;
    case BoxIcon::Information: return QMessageBox::Information;
    case BoxIcon::Question: return QMessageBox::Question;
    case BoxIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons QtButtons(BoxButtons buttons) {
  switch (buttons) {
    case BoxButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case BoxButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case BoxButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case BoxButtons::Ok: break;
  }
  return QMessageBox::Ok;
}

// What a title bar holds besides the title: the window icon and three buttons on either
// side, in the common window managers' themes.
constexpr int kTitleBarExtras = 160;

// Marks a dialog whose size this filter holds.
constexpr const char* kHeldSize = "lorvaneHeldSize";

class CaptionFitter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog == nullptr || !dialog->isWindow()) return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::Show) {
      // Message boxes lay themselves out; ShowQtBox widens them itself.
      if (qobject_cast<QMessageBox*>(dialog) == nullptr) {
        const int wanted = std::min(CaptionWidth(*dialog), MaximumWidth(*dialog));
        if (dialog->width() < wanted) dialog->resize(wanted, dialog->height());
      }
      SetDialogChrome(*dialog);
    } else if (event->type() == QEvent::LayoutRequest && dialog->property(kHeldSize).toBool() &&
               dialog->layout() != nullptr) {
      // A held dialog whose contents came to need more room (a longer text) still gets it.
      const QSize wanted = dialog->size().expandedTo(dialog->layout()->sizeHint());
      if (wanted != dialog->size()) dialog->setFixedSize(wanted);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static int MaximumWidth(const QWidget& window) {
    const QScreen* screen = window.screen();
    return std::min(window.maximumWidth(),
                    screen != nullptr ? screen->availableGeometry().width() : QWIDGETSIZE_MAX);
  }
};

}  // namespace

void SetDialogChrome(QDialog& dialog) {
  if (dialog.windowFlags().testFlag(Qt::WindowMaximizeButtonHint)) return;
  // The flags as the dialog was built with them, less the buttons a dialog has no use for.
  const Qt::WindowFlags flags =
      (dialog.windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowFullscreenButtonHint |
                                Qt::WindowContextHelpButtonHint)) |
      Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  // The platform window exists by the time a dialog is shown: changing the widget's flags
  // would make a new one and hide the dialog, so the two are told apart.
  dialog.overrideWindowFlags(flags);
  if (QWindow* window = dialog.windowHandle()) window->setFlags(flags);
  // A size the window manager may change gets a resize handle along the bottom and a
  // maximise button from it, neither of which a dialog laid out for its contents can use.
  dialog.setFixedSize(dialog.size());
  dialog.setProperty(kHeldSize, true);
}

namespace {

// Runs `call` on the GUI thread and returns its result: at once on the GUI thread itself,
// otherwise as a blocking queued call. A worker whose StopRequested comes true stops
// waiting and gets `whenStopped`, since the GUI thread may by then be waiting for that
// worker to end; the call is then dropped, or its result when it has already begun.
template <class T>
T OnGuiThread(std::function<T()> call, T whenStopped) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr || QThread::currentThread() == app->thread()) return call();
  struct State {
    std::mutex mutex;
    std::condition_variable done;
    std::optional<T> result;
    bool dropped = false;
  };
  auto state = std::make_shared<State>();
  QMetaObject::invokeMethod(
      app,
      [state, call = std::move(call)] {
        {
          const std::lock_guard<std::mutex> lock(state->mutex);
          if (state->dropped) return;
        }
        T result = call();
        const std::lock_guard<std::mutex> lock(state->mutex);
        state->result = std::move(result);
        state->done.notify_all();
      },
      Qt::QueuedConnection);
  std::unique_lock<std::mutex> lock(state->mutex);
  while (!state->result) {
    if (StopRequested()) {
      state->dropped = true;
      return whenStopped;
    }
    state->done.wait_for(lock, std::chrono::milliseconds(10));
  }
  return std::move(*state->result);
}

BoxAnswer ShowQtBoxHere(const MessageBoxRequest& request);

BoxAnswer ShowQtBox(const MessageBoxRequest& request) {
  const BoxAnswer unasked = request.buttons == BoxButtons::YesNoCancel || request.buttons == BoxButtons::OkCancel
                                ? BoxAnswer::Cancel
                                : request.buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
  return OnGuiThread<BoxAnswer>([request] { return ShowQtBoxHere(request); }, unasked);
}

BoxAnswer ShowQtBoxHere(const MessageBoxRequest& request) {
  if (request.beep == Beep::Yes) QApplication::beep();
  // The box belongs to the active window, as the old boxes did, so it stays on top of it.
  QMessageBox box(QtIcon(request.icon), QString::fromStdString(request.caption),
                  QString::fromStdString(request.text), QtButtons(request.buttons),
                  QApplication::activeWindow());
  // Texts carry outside names (archive members, files): shown as they are, never as markup.
  box.setTextFormat(Qt::PlainText);
  // A box sizes itself to its text; a short text under a long caption would cut it.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(CaptionWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  if (request.font == BoxFont::FixedPitch) {
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
      label->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    }
  }
  switch (box.exec()) {
    case QMessageBox::Yes: return BoxAnswer::Yes;
    case QMessageBox::No: return BoxAnswer::No;
    case QMessageBox::Cancel: return BoxAnswer::Cancel;
    default: break;
  }
  // Closing a Yes/No box through its title bar counts as No, an OK/Cancel box as Cancel.
  switch (request.buttons) {
    case BoxButtons::YesNo: return BoxAnswer::No;
    case BoxButtons::OkCancel:
    case BoxButtons::YesNoCancel: return BoxAnswer::Cancel;
    case BoxButtons::Ok: break;
  }
  return BoxAnswer::Ok;
}

}  // namespace

int CaptionWidth(const QWidget& window) {
  const QFontMetrics metrics(QApplication::font("QMdiSubWindowTitleBar"));
  return metrics.horizontalAdvance(window.windowTitle()) + kTitleBarExtras;
}

void InstallCaptionFitting() {
  // The application owns its fitter, found by name: one is enough.
  constexpr const char* kFitterName = "lorvaneCaptionFitter";
  if (qApp->findChild<QObject*>(kFitterName, Qt::FindDirectChildrenOnly) != nullptr) return;
  auto* fitter = new CaptionFitter(qApp);
  fitter->setObjectName(kFitterName);
  qApp->installEventFilter(fitter);
}

void InstallQtHooks() {
  InstallCaptionFitting();
  SetMessageBoxHandler(ShowQtBox);
  SetWaitCursorHandler({[] {
                          OnGuiThread<bool>(
                              [] {
                                QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
                                return true;
                              },
                              false);
                        },
                        [] {
                          OnGuiThread<bool>(
                              [] {
                                QApplication::restoreOverrideCursor();
                                return true;
                              },
                              false);
                        }});
}

}  // namespace platform

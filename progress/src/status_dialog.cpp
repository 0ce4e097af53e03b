#include "progress/status_dialog.h"

#include "platform/ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace lorvane {
namespace {

// How often a busy loop's PollCancel calls actually dispatch the waiting events (so Cancel
// is seen within this time), and how often its Update calls actually repaint.
constexpr std::chrono::milliseconds kPumpInterval{20};
constexpr std::chrono::milliseconds kPaintInterval{200};

// Converts the templates' dialog units with the font the dialog uses.
class DialogUnits {
 public:
  explicit DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The old rule: a quarter of the mean width of the 52 letters, here a fifth wider,
    // since today's fonts set their labels wider than the old 8-point Helv did.
    const int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    x_ = std::max(1, (letters * 6 + 5 * 52 - 1) / (5 * 52));
    y_ = std::max(1, metrics.height());
  }
  [[nodiscard]] QRect Rect(int left, int top, int width, int height) const {
    return {X(left), Y(top), X(width), Y(height)};
  }
  [[nodiscard]] int X(int units) const { return units * x_ / 4; }
  [[nodiscard]] int Y(int units) const { return units * y_ / 8; }

 private:
  int x_ = 1;
  int y_ = 1;
};

// The black frame that holds the blue percent-complete bar inside it.
class PercentBar : public QFrame {
 public:
  explicit PercentBar(QWidget* parent) : QFrame(parent) {
    setObjectName("percentBar");
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
  }
  void SetPercent(double percent) {
    if (percent == percent_) return;
    percent_ = percent;
    update();
  }
  [[nodiscard]] double Percent() const { return percent_; }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QFrame::paintEvent(event);
    // The bar fills the inside of the frame, one pixel in from it on every side.
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    const int right =
        static_cast<int>(std::lround(inner.left() + (inner.width()) * percent_ / 100.0));
    if (right <= inner.left()) return;
    QPainter painter(this);
    painter.fillRect(QRect(QPoint(inner.left(), inner.top()),
                           QPoint(right - 1, inner.bottom())),
                     QColor(0, 0, 255));
  }

 private:
  double percent_ = 0;
};

}  // namespace

// Sets the dialog's `due` flag every pump interval, so the GUI thread learns that it is
// time to paint and pump with one relaxed load instead of reading a clock on every call.
class StatusDialog::Ticker {
 public:
  explicit Ticker(std::atomic<bool>& due) : due_(due), thread_([this] { Run(); }) {}
  ~Ticker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  [[nodiscard]] bool Due() const { return due_.load(std::memory_order_relaxed); }
  void Done() { due_.store(false, std::memory_order_relaxed); }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, kPumpInterval, [this] { return stopping_; })) {
      due_.store(true, std::memory_order_relaxed);
    }
  }

  std::atomic<bool>& due_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

class StatusDialog::Window : public QDialog {
 public:
  // `onCancel` is told of Cancel, Esc and the close request; it belongs to the record,
  // which outlives the window.
  Window(QWidget* owner, StatusKind kind, std::function<void()> onCancel)
      : QDialog(owner), kind_(kind), onCancel_(std::move(onCancel)) {
    setObjectName(kind == StatusKind::Percent ? "STATUS" : "STATUS2");
    // A title bar without a close button: only the caller ends this dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    const DialogUnits du(font());
    if (kind == StatusKind::Percent) {
      setWindowTitle("Status");
      setFixedSize(du.X(201), du.Y(86));
      auto* group = new QGroupBox(this);
      group->setGeometry(du.Rect(4, 4, 193, 60));
      bar_ = new PercentBar(this);
      bar_->setGeometry(du.Rect(11, 13, 179, 11));
      percent_ = MakeLabel("percent", du.Rect(45, 27, 109, 10), "");
      message_ = MakeLabel("message", du.Rect(9, 40, 184, 21), "");
      MakeCancel(du.Rect(60, 69, 79, 16));
    } else {
      setWindowTitle("Task Status");
      setFixedSize(du.X(203), du.Y(80));
      auto* group = new QGroupBox(this);
      group->setGeometry(du.Rect(2, 4, 199, 51));
      message_ = MakeLabel("message", du.Rect(5, 12, 194, 41), "Count");
      MakeCancel(du.Rect(77, 60, 49, 18));
    }
    if (owner != nullptr) {
      const QPoint corner = owner->mapToGlobal(QPoint(du.X(41), du.Y(35)));
      move(corner);
    }
  }

  // Called from the work loop; the widgets change only when the ticker says so.
  void SetPending(double percent, std::string&& text) {
    if (kind_ == StatusKind::Percent && percent >= 0) {
      pendingPercent_ = std::clamp(percent, 0.0, 100.0);
      percentPending_ = true;
    }
    if (!text.empty()) {
      pendingText_ = std::move(text);
      textPending_ = true;
    }
  }

  // Shows the latest values, unless they were shown less than a paint interval ago.
  void FlushIfDue() {
    const auto now = std::chrono::steady_clock::now();
    if (now - lastFlush_ < kPaintInterval) return;
    lastFlush_ = now;
    Flush();
  }

  // Shows the latest values now when the last were shown a paint interval ago, else at
  // the end of that interval: nobody polls for work off the GUI thread.
  void FlushSoon() {
    const auto now = std::chrono::steady_clock::now();
    const auto since = now - lastFlush_;
    if (since >= kPaintInterval) {
      lastFlush_ = now;
      Flush();
      return;
    }
    if (flushTimer_ == nullptr) {
      flushTimer_ = new QTimer(this);
      flushTimer_->setSingleShot(true);
      connect(flushTimer_, &QTimer::timeout, this, [this] {
        lastFlush_ = std::chrono::steady_clock::now();
        Flush();
      });
    }
    if (!flushTimer_->isActive()) {
      flushTimer_->start(std::chrono::duration_cast<std::chrono::milliseconds>(kPaintInterval - since) +
                         std::chrono::milliseconds(1));
    }
  }

  // Shows the latest values and draws them at once, for the moments after which nothing
  // would paint them: a message box about to take over, the dialog about to close.
  void FlushAndDraw() {
    Flush();
    if (isVisible()) repaint();
  }

  void Flush() {
    if (percentPending_ && bar_ != nullptr) {
      bar_->SetPercent(pendingPercent_);
      percent_->setText(QString::number(std::lround(pendingPercent_)) + "%");
      percentPending_ = false;
    }
    if (textPending_) {
      message_->setText(QString::fromStdString(pendingText_));
      textPending_ = false;
    }
  }

 protected:
  // Esc and Alt+F4 only ask to stop, like the Cancel button.
  void reject() override { onCancel_(); }
  void closeEvent(QCloseEvent* event) override {
    onCancel_();
    event->ignore();
  }

 private:
  QLabel* MakeLabel(const char* name, const QRect& where, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setGeometry(where);
    return label;
  }
  void MakeCancel(const QRect& where) {
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("cancel");
    cancel->setGeometry(where);
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { onCancel_(); });
  }

  StatusKind kind_;
  PercentBar* bar_ = nullptr;
  QLabel* percent_ = nullptr;
  QLabel* message_ = nullptr;
  double pendingPercent_ = 0;
  bool percentPending_ = false;
  std::string pendingText_;
  bool textPending_ = false;
  std::chrono::steady_clock::time_point lastFlush_{};
  QTimer* flushTimer_ = nullptr;
  std::function<void()> onCancel_;
};

namespace {

// While a dialog is open, every message box first draws the dialog's latest values: the
// box then holds the program, and the user should see how far the work got.
struct FlushingBoxHandler {
  QPointer<StatusDialog::Window> dialog;
  platform::MessageBoxHandler next;
  platform::BoxAnswer operator()(const platform::MessageBoxRequest& request) const {
    if (dialog != nullptr) dialog->FlushAndDraw();
    if (next) return next(request);
    // No host handler: the platform logs the box and answers its default.
    const platform::MessageBoxHandler self = platform::SetMessageBoxHandler(nullptr);
    const platform::BoxAnswer answer = platform::ShowMessageBox(request);
    platform::SetMessageBoxHandler(self);
    return answer;
  }
};

void WrapMessageBoxes(StatusDialog::Window* dialog) {
  platform::MessageBoxHandler current = platform::SetMessageBoxHandler(nullptr);
  if (current && current.target<FlushingBoxHandler>() != nullptr) {
    platform::SetMessageBoxHandler(std::move(current));
    return;
  }
  platform::SetMessageBoxHandler(FlushingBoxHandler{dialog, std::move(current)});
}

void UnwrapMessageBoxes() {
  platform::MessageBoxHandler current = platform::SetMessageBoxHandler(nullptr);
  // A handler installed while the dialog was open stays; only our own wrapper goes.
  if (const auto* wrapper = current ? current.target<FlushingBoxHandler>() : nullptr) {
    platform::SetMessageBoxHandler(wrapper->next);
  } else {
    platform::SetMessageBoxHandler(std::move(current));
  }
}

}  // namespace

StatusDialog::StatusDialog() = default;
StatusDialog::StatusDialog(StatusKind statusKind) : kind(statusKind) {}

StatusDialog::~StatusDialog() {
  if (ticking_) Close();
}

bool StatusDialog::Open(QWidget* owner) {
  if (OpenDialog() != nullptr) return false;
  cancel_ = false;
  owner_ = owner;
  dialog_ = new Window(owner, kind, [this] { RequestCancel(); });
  pumpDue_.store(true, std::memory_order_relaxed);
  ticker_ = std::make_unique<Ticker>(pumpDue_);
  ticking_ = true;
  dialog_->setAttribute(Qt::WA_DeleteOnClose, false);
  WrapMessageBoxes(dialog_);
  dialog_->show();
  if (owner_ != nullptr) {
    focus_ = QApplication::focusWidget();
    owner_->setEnabled(false);
    // Disabling the owner disables its child windows too; this one must stay usable.
    dialog_->setEnabled(true);
  }
  return true;
}

void StatusDialog::RequestCancel() {
  cancel_ = true;
  if (onCancel_) {
    // The handler may end the dialog; it is kept alive for the call.
    const std::function<void()> handler = onCancel_;
    handler();
  }
}

void StatusDialog::Update(double percent, std::string text) {
  if (dialog_ == nullptr) return;
  dialog_->SetPending(std::max(percent, 0.0), std::move(text));
  // The flag stays set for PollCancel, which pumps and so paints.
  if (ticker_ != nullptr && ticker_->Due()) dialog_->FlushIfDue();
}

void StatusDialog::Show(double percent, std::string text) {
  if (dialog_ == nullptr) return;
  dialog_->SetPending(percent, std::move(text));
  dialog_->FlushSoon();
}

void StatusDialog::SetCancelHandler(std::function<void()> handler) {
  if (dialog_ != nullptr) onCancel_ = std::move(handler);
}

void StatusDialog::SetCaption(const std::string& text) {
  if (dialog_ == nullptr) return;
  // Every new title is drawn again by the window manager; the same one costs nothing.
  const QString caption = QString::fromStdString(text);
  if (dialog_->windowTitle() != caption) dialog_->setWindowTitle(caption);
}

bool StatusDialog::PumpAndPoll() {
  if (ticker_ != nullptr) {
    if (!ticker_->Due()) return cancel_;
    ticker_->Done();
  }
  if (dialog_ != nullptr) dialog_->FlushIfDue();
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
  return cancel_;
}

void StatusDialog::Close() {
  if (owner_ != nullptr) {
    owner_->setEnabled(true);
    // Disabling took the focus from it; without it back, a window area hands its
    // activation to its first window instead of the one the user was working in.
    if (focus_ && focus_->isEnabled()) focus_->setFocus(Qt::OtherFocusReason);
  }
  focus_ = nullptr;
  owner_ = nullptr;
  if (!ticking_) return;
  onCancel_ = nullptr;
  if (dialog_ != nullptr) {
    // The last values given are drawn before the dialog goes (the 100 %, the final step).
    dialog_->FlushAndDraw();
    delete dialog_.data();
  }
  UnwrapMessageBoxes();
  dialog_ = nullptr;
  ticking_ = false;
  ticker_.reset();
}

QWidget* StatusDialog::OpenDialog() {
  if (QCoreApplication::instance() == nullptr) return nullptr;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (auto* status = dynamic_cast<Window*>(window)) return status;
  }
  return nullptr;
}

}  // namespace lorvane

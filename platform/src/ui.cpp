#include "platform/ui.h"

#include "platform/host.h"

#include <cstdint>
#include <cstdio>
#include <utility>

namespace platform {
namespace {

MessageBoxHandler& BoxHandler() { return CurrentHost().messageBox; }
WaitCursorHandler& CursorHandler() { return CurrentHost().waitCursor; }
PumpHandler& Pump() {
  static PumpHandler handler;
  return handler;
}
}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return std::exchange(BoxHandler(), std::move(handler));
}

std::uint64_t MessageBoxesShown() { return CurrentHost().boxesShown; }

BoxAnswer ShowMessageBox(const MessageBoxRequest& request) {
  ++CurrentHost().boxesShown;
  if (BoxHandler()) return BoxHandler()(request);
  std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
  switch (request.buttons) {
    case BoxButtons::YesNo: return BoxAnswer::Yes;
    case BoxButtons::YesNoCancel: return BoxAnswer::Cancel;
    case BoxButtons::Ok:
    case BoxButtons::OkCancel: break;
  }
  return BoxAnswer::Ok;
}

void ErrorBox(const std::string& text) {
  ShowMessageBox({text, "Lorvane Error", BoxIcon::Stop, BoxButtons::Ok, Beep::Yes});
}

BoxAnswer QuestionCancelBox(const std::string& text) {
  return ShowMessageBox({text, "Lorvane", BoxIcon::Question, BoxButtons::YesNoCancel, Beep::No});
}

bool ErrorQuestionBox(const std::string& text) {
  return ShowMessageBox({text, "Lorvane Error", BoxIcon::Stop, BoxButtons::YesNo, Beep::Yes}) ==
         BoxAnswer::Yes;
}

bool QuestionBox(const std::string& text) {
  return ShowMessageBox({text, "Lorvane", BoxIcon::None, BoxButtons::YesNo, Beep::No}) ==
         BoxAnswer::Yes;
}

void SetWaitCursorHandler(WaitCursorHandler handler) { CursorHandler() = std::move(handler); }

void BeginWait() {
  Host& host = CurrentHost();
  if (host.waitDepth++ == 0 && host.waitCursor.begin) host.waitCursor.begin();
}

void EndWait() {
  Host& host = CurrentHost();
  if (host.waitDepth == 0) return;
  if (--host.waitDepth == 0 && host.waitCursor.end) host.waitCursor.end();
}

void SetPumpHandler(PumpHandler handler) { Pump() = std::move(handler); }

bool PumpMessages() { return Pump() ? Pump()() : true; }

}  // namespace platform

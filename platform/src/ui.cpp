/*
 * Routes message boxes and the wait cursor through handlers kept in the current host. Without a
 * box handler the text goes to stderr and a fixed answer is returned. Nested waits are counted so
 * that only the outermost begin and end reach the cursor handler. The stop question and the
 * unpacked file path are kept per thread.
 */
#include "platform/ui.h"

#include "platform/host.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <utility>

namespace platform {
namespace {

MessageBoxHandler& BoxHandler() { return CurrentHost().messageBox; }
WaitCursorHandler& CursorHandler() { return CurrentHost().waitCursor; }
// The stop question and the unpacked file's path belong to the thread that runs one
// library call: a job's worker answers them for the call it makes.
thread_local StopQuery* stopQuery = nullptr;
thread_local std::string unpackedFile;

}  // namespace

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return std::exchange(BoxHandler(), std::move(handler));
}

std::uint64_t MessageBoxesShown() { return CurrentHost().boxesShown; }

BoxAnswer ShowMessageBox(const MessageBoxRequest& request) {
  // Counted even when a handler answers.
  ++CurrentHost().boxesShown;
  if (BoxHandler()) return BoxHandler()(request);
  std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
  // Without a handler, YesNo answers Yes, YesNoCancel answers Cancel, and the others answer Ok.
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
  // Only the call that raises the depth from zero shows the cursor.
  if (host.waitDepth++ == 0 && host.waitCursor.begin) host.waitCursor.begin();
}

void EndWait() {
  Host& host = CurrentHost();
  int depth = host.waitDepth.load();
  // The compare-exchange loop never takes the depth below zero, so an unmatched EndWait does
  // nothing. Only the call that lowered it from one to zero runs the end handler.
  do {
    if (depth == 0) return;
  } while (!host.waitDepth.compare_exchange_weak(depth, depth - 1));
  if (depth == 1 && host.waitCursor.end) host.waitCursor.end();
}

// Keeps the outer query and restores it on destruction, so scopes on one thread must end in
// reverse order.
StopScope::StopScope(StopQuery query) : query_(std::move(query)), outer_(stopQuery) {
  stopQuery = &query_;
}

StopScope::~StopScope() { stopQuery = outer_; }

// False when no scope is active or its query is empty.
bool StopRequested() { return stopQuery != nullptr && *stopQuery && (*stopQuery)(); }

void SetUnpackedFile(std::string path) { unpackedFile = std::move(path); }

std::string UnpackedFile() { return unpackedFile; }

}  // namespace platform

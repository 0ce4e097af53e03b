#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// Message boxes and the wait cursor are reached through handlers that the host program
// installs at start-up (Qt widgets in the viewer, a recording fake in tests). With no
// handler a box is logged to stderr and answers its default. A handler may be called
// from any thread.

enum class BoxIcon { None, Stop, Exclamation, Information, Question };
enum class BoxButtons { Ok, YesNo, OkCancel, YesNoCancel };
enum class BoxAnswer { Ok, Cancel, Yes, No };
enum class Beep { No, Yes };
// A report laid out in columns asks for a fixed-pitch font so that they line up.
enum class BoxFont { System, FixedPitch };

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  BoxIcon icon = BoxIcon::None;
  BoxButtons buttons = BoxButtons::Ok;
  Beep beep = Beep::No;
  BoxFont font = BoxFont::System;
};

using MessageBoxHandler = std::function<BoxAnswer(const MessageBoxRequest&)>;

// Installs `handler` and returns the one it replaces.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
BoxAnswer ShowMessageBox(const MessageBoxRequest& request);
// How many boxes have been shown so far, by anyone: a caller can tell whether a call it
// made has already told the user something.
[[nodiscard]] std::uint64_t MessageBoxesShown();

// The program's three standard boxes.
void ErrorBox(const std::string& text);                // beep, stop icon, OK, "Lorvane Error"
[[nodiscard]] bool ErrorQuestionBox(const std::string& text);  // beep, stop icon, Yes/No
[[nodiscard]] bool QuestionBox(const std::string& text);       // Yes/No, "Lorvane", no icon
// Yes/No/Cancel, "Lorvane", question icon; answers Cancel with no handler, so that nothing
// is decided for a user who could not be asked.
[[nodiscard]] BoxAnswer QuestionCancelBox(const std::string& text);

// Wait cursor: nested calls are counted; the cursor goes back at the outermost EndWait.
struct WaitCursorHandler {
  std::function<void()> begin;
  std::function<void()> end;
};
void SetWaitCursorHandler(WaitCursorHandler handler);
void BeginWait();
void EndWait();

// RAII form for code with early returns.
class WaitCursor {
 public:
  WaitCursor() { BeginWait(); }
  ~WaitCursor() { EndWait(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// A long call that a host runs on a worker thread (a library's extraction in a job) asks
// StopRequested between its steps; whoever runs the call answers for the calling thread,
// for as long as its StopScope lives. With no scope on the thread, nothing asks to stop.
using StopQuery = std::function<bool()>;
class StopScope {
 public:
  explicit StopScope(StopQuery query);
  ~StopScope();
  StopScope(const StopScope&) = delete;
  StopScope& operator=(const StopScope&) = delete;

 private:
  StopQuery query_;
  StopQuery* outer_;
};
[[nodiscard]] bool StopRequested();

// Where the last extraction made on this thread left its file, empty before the first
// one and after one that failed. The process's working directory is shared by every
// thread, so an extraction tells its caller here instead of making its folder current.
void SetUnpackedFile(std::string path);
[[nodiscard]] std::string UnpackedFile();

}  // namespace platform

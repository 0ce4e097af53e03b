#include "frame/search_commands.h"

#include "frame/frame_window.h"
#include "viewer/search.h"
#include "viewer/search_commands.h"
#include "viewer/search_dialogs.h"

namespace lorvane {

namespace {

MessageArgument CurrentKind() { return static_cast<MessageArgument>(SharedSearchRequest().kind); }

}  // namespace

void RegisterSearchCommands() {
  InstallInFileCommands();
  // The dialog follows the program's view mode, not that of the active window; the viewers
  // decide from the request whether it was accepted.
  RegisterFrameCommand(Command::Search, [](FrameWindow& frame) {
    RunSearchDialog(frame.CurrentSettings().viewType, &frame);
    frame.SendToActive(ViewerMessage::Search, CurrentKind());
  });
  RegisterFrameCommand(Command::Repeat, [](FrameWindow& frame) {
    frame.SendToActive(ViewerMessage::RepeatSearch, CurrentKind());
  });
  RegisterFrameCommand(Command::SearchAll, [](FrameWindow& frame) {
    RunSearchDialog(frame.CurrentSettings().viewType, &frame);
    frame.SendToAllViewers(ViewerMessage::Search, CurrentKind());
  });
  RegisterFrameCommand(Command::RepeatSearchAll, [](FrameWindow& frame) {
    frame.SendToAllViewers(ViewerMessage::RepeatSearch, CurrentKind());
  });
}

}  // namespace lorvane

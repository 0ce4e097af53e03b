#pragma once

#include "lorvazip/lorvazip.h"
#include "viewer/types.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Ui {
class HEXCONVERT;
}  // namespace Ui

class QListWidgetItem;

namespace lorvane {

// What the list dialog shows.
enum class ListMode : int {
  HexConversion = 1,  // a byte range of a file as a hex dump
  ArchiveList = 2,    // the members of an archive, from a viewer or the disk search
  ArchiveOnOpen = 3,  // the members of an archive the user is opening
};

// What the opener hands to the dialog and gets back.
struct ListRequest {
  ListMode mode = ListMode::HexConversion;
  std::string fileName;        // the file to dump, or the archive
  FileOffset startOffset;  // HexConversion: the first byte; one before the file is the start too
  int byteCount = 0;           // HexConversion: bytes to dump, at most 1024
  // Archive modes: the member lines, at least one. The opener keeps and frees them.
  const LineCollection* lines = nullptr;
  // Archive modes: the kind the lines were listed as (ZIP and LZH lines differ in columns).
  std::uint8_t archiveKind = LORVAZIP_KIND_ZIP;
  // Archive modes: the member that was unpacked and handed to the frame; empty otherwise.
  std::string result;
};

// Dialog "HEXCONVERT": one list with two jobs, the hex conversion of a line and the
// member list of a ZIP or LZH archive, from which one member can be unpacked and viewed.
// An unpacked member and "Return To Open File" go to the program's frame window, whoever
// opened the dialog (a viewer, the frame, or a dialog of the frame).
class HexConvertDialog : public QDialog {
  Q_OBJECT

 public:
  HexConvertDialog(QWidget* parent, ListRequest& request);
  ~HexConvertDialog() override;

  // Runs the dialog modally and returns the request's result.
  std::string Run();

 private:
  void SetUpHexConversion();
  void SetUpArchiveList();
  void Unpack();
  void Close();
  void ReturnToOpenFile();

  std::unique_ptr<Ui::HEXCONVERT> ui_;
  ListRequest& request_;
  // The stored name of the member on each row, as the archive program wants it.
  std::vector<std::string> memberNames_;
  bool busy_ = false;
};

}  // namespace lorvane

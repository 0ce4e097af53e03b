#pragma once

#include "disksearch/criteria.h"
#include "disksearch/disk_search.h"
#include "disksearch/search_command.h"
#include "disksearch/search_list.h"

#include <QDialog>
#include <QRect>
#include <QSize>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace lorvane {

class FileManSearchDialog;
class Job;

// Menu command 200 "&Print" prints the dialog's list.
using PrintListHandler = std::function<void(FileManSearchDialog& dialog)>;

// What the dialog takes from the program around it; the frame hands them to each dialog
// it opens. Without them archives are not looked into and the archive boxes stay greyed,
// and "&Print" stands greyed.
struct DiskSearchServices {
  // Whether the archive library is loaded now.
  std::function<bool()> archivesLoaded;
  // Looks into a ZIP or LZH file through the archive library.
  ArchiveSearch archiveSearch;
  // "List Files in Zip,Lzh": shows the members of an archive, or tells why not.
  std::function<void(QWidget* owner, const std::string& archive)> listArchive;
  // The setting "DrivePrompt", read when an all-drives search starts.
  std::function<bool()> drivePrompt;
  // Printing's handler of "&Print".
  PrintListHandler printList;
};

// Runs the disk search dialog modally over `parent` in `mode` with the initial texts of
// the mask (or word) field and the path field, and returns the file the user chose to
// load, or an empty text. The dialog starts with the lines of `list`, and leaves its own
// there when it closes with lines in its list. The callers:
//   frame F4: (Files, "*.*", DefaultSearchPath())     frame F5: (Words, "*.*", DefaultSearchPath())
//   frame F6: (Directory, "*.*", the last opened file's directory)
//   start-up dialog: (Files, "*.*", DefaultSearchPath()) and (Words, "", DefaultSearchPath())
[[nodiscard]] std::string RunDiskSearchDialog(QWidget* parent, const DiskSearchServices& services,
                                              SearchList& list, SearchMode mode,
                                              const std::string& text, const std::string& path);

// Dialog "FILEMANSEARCH": collects and checks the criteria, runs the search under a task
// status dialog and lists the hits, sorted; a hit can be loaded into a viewer, an archive
// among them listed.
class FileManSearchDialog : public QDialog {
  Q_OBJECT

 public:
  FileManSearchDialog(QWidget* parent, DiskSearchServices services, SearchList& list, SearchMode mode,
                      const std::string& text, const std::string& path);
  ~FileManSearchDialog() override;

  // Runs modally; returns the file name to load, empty when none.
  std::string Run();

  // For printing and tests: the mode, the texts of the mask and path fields as typed,
  // the list's lines in order (bytes as found on disk) and the summary line.
  [[nodiscard]] SearchMode Mode() const { return mode_; }
  [[nodiscard]] std::string FieldText() const;
  [[nodiscard]] std::string PathText() const;
  [[nodiscard]] const std::vector<std::string>& Lines() const { return results_.Lines(); }
  // The file each line names, in the same order.
  [[nodiscard]] const std::vector<std::string>& Paths() const { return results_.Paths(); }
  [[nodiscard]] std::string Summary() const;
  // The line under the summary that names what the last search could not read; empty
  // when it read everything.
  [[nodiscard]] std::string Unreadable() const;
  [[nodiscard]] QAction* PrintAction() const { return print_; }
  // The file chosen to load once the dialog has ended; empty when none.
  [[nodiscard]] const std::string& Result() const { return result_; }

  // The buttons' work, as the clicks run it. The search itself runs as a job: StartSearch
  // returns once it has begun, and searchEnded is emitted when its hits are all listed.
  void StartSearch();
  [[nodiscard]] bool Searching() const;
  void Load();
  void ListArchive();
  void OpenLine(int row);
  void CloseSearch();

 signals:
  void searchEnded();

 protected:
  void reject() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Host;
  void Build();
  void SetUpForMode(const std::string& text, const std::string& path);
  void SaveList();
  [[nodiscard]] SearchEntries Entries() const;
  void AddResult(const SearchHit& hit);
  void ShowUnreadable(const std::vector<SearchFailure>& failures);
  void Finish(int row);
  void SetSmallestSize(QSize smallest);
  void FollowSize();
  [[nodiscard]] bool ArchivesLoaded() const;

  // The list grows with the dialog; the line fields widen; what lies below the list moves
  // down, the buttons staying centred.
  enum class Follow { Widen, Grow, Below, Buttons, Right };
  struct Stretch {
    QWidget* widget;
    Follow follow;
    QRect base;  // at the dialog's smallest size
  };
  std::vector<Stretch> stretch_;

  DiskSearchServices services_;
  SearchList& savedList_;
  SearchMode mode_;
  Job* search_ = nullptr;
  SortedResults results_;
  // The word of the search whose lines the list holds; nothing for a file search.
  std::optional<SearchedWord> word_;
  std::string result_;
  QLabel* fieldLabel_ = nullptr;
  QLineEdit* field_ = nullptr;
  QCheckBox* regex_ = nullptr;  // Words only, beside the word field
  QLineEdit* path_ = nullptr;
  QCheckBox* allDrives_ = nullptr;
  QCheckBox* caseSensitive_ = nullptr;
  QCheckBox* prompt_ = nullptr;
  QCheckBox* atLeast_ = nullptr;
  QLineEdit* atLeastSize_ = nullptr;
  QCheckBox* atMost_ = nullptr;
  QLineEdit* atMostSize_ = nullptr;
  QCheckBox* dated_ = nullptr;
  QLineEdit* month_ = nullptr;
  QLineEdit* day_ = nullptr;
  QLineEdit* year_ = nullptr;
  QCheckBox* archives_ = nullptr;
  QPushButton* listArchive_ = nullptr;
  QListWidget* list_ = nullptr;
  QLabel* summary_ = nullptr;
  QLabel* unreadable_ = nullptr;
  QSize size_;
  QSize sizeWithUnreadable_;
  QPushButton* start_ = nullptr;
  QPushButton* close_ = nullptr;
  QPushButton* load_ = nullptr;
  QAction* print_ = nullptr;
};

}  // namespace lorvane

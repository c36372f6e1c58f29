// The check window, "Sprawdzanie plików Tolmar", drawn with Qt: a list of a folder's files with the
// converter each goes with, the inputs of the check, the selected file's report, and the buttons
// that open a file's converter and compare a converted file. What it does is TCheckPresenter's.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/user_locale.h"
#include "ui/model/check_presenter.h"

class QAbstractTableModel;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSettings;
class QSplitter;
class QTreeView;

namespace tolmar {

class TNumericEdit;
class TCheckListModel;

// The controls carry object names for the tests: folderButton, folderPath, rescanButton, cutoffDate,
// rule1From, rule1To, rule2From, rule2To, foreignLine, foreignToggle, fileList, detail, progress,
// cancelButton, status, openButton, compareButton.
class TCheckWindow : public QWidget, private ICheckView {
  Q_OBJECT

 public:
  // settings keeps the folder scanned last; programFile is this program's own file, beside which
  // the converters lie and whose guide F1 opens.
  TCheckWindow(const TUserLocale& locale, ICheckWork& work, QSettings& settings,
               const std::filesystem::path& programFile, QWidget* parent = nullptr);
  ~TCheckWindow() override;

  // The start: the paths of the command line, else the folder scanned last.
  void Start(const QStringList& paths);
  TCheckPresenter& Presenter() { return presenter_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls(const TUserLocale& locale);
  void SetTabOrder();
  void ShowRows();
  void ShowSelection();
  std::string FocusedName() const;

  // ICheckView
  void PostToWindow(std::function<void()> task) override;
  void Changed(TCheckPart part) override;
  std::optional<std::string> ChooseFolder(std::string_view initialFolder) override;
  std::optional<std::string> ChooseConvertedFile(std::string_view initialFolder) override;
  bool StartProgram(const std::filesystem::path& program) override;
  void SetClipboardText(std::string_view utf8Text) override;
  void RememberFolder(std::string_view utf8Path) override;
  void OpenGuide() override;
  std::optional<TExtended> RuleFieldValue(std::size_t index) override;

  QSettings& settings_;
  const std::filesystem::path programFile_;
  TCheckPresenter presenter_;
  TCheckListModel* listModel_ = nullptr;
  bool syncingSelection_ = false;  // the list's selection is being set from the presenter

  QPushButton* folderButton_ = nullptr;
  QLineEdit* folderPath_ = nullptr;
  QPushButton* rescanButton_ = nullptr;
  QDateEdit* cutoffDate_ = nullptr;
  QWidget* rules_ = nullptr;
  std::array<TNumericEdit*, 4> ruleFields_ = {};
  QLabel* foreignLine_ = nullptr;
  QPushButton* foreignToggle_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QTreeView* list_ = nullptr;
  QPlainTextEdit* detail_ = nullptr;
  QLabel* progress_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QPushButton* compareButton_ = nullptr;
};

// The settings key of the folder scanned last.
inline constexpr const char* kLastFolderKey = "lastFolder";

}  // namespace tolmar

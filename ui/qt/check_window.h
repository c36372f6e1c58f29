// The check window of tolmar-check drawn with Qt, made from the check window's table: a list of a
// folder's files with the converter each goes with, the inputs of the check, the selected file's
// report, and the buttons that open a file's converter and compare a converted file. What it does
// is TCheckPresenter's.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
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
class QTreeView;

namespace tolmar {

class TNumericEdit;
class TCheckListModel;

// The controls are made from the check window's table (check_layout.h), named as its rows.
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
  // What the window measures in its font and controls, as it gives them to the table.
  TCheckMeasures Measures() const;
  // The control of the table called name; nullptr for no such control.
  QWidget* Control(std::string_view name) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildControls(const TUserLocale& locale);
  QWidget* MakeControl(const TCheckRow& row, const TUserLocale& locale);
  void Place();
  void ShowRows();
  void ShowSelection();
  void ShowEnabled();
  // The table's name of the control with the focus; empty when none of the window's has it.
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

  // In the order of CheckRows().
  std::vector<QWidget*> controls_;
  std::array<TNumericEdit*, 4> ruleFields_ = {};
  QLineEdit* folderPath_ = nullptr;
  QLabel* foreignLine_ = nullptr;
  QPushButton* foreignToggle_ = nullptr;
  QTreeView* list_ = nullptr;
  QPlainTextEdit* detail_ = nullptr;
  QLabel* progress_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* openButton_ = nullptr;
};

// The settings key of the folder scanned last.
inline constexpr const char* kLastFolderKey = "lastFolder";

}  // namespace tolmar

// The main window TForm1 drawn with Qt: builds its controls from the layout table, forwards its events
// to TForm1Presenter and draws what the presenter asks for.
#pragma once

#include <QString>
#include <QWidget>
#include <array>
#include <filesystem>
#include <memory>

#include "engine/platform/platform.h"
#include "engine/user_locale.h"
#include "ui/model/form1_layout.h"
#include "ui/model/form1_presenter.h"

class QCheckBox;
class QDateEdit;
class QFileDialog;
class QFrame;
class QLabel;
class QPushButton;

namespace tolmar {

class TLogView;
class TNumericEdit;

// The controls carry the table's names as their object names. Where a control is placed and its
// clicks go to the presenter: BuildControl; where a key goes: eventFilter.
class TForm1 : public QWidget, private IForm1View {
  Q_OBJECT

 public:
  explicit TForm1(const TWindowEdition& edition, const TUserLocale& locale = UserLocale(),
                  IFileServices& files = SystemFileServices(), QWidget* parent = nullptr);
  ~TForm1() override;

  // The program file whose guide F1 opens (FindGuidePage); this program's own unless set.
  void SetProgramFile(const std::filesystem::path& programFile);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  // The view's input table for keys: every key pressed in the window goes to the presenter first.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildControls();
  QWidget* BuildControl(const TControlRow& row, QWidget* panel);
  void SetTabOrder();
  void PlacePanels();
  // Places the window in the middle of the screen, counting the frame the sizes were taken with.
  void MoveToScreenCentre();
  QLabel* PathLabel(TPathLabel label) const;
  // dtp_1's calendar while it is dropped down (a window of its own); nullptr otherwise.
  QWidget* OpenCalendarWindow() const;
  // The path label's text as its button's description (PathButton).
  void DescribePathButton(TRole pathRole, const QString& text);

  // IForm1View: what the presenter asks the window to show and to tell.
  TBoxAnswer Show(const TMessageBox& box) override;
  void ShowNotice(std::string_view utf8Text) override;
  void ShowStandardErrorReport(std::string_view utf8ReportText) override;
  void ClearLog() override;
  void ShowLogLines(const TLogLines& lines) override;
  void ShowLogEnd() override;
  TCalendarDate CutoffDate() const override;
  void SetCutoffDate(TCalendarDate date) override;
  void SetBusy(bool busy) override;
  void SetCaption(std::string_view utf8Caption) override;
  void ShowWorkPanel(bool visible) override;
  void ShowPathText(TPathLabel label, std::string_view utf8Path) override;
  std::optional<std::string> ChooseFile(std::string_view utf8InitialFile) override;
  TExtended RuleFieldValue(std::size_t index) override;
  void OpenGuide() override;
  void OpenCalendar() override;
  void CloseCalendar() override;
  void RateFieldKey(std::size_t index, const TKeyPress& key) override;
  std::string FocusedControl() const override;
  void FocusControl(std::string_view name) override;

  TForm1Presenter presenter_;

  QFrame* pnl_1 = nullptr;
  QFrame* pnl_2 = nullptr;
  QCheckBox* chk_1 = nullptr;
  QPushButton* btn_1 = nullptr;
  QPushButton* btn_2 = nullptr;
  QPushButton* btn_3 = nullptr;
  QDateEdit* dtp_1 = nullptr;
  std::array<TNumericEdit*, 4> ed_ = {};  // ed_1 to ed_4
  TLogView* mmo_1 = nullptr;
  QFileDialog* od_1 = nullptr;
  QLabel* sourcePath_ = nullptr;
  QLabel* destinationPath_ = nullptr;
  std::filesystem::path programFile_;
  bool busy_ = false;
};

// The window's font: "MS Sans Serif" at 8 points, or the closest substitute at 8 points.
QFont WindowFont();
// That font for the window of layout: a substitute stretched so that the labels measure the widths
// their tables give them (FitWindowFont); "MS Sans Serif" itself as it is.
QFont WindowFont(const TResolvedLayout& layout);

}  // namespace tolmar

// The main window TForm1: the warning, the file pair, the cut-off date, the rules, the run and its log.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

#include "engine/platform/platform.h"
#include "engine/user_locale.h"
#include "ui/form1_layout.h"
#include "ui/qt_front_end.h"

class QCheckBox;
class QDateEdit;
class QFileDialog;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace tolmar {

class TNumericEdit;

// The controls are built from the edition's layout table and carry the table's names as
// their object names. Handlers are named after their control and event.
class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(const TWindowEdition& edition, const TUserLocale& locale = UserLocale(),
                  IFileServices& files = SystemFileServices(), QWidget* parent = nullptr);
  ~TForm1() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  QWidget* BuildControl(const TControlRow& row, QWidget* panel);
  void SetTabOrder();
  void ConnectEvents();
  void ChooseFile(QLabel& pathLabel);
  void PlacePanels();
  // Places the window in the middle of the screen, counting the frame the sizes were taken with.
  void MoveToScreenCentre();

  void FormCreate();
  void FormShow();
  void chk_1Click();
  void btn_1Click();
  void btn_2Click();
  void btn_3Click();

  const TWindowEdition edition_;
  const TResolvedLayout layout_;
  const TUserLocale locale_;
  IFileServices& files_;

  QFrame* pnl_1 = nullptr;
  QFrame* pnl_2 = nullptr;
  QCheckBox* chk_1 = nullptr;
  QPushButton* btn_1 = nullptr;
  QPushButton* btn_2 = nullptr;
  QPushButton* btn_3 = nullptr;
  QDateEdit* dtp_1 = nullptr;
  TNumericEdit* ed_1 = nullptr;
  TNumericEdit* ed_2 = nullptr;
  TNumericEdit* ed_3 = nullptr;
  TNumericEdit* ed_4 = nullptr;
  QPlainTextEdit* mmo_1 = nullptr;
  QFileDialog* od_1 = nullptr;
  QLabel* sourcePath_ = nullptr;
  QLabel* destinationPath_ = nullptr;

  std::unique_ptr<TBatchedLog> log_;
  QString lastChosenFile_;  // od_1's file name, kept between uses
  bool running_ = false;
};

// The window's font: "MS Sans Serif" at 8 points, or the closest substitute at 8 points.
QFont WindowFont();

}  // namespace tolmar

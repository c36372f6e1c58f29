// The main window: built from its layout table; its handlers call the engine and nothing else.
#include "ui/form1.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>
#include <exception>

#include "engine/conversion_run.h"
#include "engine/file_pair_checks.h"
#include "ui/numeric_edit.h"

namespace tolmar {

namespace {

QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// The date stored with the window; FormShow replaces it before the window is first seen.
QDate StoredDate() { return QDate(2011, 4, 18); }
QDate ShownDate() { return QDate(2011, 1, 1); }

// The check box keeps the table's box, grown where the font in use needs more room for its text.
// (Buttons keep theirs: their texts fit, and their size hints hold a style's minimum width.)
void PlaceKeepingText(QWidget& control, const TControlRow& row) {
  control.setGeometry(row.Left, row.Top, std::max(row.Width, control.sizeHint().width()), row.Height);
}

}  // namespace

QFont WindowFont() {
  // Where "MS Sans Serif" is missing, a font with Arial's widths keeps every label at the size
  // the layout was drawn for; the system's sans serif is the last resort.
  const QStringList installed = QFontDatabase::families();
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  for (const char* family : {"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans"}) {
    if (installed.contains(QLatin1String(family))) {
      font = QFont(QLatin1String(family));
      break;
    }
  }
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(8);
  return font;
}

TForm1::TForm1(const TWindowEdition& edition, const TUserLocale& locale, IFileServices& files, QWidget* parent)
    : QWidget(parent, Qt::Window),
      edition_(edition),
      layout_(LayoutOf(edition)),
      locale_(locale),
      files_(files) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Text(edition.StoredCaption));
  setFont(WindowFont());
  resize(layout_.ClientSize);
  BuildControls();
  SetTabOrder();

  od_1 = new QFileDialog(this);
  od_1->setObjectName(QStringLiteral("od_1"));
  od_1->setFileMode(QFileDialog::AnyFile);  // a typed name of a new file is accepted
  od_1->setAcceptMode(QFileDialog::AcceptOpen);
  // The dialog's own widgets, so that new names are accepted the same way on every desktop.
  od_1->setOption(QFileDialog::DontUseNativeDialog);
  od_1->setSizeGripEnabled(true);

  log_ = std::make_unique<TBatchedLog>(*mmo_1);
  pnl_2->hide();
  ConnectEvents();
  PlacePanels();
  MoveToScreenCentre();
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::BuildControls() {
  for (const TControlRow& row : layout_.Controls) {
    if (row.Kind == TControlKind::Panel) {
      auto* panel = new QFrame(this);
      panel->setObjectName(Text(row.Name));
      panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
      panel->setLineWidth(1);
      panel->setGeometry(row.Left, row.Top, row.Width, row.Height);
      (row.Name == "pnl_1" ? pnl_1 : pnl_2) = panel;
      continue;
    }
    QWidget* control = BuildControl(row, row.Place == TPlace::TopPanel ? pnl_1 : pnl_2);
    control->setObjectName(Text(row.Name));
  }
  chk_1 = findChild<QCheckBox*>(QStringLiteral("chk_1"));
  btn_1 = findChild<QPushButton*>(QStringLiteral("btn_1"));
  btn_2 = findChild<QPushButton*>(QStringLiteral("btn_2"));
  btn_3 = findChild<QPushButton*>(QStringLiteral("btn_3"));
  dtp_1 = findChild<QDateEdit*>(QStringLiteral("dtp_1"));
  ed_1 = findChild<TNumericEdit*>(QStringLiteral("ed_1"));
  ed_2 = findChild<TNumericEdit*>(QStringLiteral("ed_2"));
  ed_3 = findChild<TNumericEdit*>(QStringLiteral("ed_3"));
  ed_4 = findChild<TNumericEdit*>(QStringLiteral("ed_4"));
  mmo_1 = findChild<QPlainTextEdit*>(QStringLiteral("mmo_1"));
  Q_ASSERT_X(chk_1 && btn_1 && btn_2 && btn_3 && dtp_1 && mmo_1 && sourcePath_ && destinationPath_, "TForm1",
             "a layout lacks one of the controls every window has");
  Q_ASSERT_X(!edition_.HasRules || (ed_1 && ed_2 && ed_3 && ed_4), "TForm1", "an edition with rules lacks a field");
}

QWidget* TForm1::BuildControl(const TControlRow& row, QWidget* panel) {
  const QString text = row.Role == TRole::Heading ? Text(edition_.Heading) : Text(row.Text);
  switch (row.Kind) {
    case TControlKind::Label:
    case TControlKind::WrappingLabel: {
      auto* label = new QLabel(panel);
      label->setTextFormat(Qt::PlainText);  // a path is shown as it is, whatever it holds
      label->setText(text);
      if (row.Kind == TControlKind::WrappingLabel) {
        label->setWordWrap(true);
        label->setGeometry(row.Left, row.Top, row.Width, label->heightForWidth(row.Width));
      } else {
        label->move(row.Left, row.Top);
        label->adjustSize();
      }
      if (row.Role == TRole::SourcePath) sourcePath_ = label;
      if (row.Role == TRole::DestinationPath) destinationPath_ = label;
      return label;
    }
    case TControlKind::CheckBox: {
      auto* box = new QCheckBox(text, panel);
      PlaceKeepingText(*box, row);
      return box;
    }
    case TControlKind::Button: {
      auto* button = new QPushButton(text, panel);
      button->setAutoDefault(false);  // the window has no default button
      button->setGeometry(row.Left, row.Top, row.Width, row.Height);
      return button;
    }
    case TControlKind::DatePicker: {
      auto* picker = new QDateEdit(panel);
      picker->setCalendarPopup(true);
      picker->setDisplayFormat(QtDateFormat(locale_.ShortDate));
      picker->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
      picker->setDate(StoredDate());
      picker->setGeometry(row.Left, row.Top, row.Width, row.Height);
      return picker;
    }
    case TControlKind::NumberField: {
      auto* field = new TNumericEdit(locale_.Separators, panel);
      field->SetValue(RuleValueFromText(row.Text, locale_.Separators));
      field->setGeometry(row.Left, row.Top, row.Width, row.Height);
      return field;
    }
    case TControlKind::Log: {
      auto* memo = new QPlainTextEdit(panel);
      memo->setLineWrapMode(layout_.LogWraps ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
      memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      memo->setTabChangesFocus(true);
      // Undo would keep a copy of every line of every run.
      memo->setUndoRedoEnabled(false);
      memo->setGeometry(row.Left, row.Top, row.Width, row.Height);
      return memo;
    }
    case TControlKind::Panel:
      break;
  }
  Q_UNREACHABLE();
}

void TForm1::SetTabOrder() {
  std::vector<const TControlRow*> stops;
  int topPanelOrder = 0;
  int workPanelOrder = 1;
  for (const TControlRow& row : layout_.Controls) {
    if (row.Kind == TControlKind::Panel) (row.Name == "pnl_1" ? topPanelOrder : workPanelOrder) = row.TabOrder;
    else if (row.TabOrder >= 0) stops.push_back(&row);
  }
  const auto key = [&](const TControlRow* row) {
    return std::pair(row->Place == TPlace::TopPanel ? topPanelOrder : workPanelOrder, row->TabOrder);
  };
  std::ranges::sort(stops, {}, key);
  QWidget* previous = nullptr;
  for (const TControlRow* row : stops) {
    QWidget* current = findChild<QWidget*>(Text(row->Name));
    if (previous) setTabOrder(previous, current);
    previous = current;
  }
}

void TForm1::ConnectEvents() {
  connect(chk_1, &QCheckBox::toggled, this, &TForm1::chk_1Click);
  connect(btn_1, &QPushButton::clicked, this, &TForm1::btn_1Click);
  connect(btn_2, &QPushButton::clicked, this, &TForm1::btn_2Click);
  connect(btn_3, &QPushButton::clicked, this, &TForm1::btn_3Click);
}

void TForm1::MoveToScreenCentre() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect outer(QPoint(), layout_.OuterSize);
  outer.moveCenter(screen->geometry().center());
  move(outer.topLeft());
}

void TForm1::showEvent(QShowEvent* event) {
  // Restoring a minimised window is no new showing of it.
  if (!event->spontaneous()) FormShow();
  QWidget::showEvent(event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  PlacePanels();
  QWidget::resizeEvent(event);
}

void TForm1::PlacePanels() {
  // pnl_1 keeps its height at the top; pnl_2 takes the rest. The controls inside stay put.
  if (!pnl_1 || !pnl_2) return;
  const int topHeight = pnl_1->height();
  pnl_1->setGeometry(0, 0, width(), topHeight);
  pnl_2->setGeometry(0, topHeight, width(), std::max(0, height() - topHeight));
}

void TForm1::FormCreate() {
  if (!edition_.CaptionSuffix.empty()) setWindowTitle(windowTitle() + Text(edition_.CaptionSuffix));
}

void TForm1::FormShow() { dtp_1->setDate(ShownDate()); }

void TForm1::chk_1Click() { pnl_2->setVisible(chk_1->isChecked()); }

void TForm1::btn_2Click() { ChooseFile(*sourcePath_); }

void TForm1::btn_3Click() { ChooseFile(*destinationPath_); }

void TForm1::ChooseFile(QLabel& pathLabel) {
  if (!lastChosenFile_.isEmpty()) od_1->selectFile(lastChosenFile_);
  const int result = od_1->exec();
  // The name field's completion list can be left up when Enter came while it was looking up a
  // folder; it would outlive the dialog and swallow the next click on the window.
  for (QCompleter* completer : od_1->findChildren<QCompleter*>()) completer->popup()->hide();
  if (result != QDialog::Accepted) return;
  const QStringList chosen = od_1->selectedFiles();
  if (chosen.isEmpty()) return;
  lastChosenFile_ = QDir::toNativeSeparators(QFileInfo(chosen.first()).absoluteFilePath());
  pathLabel.setText(lastChosenFile_);
  pathLabel.adjustSize();
}

void TForm1::btn_1Click() {
  // A box opened by a run serves events; the window is blocked meanwhile, but never start twice.
  if (running_) return;
  running_ = true;
  const auto finish = qScopeGuard([this] {
    log_->Flush();
    running_ = false;
  });
  log_->Clear();
  try {
    const std::string source = sourcePath_->text().toStdString();
    const std::string destination = destinationPath_->text().toStdString();
    TQtMessageBoxes boxes(this);
    const TFilePairCheck check = ValidateFilePair(source, destination, boxes, files_, layout_.Placeholder);
    if (!check) return;

    TRemapRule rule1;
    TRemapRule rule2;
    if (edition_.HasRules) {
      const auto value = [this](const TNumericEdit* field) {
        return RuleValueFromText(field->text().toStdString(), locale_.Separators);
      };
      rule1 = TRemapRule{value(ed_1), value(ed_2)};
      rule2 = TRemapRule{value(ed_3), value(ed_4)};
    }
    TWindowRunHost host(*this, *dtp_1, *log_);
    const auto run = [&](TDestinationOpening opening) {
      return RunConversion(source, destination, *edition_.Profile, rule1, rule2, locale_.ShortDate, host, files_,
                           opening);
    };
    TRunSummary summary = run(check.DestinationExists ? TDestinationOpening::Replace : TDestinationOpening::CreateNew);
    // Another program created the destination after the checks: asked as if they had found it.
    if (summary.DestinationAppeared) {
      if (!AskToReplaceDestination(boxes)) return;
      summary = run(TDestinationOpening::Replace);
    }
    if (summary.Completed) return;
    log_->Flush();
    ShowStandardErrorReport(this, summary.FailureText);
  } catch (const std::exception& failure) {
    log_->Flush();
    ShowStandardErrorReport(this, failure.what());
  }
}

}  // namespace tolmar

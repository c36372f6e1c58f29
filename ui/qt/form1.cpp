// The main window drawn with Qt: built from its layout table; its events go to the presenter.
#include "ui/qt/form1.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QDesktopServices>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QUrl>
#include <algorithm>

#include "ui/model/guide_page.h"
#include "ui/model/window_font.h"
#include "ui/model/window_input.h"
#include "ui/qt/input_table.h"
#include "ui/qt/log_view.h"
#include "ui/qt/numeric_edit.h"
#include "ui/qt/qt_front_end.h"

namespace tolmar {

namespace {

QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

QDate QtDate(TCalendarDate date) { return QDate(date.Year, date.Month, date.Day); }

// Qt scales for the screen itself: the tables' pixels are Qt's.
constexpr TScale kScale{};

QRect QtRect(const TRect& rect) { return QRect(rect.Left, rect.Top, rect.Width, rect.Height); }

// A label, the check box or the wrapping label where the model puts it for the room its text
// needs in its own font (buttons keep the table's size: their texts fit, and their size hints
// hold a style's minimum width).
void Place(QWidget& control, const TControlRow& row) {
  const bool wraps = row.Kind == TControlKind::WrappingLabel;
  const QSize needed = wraps ? QSize(row.Width, control.heightForWidth(row.Width)) : control.sizeHint();
  control.setGeometry(QtRect(ControlRect(row, kScale, TPixelSize{needed.width(), needed.height()})));
}

// The date picker is one stop of the tab order, as the system's date picker is: Tab leaves it
// from any of its parts, and Left and Right move between the parts.
class TDatePicker final : public QDateEdit {
 public:
  using QDateEdit::QDateEdit;

  // Drops the calendar down as a click on the picker's arrow drops it: QDateEdit opens its
  // calendar for that click only, and has no call of its own for it.
  void OpenCalendar() {
    if (!calendarPopup() || (calendarWidget() && calendarWidget()->isVisible())) return;
    QStyleOptionComboBox option;
    option.initFrom(this);
    option.editable = true;
    option.frame = hasFrame();
    option.subControls = QStyle::SC_All;
    const QPoint arrow = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this).center();
    QMouseEvent press(QEvent::MouseButtonPress, arrow, mapToGlobal(arrow), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    mousePressEvent(&press);
    QMouseEvent release(QEvent::MouseButtonRelease, arrow, mapToGlobal(arrow), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    mouseReleaseEvent(&release);
  }

 protected:
  bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

  void keyPressEvent(QKeyEvent* event) override {
    const TKeyPress key = KeyPressOf(*event);
    const bool left = key.Key == TKey::Left;
    if ((!left && key.Key != TKey::Right) || key.Shift || key.Control || key.Alt) {
      QDateEdit::keyPressEvent(event);
      return;
    }
    const int section = std::clamp(currentSectionIndex() + (left ? -1 : 1), 0, sectionCount() - 1);
    setCurrentSectionIndex(section);
    setSelectedSection(currentSection());
    event->accept();
  }
};

}  // namespace

QFont WindowFont() {
  // Where "MS Sans Serif" is missing, a font with Arial's widths comes closest to the sizes the
  // layout was drawn for (WindowFont(layout) fits it the rest of the way); the system's sans
  // serif is the last resort.
  const QStringList installed = QFontDatabase::families();
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  for (const char* family : {"MS Sans Serif", "Microsoft Sans Serif", "Arial", "Liberation Sans"}) {
    if (installed.contains(QLatin1String(family))) {
      font = QFont(QLatin1String(family));
      break;
    }
  }
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(kWindowFontPoints);
  return font;
}

namespace {

QFont Fitted(QFont font, TFontFit fit) {
  // Qt stretches any face, so the size stays and with it the text's height.
  if (fit.Size != 100) font.setPointSizeF(kWindowFontPoints * fit.Size / 100.0);
  if (fit.Stretch != 100) font.setStretch(fit.Stretch);
  return font;
}

}  // namespace

QFont WindowFont(const TResolvedLayout& layout) {
  const QFont font = WindowFont();
  // Measured as the labels draw it: in the screen's own pixels, which are the tables' (kScale).
  const TFontFit fit = FitWindowFont(QFontInfo(font).family().toStdString(), FixedLabels(layout), kScale,
                                     TFontAdjustment::Stretch, [&font](std::string_view text, TFontFit candidate) {
                                       return QFontMetricsF(Fitted(font, candidate)).horizontalAdvance(Text(text));
                                     });
  return Fitted(font, fit);
}

TForm1::TForm1(const TWindowEdition& edition, const TUserLocale& locale, IFileServices& files, QWidget* parent)
    : QWidget(parent, Qt::Window),
      presenter_(edition, locale, files, *this),
      programFile_(QCoreApplication::applicationFilePath().toStdU16String()) {
  const TResolvedLayout& layout = presenter_.Layout();
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Text(edition.StoredCaption));
  setFont(WindowFont(layout));
  resize(layout.ClientSize.Width, layout.ClientSize.Height);
  BuildControls();
  SetTabOrder();

  od_1 = new QFileDialog(this);
  od_1->setObjectName(QStringLiteral("od_1"));
  od_1->setFileMode(QFileDialog::AnyFile);  // a typed name of a new file is accepted
  od_1->setAcceptMode(QFileDialog::AcceptOpen);
  // The dialog's own widgets, so that new names are accepted the same way on every desktop.
  od_1->setOption(QFileDialog::DontUseNativeDialog);
  od_1->setSizeGripEnabled(true);

  for (const TControlRow& row : presenter_.Layout().Controls)
    if (!ShownAtStart(row)) findChild<QWidget*>(Text(row.Name))->hide();
  PlacePanels();
  MoveToScreenCentre();
  // Every key of the window passes the input table before any control sees it.
  qApp->installEventFilter(this);
  presenter_.FormCreate();
}

TForm1::~TForm1() {
  qApp->removeEventFilter(this);
  SetBusy(false);
}

void TForm1::SetProgramFile(const std::filesystem::path& programFile) { programFile_ = programFile; }

void TForm1::BuildControls() {
  for (const TControlRow& row : presenter_.Layout().Controls) {
    if (row.Kind == TControlKind::Panel) {
      auto* panel = new QFrame(this);
      panel->setObjectName(Text(row.Name));
      panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
      panel->setLineWidth(1);
      panel->setGeometry(QtRect(ControlRect(row, kScale)));
      (row.Name == "pnl_1" ? pnl_1 : pnl_2) = panel;
      continue;
    }
    QWidget* control = BuildControl(row, row.Place == TPlace::TopPanel ? pnl_1 : pnl_2);
    control->setObjectName(Text(row.Name));
    const std::string name = AccessibleName(presenter_.Layout(), row);
    if (!name.empty()) control->setAccessibleName(Text(name));
  }
  chk_1 = findChild<QCheckBox*>(QStringLiteral("chk_1"));
  btn_1 = findChild<QPushButton*>(QStringLiteral("btn_1"));
  btn_2 = findChild<QPushButton*>(QStringLiteral("btn_2"));
  btn_3 = findChild<QPushButton*>(QStringLiteral("btn_3"));
  dtp_1 = findChild<QDateEdit*>(QStringLiteral("dtp_1"));
  for (std::size_t i = 0; i < ed_.size(); ++i) ed_[i] = findChild<TNumericEdit*>(Text(kRuleFieldNames[i]));
  mmo_1 = findChild<TLogView*>(QStringLiteral("mmo_1"));
  Q_ASSERT_X(pnl_1 && pnl_2 && chk_1 && btn_1 && btn_2 && btn_3 && dtp_1 && mmo_1 && sourcePath_ && destinationPath_,
             "TForm1", "a layout lacks one of the controls every window has");
  Q_ASSERT_X(!presenter_.Edition().HasRules || std::ranges::all_of(ed_, [](auto* field) { return field != nullptr; }),
             "TForm1", "an edition with rules lacks a field");
  DescribePathButton(TRole::SourcePath, sourcePath_->text());
  DescribePathButton(TRole::DestinationPath, destinationPath_->text());
}

void TForm1::DescribePathButton(TRole pathRole, const QString& text) {
  if (auto* button = findChild<QPushButton*>(Text(PathButton(pathRole)))) button->setAccessibleDescription(text);
}

QWidget* TForm1::BuildControl(const TControlRow& row, QWidget* panel) {
  const QString text = Text(row.Text);
  switch (row.Kind) {
    case TControlKind::Label:
    case TControlKind::WrappingLabel: {
      auto* label = new QLabel(panel);
      label->setTextFormat(Qt::PlainText);  // a path is shown as it is, whatever it holds
      label->setText(text);
      label->setWordWrap(row.Kind == TControlKind::WrappingLabel);
      Place(*label, row);
      if (row.Role == TRole::SourcePath) sourcePath_ = label;
      if (row.Role == TRole::DestinationPath) destinationPath_ = label;
      return label;
    }
    case TControlKind::CheckBox: {
      auto* box = new QCheckBox(text, panel);
      Place(*box, row);
      connect(box, &QCheckBox::clicked, this, [this](bool checked) { presenter_.Clicked("chk_1", checked); });
      return box;
    }
    case TControlKind::Button: {
      auto* button = new QPushButton(text, panel);
      // No default button; Enter is the model's (RouteKey).
      button->setAutoDefault(false);
      button->setGeometry(QtRect(ControlRect(row, kScale)));
      connect(button, &QPushButton::clicked, this, [this, name = row.Name] { presenter_.Clicked(name); });
      return button;
    }
    case TControlKind::DatePicker: {
      auto* picker = new TDatePicker(panel);
      picker->setCalendarPopup(true);
      picker->setDisplayFormat(QtDateFormat(presenter_.Locale().ShortDate));
      picker->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
      picker->setDate(QtDate(kStoredCutoffDate));
      picker->setGeometry(QtRect(ControlRect(row, kScale)));
      return picker;
    }
    case TControlKind::NumberField: {
      auto* field = new TNumericEdit(presenter_.Locale().Separators, panel);
      field->SetValue(presenter_.StartValue(row));
      field->setGeometry(QtRect(ControlRect(row, kScale)));
      return field;
    }
    case TControlKind::Log: {
      // A view over the presenter's lines: a run of any length costs its lines' bytes, not a document.
      auto* log = new TLogView(presenter_.LogLines(), presenter_.Layout().LogWraps, panel);
      log->setGeometry(QtRect(ControlRect(row, kScale)));
      return log;
    }
    case TControlKind::Panel:
      break;
  }
  Q_UNREACHABLE();
}

void TForm1::SetTabOrder() {
  QWidget* previous = nullptr;
  for (std::string_view name : TabStops(presenter_.Layout())) {
    QWidget* current = findChild<QWidget*>(Text(name));
    Q_ASSERT_X(current, "TForm1::SetTabOrder", "a tab stop of the layout was not built");
    if (previous) setTabOrder(previous, current);
    previous = current;
  }
}

void TForm1::MoveToScreenCentre() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const TRect outer = CentredIn(TRect{area.x(), area.y(), area.width(), area.height()}, presenter_.Layout().OuterSize);
  move(outer.Left, outer.Top);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr) return false;
  const TKeyPress key = KeyPressOf(*static_cast<QKeyEvent*>(event));
  // The picker's calendar is a window of its own while it is dropped down.
  if (QWidget* calendar = OpenCalendarWindow(); calendar && (widget == calendar || calendar->isAncestorOf(widget)))
    return presenter_.CalendarKeyPressed(key);
  if (widget != this && !isAncestorOf(widget)) return false;
  return presenter_.KeyPressed(key);
}

QWidget* TForm1::OpenCalendarWindow() const {
  // Asked only once the picker has made its calendar: asking for it makes one.
  const QCalendarWidget* calendar = dtp_1->findChild<QCalendarWidget*>();
  return calendar != nullptr && calendar->isVisible() ? calendar->window() : nullptr;
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  if (isActiveWindow()) {
    presenter_.WindowActivated();
    return;
  }
  presenter_.WindowDeactivated();
}

void TForm1::showEvent(QShowEvent* event) {
  // Restoring a minimised window is no new showing of it.
  if (!event->spontaneous()) presenter_.FormShow();
  QWidget::showEvent(event);
}

void TForm1::resizeEvent(QResizeEvent* event) {
  PlacePanels();
  QWidget::resizeEvent(event);
}

void TForm1::PlacePanels() {
  if (!pnl_1 || !pnl_2) return;
  const TPanelRects panels = PanelRects(presenter_.Layout(), TPixelSize{width(), height()}, kScale);
  pnl_1->setGeometry(QtRect(panels.Top));
  pnl_2->setGeometry(QtRect(panels.Work));
}

QLabel* TForm1::PathLabel(TPathLabel label) const {
  return label == TPathLabel::Source ? sourcePath_ : destinationPath_;
}

// IForm1View.

TBoxAnswer TForm1::Show(const TMessageBox& box) { return TQtMessageBoxes(this).Show(box); }

void TForm1::ShowNotice(std::string_view utf8Text) { tolmar::ShowNotice(this, Text(utf8Text)); }

void TForm1::ShowStandardErrorReport(std::string_view utf8ReportText) {
  tolmar::ShowStandardErrorReport(this, utf8ReportText);
}

void TForm1::ClearLog() { mmo_1->Follow(TLogChange::Lines); }

void TForm1::ShowLogLines(const TLogLines&) { mmo_1->Follow(TLogChange::Lines); }

void TForm1::ShowLogEnd() { mmo_1->Follow(TLogChange::End); }

TCalendarDate TForm1::CutoffDate() const {
  const QDate date = dtp_1->date();
  return TCalendarDate{date.year(), date.month(), date.day()};
}

void TForm1::SetCutoffDate(TCalendarDate date) { dtp_1->setDate(QtDate(date)); }

void TForm1::SetBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    return;
  }
  QGuiApplication::restoreOverrideCursor();
}

void TForm1::SetCaption(std::string_view utf8Caption) { setWindowTitle(Text(utf8Caption)); }

void TForm1::ShowWorkPanel(bool visible) { pnl_2->setVisible(visible); }

void TForm1::ShowPathText(TPathLabel which, std::string_view utf8Path) {
  QLabel* label = PathLabel(which);
  label->setText(Text(utf8Path));
  const TRole role = which == TPathLabel::Source ? TRole::SourcePath : TRole::DestinationPath;
  Place(*label, *ControlWithRole(presenter_.Layout(), role));
  DescribePathButton(role, label->text());
}

std::optional<std::string> TForm1::ChooseFile(std::string_view utf8InitialFile) {
  if (!utf8InitialFile.empty()) od_1->selectFile(Text(utf8InitialFile));
  const int result = od_1->exec();
  // The name field's completion list can be left up when Enter came while it was looking up a
  // folder; it would outlive the dialog and swallow the next click on the window.
  for (QCompleter* completer : od_1->findChildren<QCompleter*>()) completer->popup()->hide();
  if (result != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = od_1->selectedFiles();
  if (chosen.isEmpty()) return std::nullopt;
  return QDir::toNativeSeparators(chosen.first()).toStdString();
}

std::string TForm1::FocusedControl() const {
  // While the window is not active, the control that keeps its focus for its return.
  const QWidget* focused = isActiveWindow() ? QApplication::focusWidget() : focusWidget();
  std::vector<std::string> names;
  for (; focused != nullptr && focused != this; focused = focused->parentWidget())
    names.push_back(focused->objectName().toStdString());
  const std::vector<std::string_view> chain(names.begin(), names.end());
  const TControlRow* control = OwningControl(presenter_.Layout(), chain);
  return control ? std::string(control->Name) : std::string();
}

void TForm1::FocusControl(std::string_view name) {
  QWidget* control = findChild<QWidget*>(Text(name));
  if (control == nullptr) return;
  // After a box the window takes the activation back itself rather than wait for the desktop's.
  if (isVisible() && !isActiveWindow() && !QApplication::activeModalWidget()) activateWindow();
  control->setFocus(Qt::OtherFocusReason);
}

void TForm1::OpenGuide() {
  OpenGuidePage(
      programFile_,
      [](const std::filesystem::path& path) {
        std::error_code ignored;
        return std::filesystem::is_regular_file(path, ignored);
      },
      [](const std::filesystem::path& page) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdU16String(page.u16string())));
      },
      [] { QApplication::beep(); });
}

void TForm1::OpenCalendar() { static_cast<TDatePicker*>(dtp_1)->OpenCalendar(); }

void TForm1::CloseCalendar() {
  if (QWidget* calendar = OpenCalendarWindow()) calendar->close();
}

void TForm1::RateFieldKey(std::size_t index, const TKeyPress& key) {
  Q_ASSERT_X(index < ed_.size() && ed_[index], "TForm1::RateFieldKey", "a key for a field the edition lacks");
  ed_[index]->Key(key);
}

TExtended TForm1::RuleFieldValue(std::size_t index) {
  Q_ASSERT_X(index < ed_.size() && ed_[index], "TForm1::RuleFieldValue", "asked for a field the edition lacks");
  return ed_[index]->ValueNow();
}

}  // namespace tolmar

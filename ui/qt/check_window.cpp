// The check window's Qt controls, its one key table hook and the drawing of what the presenter holds.
#include "ui/qt/check_window.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <system_error>

#include "ui/model/check_layout.h"
#include "ui/qt/input_table.h"
#include "ui/qt/numeric_edit.h"
#include "ui/qt/qt_front_end.h"

namespace tolmar {

namespace {

// The length is passed because a string_view need not end in a null character.
QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
std::string Utf8(const QString& text) { return text.toStdString(); }
QString PathText(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

// With the error_code form, a path that cannot be examined counts as no regular file instead of
// throwing. The presenter and OpenGuidePage are given this function as their test.
bool IsRegularFile(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

bool IsNumberColumn(TCheckColumn column) {
  return column == TCheckColumn::Records || column == TCheckColumn::Copied || column == TCheckColumn::Converted;
}

// Tab leaves the picker, as from any other field; its parts are walked with the arrow keys.
class TCutoffDateEdit final : public QDateEdit {
 public:
  using QDateEdit::QDateEdit;

 protected:
  // QDateEdit's own version would step through day, month and year first. Calling QWidget's
  // directly skips that.
  bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

}  // namespace

// The list's rows as the presenter holds them, in its order: the view sorts nothing itself.
class TCheckListModel final : public QAbstractTableModel {
 public:
  // The model keeps no copy of the rows: each question from the view is answered from the
  // presenter, which must therefore outlive the model's use.
  TCheckListModel(const TCheckPresenter& presenter, QObject* parent)
      : QAbstractTableModel(parent), presenter_(presenter) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    // A valid parent is a row of the list, and rows have no children. Without this test the tree
    // view would find the whole list again under each row.
    return parent.isValid() ? 0 : static_cast<int>(presenter_.RowCount());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(kCheckColumns);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const auto column = static_cast<TCheckColumn>(index.column());
    // The tooltip repeats the cell, so a text cut off by a narrow column can still be read whole.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
      return Text(presenter_.CellText(static_cast<std::size_t>(index.row()), column));
    if (role == Qt::TextAlignmentRole && IsNumberColumn(column))
      return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    return {};
  }
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return Text(ColumnTitle(static_cast<TCheckColumn>(section)));
  }
  // A reset makes the view forget its current row and selection, which is why ShowRows sets the
  // selection again afterwards.
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  const TCheckPresenter& presenter_;
};

// The presenter is made before the controls because MakeControl reads its cutoff date and rule
// values. The controls are then filled, measured and placed, in that order, and the key filter and
// focus signal are connected last, when there is something for them to act on.
TCheckWindow::TCheckWindow(const TUserLocale& locale, ICheckWork& work, QSettings& settings,
                           const std::filesystem::path& programFile, QWidget* parent)
    : QWidget(parent, Qt::Window),
      settings_(settings),
      programFile_(programFile),
      presenter_(locale, work, TProgramPlace{programFile.parent_path(), "", IsRegularFile}, *this) {
  setObjectName(QStringLiteral("CheckWindow"));
  setWindowTitle(Text(kCheckCaption));
  setAcceptDrops(true);
  BuildControls(locale);
  // Selection is left out because drawing Rows ends with it, and Focus because the first focus is
  // set below.
  for (const TCheckPart part : {TCheckPart::Folder, TCheckPart::Rows, TCheckPart::Progress, TCheckPart::Detail,
                                TCheckPart::Status, TCheckPart::Foreign, TCheckPart::Inputs, TCheckPart::Buttons})
    Changed(part);
  // Measuring asks the real button, path field and picker for their sizes, so BuildControls must
  // have run.
  const TCheckMeasures measures = Measures();
  const TPixelSize least = MinimumCheckClientSize(measures);
  setMinimumSize(least.Width, least.Height);
  // Without a screen to ask, 1 << 20 (1048576) pixels each way acts as no limit.
  TPixelSize available{1 << 20, 1 << 20};
  if (screen() != nullptr) {
    const QSize area = screen()->availableGeometry().size();
    available = {area.width(), area.height()};
  }
  const TPixelSize size = DefaultCheckClientSize(measures, available);
  resize(size.Width, size.Height);
  // A window not yet shown gets its resize event only when it is shown, so the controls are placed
  // here directly.
  Place();
  Control(kCheckFirstFocus)->setFocus();
  // A filter on the application sees the events of all its objects; eventFilter picks out this
  // window's keys.
  qApp->installEventFilter(this);
  // The presenter keeps the control that had the focus, to give it back.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    // Focus going to another window or to nothing is not reported, so the presenter still knows
    // where to put it back.
    if (now != nullptr && isAncestorOf(now)) presenter_.FocusChanged(FocusedName());
  });
}

TCheckWindow::~TCheckWindow() {
  // No key may reach the presenter once it is closed, so the filter goes first. Close may be the
  // second call here, after the one in closeEvent.
  qApp->removeEventFilter(this);
  presenter_.Close();
  // QWidget's destructor hides the list once more, after the presenter its rows come from is gone.
  list_->setModel(nullptr);
}

// Makes the one control for a table row. The window is its parent and so deletes it. The list, the
// report and the rule fields are also kept in members as they are made. BuildControls uses the
// result unchecked, so a new kind of row needs a case here.
QWidget* TCheckWindow::MakeControl(const TCheckRow& row, const TUserLocale& locale) {
  const QString text = Text(row.Text);
  switch (row.Kind) {
    case TCheckKind::Button:
    case TCheckKind::ToggleButton: {
      auto* button = new QPushButton(text, this);
      // A button sends only its table name, and the presenter decides what the click does.
      connect(button, &QPushButton::clicked, this, [this, name = row.Name] { presenter_.Clicked(name); });
      return button;
    }
    case TCheckKind::PathField: {
      auto* field = new QLineEdit(this);
      field->setReadOnly(true);
      return field;
    }
    case TCheckKind::Label:
    case TCheckKind::LineLabel:
    case TCheckKind::ProgressLabel: return new QLabel(text, this);
    case TCheckKind::StatusLabel: {
      auto* label = new QLabel(this);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setTextInteractionFlags(Qt::TextSelectableByMouse);
      return label;
    }
    case TCheckKind::DatePicker: {
      auto* date = new TCutoffDateEdit(this);
      date->setCalendarPopup(true);
      date->setDisplayFormat(QtDateFormat(locale.ShortDate));
      const TCalendarDate cutoff = presenter_.Settings().Cutoff;
      // The date is set before the signal is connected, so the presenter's own value is not sent
      // back to it as a change.
      date->setDate(QDate(cutoff.Year, cutoff.Month, cutoff.Day));
      connect(date, &QDateEdit::dateChanged, this, [this](QDate changed) {
        presenter_.SetCutoffDate(TCalendarDate{changed.year(), changed.month(), changed.day()});
      });
      return date;
    }
    case TCheckKind::RuleField: {
      // The index is used for the presenter's rule values and for ruleFields_ alike, so it must
      // lie between 0 and 3.
      const auto index = static_cast<std::size_t>(RuleFieldIndex(row.Name));
      auto* field = new TNumericEdit(locale.Separators, this);
      field->SetValue(presenter_.RuleValue(index));
      // editingFinished comes on Enter or when the focus leaves, so the presenter is not told of
      // each digit typed.
      connect(field, &QLineEdit::editingFinished, this,
              [this, index, field] { presenter_.SetRuleValue(index, field->Value()); });
      ruleFields_[index] = field;
      return field;
    }
    case TCheckKind::FileList: {
      list_ = new QTreeView(this);
      list_->setRootIsDecorated(false);
      list_->setUniformRowHeights(true);
      list_->setAllColumnsShowFocus(true);
      list_->setSelectionMode(QAbstractItemView::SingleSelection);
      list_->setSelectionBehavior(QAbstractItemView::SelectRows);
      listModel_ = new TCheckListModel(presenter_, list_);
      list_->setModel(listModel_);
      QHeaderView* header = list_->header();
      // A click on a title only asks the presenter for another order. The view's own sorting stays
      // off, and ShowRows sets the arrow from the presenter's answer.
      header->setSectionsClickable(true);
      header->setSortIndicatorShown(true);
      header->setStretchLastSection(true);
      connect(header, &QHeaderView::sectionClicked, this,
              [this](int section) { presenter_.SortBy(static_cast<TCheckColumn>(section)); });
      // setModel gives the view a new selection model, so this connection must come after it and
      // would be lost with another setModel.
      connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
              [this](const QModelIndex& current) {
                // While the window itself is setting the selection, the change came from the
                // presenter and must not go back to it as the user's choice.
                if (syncingSelection_) return;
                presenter_.SelectRow(current.isValid()
                                         ? std::optional<std::size_t>(static_cast<std::size_t>(current.row()))
                                         : std::nullopt);
              });
      connect(list_, &QTreeView::doubleClicked, this, [this] { presenter_.OpenInProgram(); });
      return list_;
    }
    case TCheckKind::DetailText: {
      detail_ = new QPlainTextEdit(this);
      detail_->setReadOnly(true);
      // Without this, Tab could be kept by the text instead of moving on to the next control.
      detail_->setTabChangesFocus(true);
      detail_->setPlaceholderText(Text(kDetailPlaceholder));
      detail_->setLineWrapMode(QPlainTextEdit::NoWrap);
      detail_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
      return detail_;
    }
  }
  return nullptr;
}

// Controls are added in the order of CheckRows(), so the same index serves both. Control, Place,
// ShowEnabled and FocusedName all rest on this.
void TCheckWindow::BuildControls(const TUserLocale& locale) {
  for (const TCheckRow& row : CheckRows()) {
    QWidget* control = MakeControl(row, locale);
    control->setObjectName(Text(row.Name));
    if (!row.ReadName.empty()) control->setAccessibleName(Text(row.ReadName));
    // A negative TabOrder means no focus at all. A row whose ClickTakesFocus is false is reached
    // by Tab only, so clicking it leaves the focus where it was. Other controls keep Qt's own
    // policy.
    if (row.TabOrder < 0) {
      control->setFocusPolicy(Qt::NoFocus);
    } else if (!row.ClickTakesFocus) {
      control->setFocusPolicy(Qt::TabFocus);
    }
    controls_.push_back(control);
  }
  // Control gives nullptr until every row has its control, so these look-ups must follow the loop.
  // The casts rely on the kinds these names have in the table.
  folderPath_ = static_cast<QLineEdit*>(Control("folderPath"));
  foreignLine_ = static_cast<QLabel*>(Control("foreignLine"));
  foreignToggle_ = static_cast<QPushButton*>(Control("foreignToggle"));
  progress_ = static_cast<QLabel*>(Control("progress"));
  status_ = static_cast<QLabel*>(Control("status"));
  openButton_ = static_cast<QPushButton*>(Control("openButton"));
  const std::vector<std::string_view> stops = CheckTabStops();
  // Neighbours are linked in pairs: stops a, b, c give (a, b) and (b, c). Writing i + 1 < size
  // also keeps an empty list from wrapping below zero.
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) setTabOrder(Control(stops[i]), Control(stops[i + 1]));
  const TCheckMeasures measures = Measures();
  for (std::size_t column = 0; column < kCheckColumns; ++column)
    list_->header()->resizeSection(static_cast<int>(column), ColumnStartWidth(column, measures));
}

QWidget* TCheckWindow::Control(std::string_view name) const {
  const TCheckRow* row = FindCheckRow(name);
  // The row must point into the table itself, because its distance from the table's start is the
  // control's index.
  if (row == nullptr || controls_.size() != CheckRows().size()) return nullptr;
  return controls_[static_cast<std::size_t>(row - CheckRows().data())];
}

TCheckMeasures TCheckWindow::Measures() const {
  const QFontMetrics metrics(font());
  const QPushButton* button = openButton_;
  // What the style adds around a button's text: measured on a text wider than any least width.
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMM");
  // The frame is what the style adds to this width. If the text takes 240 pixels and the style
  // answers 264, ButtonFrame is 24.
  const int textWidth = metrics.horizontalAdvance(option.text);
  const QSize buttonSize =
      button->style()->sizeFromContents(QStyle::CT_PushButton, &option, QSize(textWidth, metrics.height()), button);
  // One narrow letter shows the least width the style allows a button, however short its text.
  option.text = QStringLiteral("x");
  const QSize shortest = button->style()->sizeFromContents(
      QStyle::CT_PushButton, &option, QSize(metrics.horizontalAdvance(option.text), metrics.height()), button);
  // One height serves buttons, fields and the picker, so the tallest wins: hints of 24, 22 and 26
  // give 26.
  int controlHeight = std::max(button->sizeHint().height(), Control("folderPath")->sizeHint().height());
  controlHeight = std::max(controlHeight, Control("cutoffDate")->sizeHint().height());
  return TCheckMeasures{.CharacterWidth = metrics.averageCharWidth(),
                        .LineHeight = metrics.height(),
                        .ControlHeight = controlHeight,
                        .ButtonFrame = buttonSize.width() - textWidth,
                        .LeastButtonWidth = shortest.width(),
                        .DatePickerWidth = Control("cutoffDate")->sizeHint().width(),
                        .TextWidth = [metrics](std::string_view text) {
                          // metrics is captured by copy, since this function is called after
                          // Measures has returned and its locals are gone.
                          const QString shown = Text(text);
                          // As a label lays its text out: a rectangle's bounds are a pixel wider than the advance.
                          const QRect bounds = metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 10),
                                                                    Qt::AlignLeft | Qt::TextShowMnemonic, shown);
                          return std::max(metrics.horizontalAdvance(shown), bounds.width());
                        }};
}

void TCheckWindow::Place() {
  // A resize may arrive before all controls are made. The constructor calls Place again once they
  // are.
  if (controls_.size() != CheckRows().size()) return;
  const std::vector<TRect> places = PlaceCheckControls({width(), height()}, Measures());
  for (std::size_t i = 0; i < controls_.size(); ++i)
    controls_[i]->setGeometry(places[i].Left, places[i].Top, places[i].Width, places[i].Height);
}

void TCheckWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Place();
}

// Both the given paths and the remembered folder go to the presenter, which chooses between them.
// On a first run the setting is missing and reads as an empty string.
void TCheckWindow::Start(const QStringList& paths) {
  std::vector<std::string> given;
  for (const QString& path : paths) given.push_back(Utf8(path));
  presenter_.Start(given, Utf8(settings_.value(QLatin1String(kLastFolderKey)).toString()));
}

void TCheckWindow::ShowRows() {
  syncingSelection_ = true;
  listModel_->Reset();
  // A column grows to show its longest text whole; one the user widened keeps its width.
  QHeaderView* header = list_->header();
  // The last column is left out because it stretches to fill the list. A column 80 wide with a
  // text of 120 grows to 120, and one at 200 stays. The cast is needed because QTreeView makes
  // sizeHintForColumn protected, while its base class has it public.
  for (int column = 0; column + 1 < header->count(); ++column)
    header->resizeSection(column, std::max(header->sectionSize(column),
                                           static_cast<const QAbstractItemView*>(list_)->sizeHintForColumn(column)));
  list_->header()->setSortIndicator(static_cast<int>(presenter_.SortColumn()),
                                    presenter_.SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
  syncingSelection_ = false;
  // The reset has dropped the selection, so it is set again from the presenter, once the rows it
  // points to are in place.
  ShowSelection();
}

// syncingSelection_ is a plain flag and not a count: it is false when this returns, so a caller
// that sets it too must not rely on it afterwards.
void TCheckWindow::ShowSelection() {
  syncingSelection_ = true;
  const std::optional<std::size_t> row = presenter_.SelectedRow();
  QItemSelectionModel* selection = list_->selectionModel();
  if (!row) {
    // clear drops the current row as well as the selection, so no row is left marked.
    selection->clear();
  } else {
    // Any cell of the row would do; column 0 is taken, and the Rows flag widens the selection to
    // the whole row.
    const QModelIndex index = listModel_->index(static_cast<int>(*row), 0);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_->scrollTo(index);
  }
  syncingSelection_ = false;
}

void TCheckWindow::ShowEnabled() {
  for (std::size_t i = 0; i < controls_.size(); ++i) controls_[i]->setEnabled(presenter_.IsEnabled(CheckRows()[i].Name));
}

// The part says only what to read again; the content is fetched from the presenter here. Calling
// it twice draws the same thing, which lets the constructor use it for the first drawing.
void TCheckWindow::Changed(TCheckPart part) {
  switch (part) {
    case TCheckPart::Folder: folderPath_->setText(Text(presenter_.FolderText())); return;
    case TCheckPart::Rows: ShowRows(); return;
    case TCheckPart::Selection: ShowSelection(); return;
    case TCheckPart::Progress:
      progress_->setText(Text(presenter_.ProgressLine()));
      ShowEnabled();
      return;
    case TCheckPart::Detail: {
      QStringList lines;
      for (const std::string& line : presenter_.DetailLines()) lines << Text(line);
      detail_->setPlainText(lines.join(QLatin1Char('\n')));
      return;
    }
    case TCheckPart::Status: status_->setText(Text(presenter_.StatusLine())); return;
    case TCheckPart::Foreign:
      foreignLine_->setText(Text(presenter_.ForeignLine()));
      foreignToggle_->setText(Text(presenter_.ForeignToggleText()));
      ShowEnabled();
      return;
    case TCheckPart::Inputs: ShowEnabled(); return;
    case TCheckPart::Buttons:
      openButton_->setText(Text(presenter_.OpenButtonText()));
      ShowEnabled();
      return;
    case TCheckPart::Focus:
      // When FocusTarget names no control of the table, the focus stays where it is.
      if (QWidget* target = Control(presenter_.FocusTarget())) target->setFocus(Qt::OtherFocusReason);
      return;
  }
}

std::string TCheckWindow::FocusedName() const {
  // A part of a control (the picker's line edit, the list's viewport) counts as the control.
  for (const QWidget* focused = QApplication::focusWidget(); focused != nullptr && focused != this;
       focused = focused->parentWidget()) {
    // The walk goes from the focused widget up through its parents. The first one found in
    // controls_ gives the row by its position, and reaching the window itself gives an empty name.
    const auto found = std::ranges::find(controls_, focused);
    if (found != controls_.end()) return std::string(CheckRows()[static_cast<std::size_t>(found - controls_.begin())].Name);
  }
  return {};
}

bool TCheckWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // Qt also passes a key to the QWindow behind the widget, which fails the cast, so the key is not
  // handled twice. isAncestorOf counts only widgets in the same window, so keys in a file dialog
  // or the open calendar pass untouched.
  if (widget == nullptr || (widget != this && !isAncestorOf(widget))) return false;
  // True stops the key here and the focused control never gets it; false lets it go on as usual.
  return presenter_.KeyPressed(KeyPressOf(*static_cast<QKeyEvent*>(event)), FocusedName());
}

void TCheckWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Back from another program: the control the presenter keeps takes the focus.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) Changed(TCheckPart::Focus);
}

void TCheckWindow::closeEvent(QCloseEvent* event) {
  presenter_.Close();
  QWidget::closeEvent(event);
}

void TCheckWindow::dragEnterEvent(QDragEnterEvent* event) {
  // A drag without URLs is not accepted, so Qt offers no drop for it.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TCheckWindow::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  // Web links among the URLs are skipped. If no local path is left, the drop is not accepted and
  // the present list stays.
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(Utf8(url.toLocalFile()));
  if (paths.empty()) return;
  event->acceptProposedAction();
  presenter_.Scan(std::move(paths));
}

void TCheckWindow::PostToWindow(std::function<void()> task) {
  // The queued connection makes the task wait for the event loop, even when posted from the
  // window's own thread. A worker may therefore call this, and the task runs where controls may be
  // touched. Tasks still waiting when the window is destroyed are dropped.
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

std::optional<std::string> TCheckWindow::ChooseFolder(std::string_view initialFolder) {
  const QString folder =
      QFileDialog::getExistingDirectory(this, Text(kChooseFolderTitle), Text(initialFolder));
  // The system does not always hand the activation back to the dialog's owner; the presenter then
  // puts the focus where it was.
  activateWindow();
  // Qt returns an empty string when the dialog is cancelled; nullopt tells the presenter so.
  if (folder.isEmpty()) return std::nullopt;
  return Utf8(folder);
}

std::optional<std::string> TCheckWindow::ChooseConvertedFile(std::string_view initialFolder) {
  const QString file =
      QFileDialog::getOpenFileName(this, Text(kChooseConvertedTitle), Text(initialFolder));
  // The activation is asked back before the result is looked at, so a cancelled dialog returns the
  // focus too, as in ChooseFolder.
  activateWindow();
  if (file.isEmpty()) return std::nullopt;
  return Utf8(file);
}

bool TCheckWindow::StartProgram(const std::filesystem::path& program) {
  // A detached program runs on after this window closes. The result says only whether it could be
  // started.
  return QProcess::startDetached(PathText(program), {});
}

void TCheckWindow::SetClipboardText(std::string_view utf8Text) {
  QGuiApplication::clipboard()->setText(Text(utf8Text));
}

void TCheckWindow::RememberFolder(std::string_view utf8Path) {
  settings_.setValue(QLatin1String(kLastFolderKey), Text(utf8Path));
}

std::optional<TExtended> TCheckWindow::RuleFieldValue(std::size_t index) {
  if (index >= ruleFields_.size()) return std::nullopt;
  // The field itself is asked, not the value last given to SetRuleValue. F5, or a button that
  // takes no focus on a click, can act while a number is still being typed and editingFinished has
  // not come.
  return ruleFields_[index]->ValueNow();
}

void TCheckWindow::OpenGuide() {
  // The window lends the file test, the way to open a page and the beep as functions.
  // fromLocalFile turns the path into a proper URL, so a # in a folder's name is not read as the
  // start of a fragment.
  OpenGuidePage(
      programFile_, IsRegularFile,
      [](const std::filesystem::path& page) { return QDesktopServices::openUrl(QUrl::fromLocalFile(PathText(page))); },
      [] { QApplication::beep(); });
}

}  // namespace tolmar

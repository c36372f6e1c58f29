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
#include <QHBoxLayout>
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
#include <QSplitter>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <system_error>

#include "ui/model/check_texts.h"
#include "ui/qt/input_table.h"
#include "ui/qt/numeric_edit.h"
#include "ui/qt/qt_front_end.h"

namespace tolmar {

namespace {

QString Text(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
std::string Utf8(const QString& text) { return text.toStdString(); }
QString PathText(const std::filesystem::path& path) { return QString::fromStdU16String(path.u16string()); }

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
  bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
};

}  // namespace

// The list's rows as the presenter holds them, in its order: the view sorts nothing itself.
class TCheckListModel final : public QAbstractTableModel {
 public:
  TCheckListModel(const TCheckPresenter& presenter, QObject* parent)
      : QAbstractTableModel(parent), presenter_(presenter) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(presenter_.RowCount());
  }
  int columnCount(const QModelIndex& parent = {}) const override {
    return parent.isValid() ? 0 : static_cast<int>(kCheckColumns);
  }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid()) return {};
    const auto column = static_cast<TCheckColumn>(index.column());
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
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  const TCheckPresenter& presenter_;
};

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
  SetTabOrder();
  for (const TCheckPart part : {TCheckPart::Folder, TCheckPart::Rows, TCheckPart::Progress, TCheckPart::Detail,
                                TCheckPart::Status, TCheckPart::Foreign, TCheckPart::Inputs, TCheckPart::Buttons})
    Changed(part);
  // Room for the columns and a few rows in the system's font, whatever the screen's scale, within
  // the screen and never less than the controls need.
  const QFontMetrics metrics(font());
  QSize size = QSize(metrics.averageCharWidth() * 150, metrics.height() * 40).expandedTo(minimumSizeHint());
  if (screen() != nullptr) size = size.boundedTo(screen()->availableGeometry().size()).expandedTo(minimumSizeHint());
  resize(size);
  qApp->installEventFilter(this);
}

TCheckWindow::~TCheckWindow() {
  qApp->removeEventFilter(this);
  presenter_.Close();
  // QWidget's destructor hides the list once more, after the presenter its rows come from is gone.
  list_->setModel(nullptr);
}

void TCheckWindow::BuildControls(const TUserLocale& locale) {
  auto* layout = new QVBoxLayout(this);

  auto* folderRow = new QHBoxLayout;
  folderButton_ = new QPushButton(QStringLiteral("Wybierz folder…"), this);
  folderPath_ = new QLineEdit(this);
  folderPath_->setReadOnly(true);
  folderPath_->setAccessibleName(QStringLiteral("Sprawdzany folder"));
  rescanButton_ = new QPushButton(QStringLiteral("Sprawdź ponownie (F5)"), this);
  // A click leaves the focus where it is, as F5 does: a rule field being typed in keeps its caret
  // and the scan takes its text as it stands, once (leaving the field would scan before the click).
  rescanButton_->setFocusPolicy(Qt::TabFocus);
  folderRow->addWidget(folderButton_);
  folderRow->addWidget(folderPath_, 1);
  folderRow->addWidget(rescanButton_);
  layout->addLayout(folderRow);

  auto* inputRow = new QHBoxLayout;
  auto* cutoffLabel = new QLabel(QStringLiteral("Data graniczna:"), this);
  cutoffDate_ = new TCutoffDateEdit(this);
  cutoffDate_->setCalendarPopup(true);
  cutoffDate_->setDisplayFormat(QtDateFormat(locale.ShortDate));
  const TCalendarDate cutoff = presenter_.Settings().Cutoff;
  cutoffDate_->setDate(QDate(cutoff.Year, cutoff.Month, cutoff.Day));
  cutoffLabel->setBuddy(cutoffDate_);
  inputRow->addWidget(cutoffLabel);
  inputRow->addWidget(cutoffDate_);
  rules_ = new QWidget(this);
  auto* rulesRow = new QHBoxLayout(rules_);
  rulesRow->setContentsMargins(0, 0, 0, 0);
  static constexpr const char* kRuleNames[] = {"rule1From", "rule1To", "rule2From", "rule2To"};
  static constexpr const char* kRuleLabels[] = {"Reguła 1: stawka", "na", "Reguła 2: stawka", "na"};
  // What a screen reader says for each field: the label beside "na" alone would not tell the rules apart.
  static constexpr const char* kRuleNamesRead[] = {"Reguła 1: stawka", "Reguła 1: zamiana na", "Reguła 2: stawka",
                                                   "Reguła 2: zamiana na"};
  for (std::size_t i = 0; i < ruleFields_.size(); ++i) {
    auto* label = new QLabel(QString::fromUtf8(kRuleLabels[i]), rules_);
    auto* field = new TNumericEdit(locale.Separators, rules_);
    field->setObjectName(QString::fromLatin1(kRuleNames[i]));
    field->SetValue(presenter_.RuleValue(i));
    field->setAccessibleName(QString::fromUtf8(kRuleNamesRead[i]));
    field->setMaximumWidth(QFontMetrics(field->font()).averageCharWidth() * 10);
    label->setBuddy(field);
    rulesRow->addWidget(label);
    rulesRow->addWidget(field);
    ruleFields_[i] = field;
    connect(field, &QLineEdit::editingFinished, this, [this, i, field] { presenter_.SetRuleValue(i, field->Value()); });
  }
  inputRow->addSpacing(QFontMetrics(font()).averageCharWidth() * 3);
  inputRow->addWidget(rules_);
  inputRow->addStretch(1);
  layout->addLayout(inputRow);

  auto* foreignRow = new QHBoxLayout;
  foreignLine_ = new QLabel(this);
  foreignToggle_ = new QPushButton(this);
  foreignRow->addWidget(foreignLine_);
  foreignRow->addWidget(foreignToggle_);
  foreignRow->addStretch(1);
  layout->addLayout(foreignRow);

  splitter_ = new QSplitter(Qt::Vertical, this);
  list_ = new QTreeView(splitter_);
  list_->setRootIsDecorated(false);
  list_->setUniformRowHeights(true);
  list_->setAllColumnsShowFocus(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setAccessibleName(QStringLiteral("Pliki folderu"));
  listModel_ = new TCheckListModel(presenter_, list_);
  list_->setModel(listModel_);
  QHeaderView* header = list_->header();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  header->setStretchLastSection(true);
  const int character = QFontMetrics(list_->font()).averageCharWidth();
  static constexpr int kColumnCharacters[kCheckColumns] = {22, 30, 10, 8, 12, 12, 10, 12, 30};
  for (std::size_t column = 0; column < kCheckColumns; ++column)
    header->resizeSection(static_cast<int>(column), std::max(kColumnCharacters[column] * character,
                                                             header->sectionSizeHint(static_cast<int>(column))));
  detail_ = new QPlainTextEdit(splitter_);
  detail_->setReadOnly(true);
  detail_->setTabChangesFocus(true);
  detail_->setPlaceholderText(Text(kDetailPlaceholder));
  detail_->setLineWrapMode(QPlainTextEdit::NoWrap);
  detail_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  detail_->setAccessibleName(QStringLiteral("Szczegóły zaznaczonego pliku"));
  splitter_->setStretchFactor(0, 3);
  splitter_->setStretchFactor(1, 2);
  layout->addWidget(splitter_, 1);

  auto* progressRow = new QHBoxLayout;
  progress_ = new QLabel(this);
  cancelButton_ = new QPushButton(QStringLiteral("Przerwij"), this);
  progressRow->addWidget(progress_, 1);
  progressRow->addWidget(cancelButton_);
  layout->addLayout(progressRow);

  status_ = new QLabel(this);
  status_->setWordWrap(true);
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(status_);

  auto* buttonRow = new QHBoxLayout;
  openButton_ = new QPushButton(this);
  compareButton_ = new QPushButton(QStringLiteral("Sprawdź wynik…"), this);
  buttonRow->addStretch(1);
  buttonRow->addWidget(openButton_);
  buttonRow->addWidget(compareButton_);
  layout->addLayout(buttonRow);

  const std::pair<QWidget*, const char*> names[] = {{folderButton_, "folderButton"},
                                                    {folderPath_, "folderPath"},
                                                    {rescanButton_, "rescanButton"},
                                                    {cutoffDate_, "cutoffDate"},
                                                    {foreignLine_, "foreignLine"},
                                                    {foreignToggle_, "foreignToggle"},
                                                    {list_, "fileList"},
                                                    {detail_, "detail"},
                                                    {progress_, "progress"},
                                                    {cancelButton_, "cancelButton"},
                                                    {status_, "status"},
                                                    {openButton_, "openButton"},
                                                    {compareButton_, "compareButton"}};
  for (const auto& [widget, name] : names) widget->setObjectName(QString::fromLatin1(name));
  // Enter presses the focused button, as Space does.
  for (QPushButton* button : {folderButton_, rescanButton_, foreignToggle_, cancelButton_, openButton_, compareButton_})
    button->setAutoDefault(true);

  connect(folderButton_, &QPushButton::clicked, this, [this] { presenter_.ChooseFolderClicked(); });
  connect(rescanButton_, &QPushButton::clicked, this, [this] { presenter_.Rescan(); });
  connect(cancelButton_, &QPushButton::clicked, this, [this] { presenter_.Cancel(); });
  connect(foreignToggle_, &QPushButton::clicked, this, [this] { presenter_.ToggleForeign(); });
  connect(openButton_, &QPushButton::clicked, this, [this] { presenter_.OpenInProgram(); });
  connect(compareButton_, &QPushButton::clicked, this, [this] { presenter_.CompareClicked(); });
  connect(header, &QHeaderView::sectionClicked, this,
          [this](int section) { presenter_.SortBy(static_cast<TCheckColumn>(section)); });
  connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
    if (syncingSelection_) return;
    presenter_.SelectRow(current.isValid() ? std::optional<std::size_t>(static_cast<std::size_t>(current.row()))
                                           : std::nullopt);
  });
  connect(list_, &QTreeView::doubleClicked, this, [this] { presenter_.OpenInProgram(); });
  connect(cutoffDate_, &QDateEdit::dateChanged, this, [this](QDate date) {
    presenter_.SetCutoffDate(TCalendarDate{date.year(), date.month(), date.day()});
  });
}

void TCheckWindow::SetTabOrder() {
  QWidget* const order[] = {folderButton_,  folderPath_,    rescanButton_,  cutoffDate_,    ruleFields_[0],
                            ruleFields_[1], ruleFields_[2], ruleFields_[3], foreignToggle_, list_,
                            detail_,        cancelButton_,  openButton_,    compareButton_};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  list_->setFocus();
}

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
  for (int column = 0; column + 1 < header->count(); ++column)
    header->resizeSection(column, std::max(header->sectionSize(column),
                                           static_cast<const QAbstractItemView*>(list_)->sizeHintForColumn(column)));
  list_->header()->setSortIndicator(static_cast<int>(presenter_.SortColumn()),
                                    presenter_.SortAscending() ? Qt::AscendingOrder : Qt::DescendingOrder);
  syncingSelection_ = false;
  ShowSelection();
}

void TCheckWindow::ShowSelection() {
  syncingSelection_ = true;
  const std::optional<std::size_t> row = presenter_.SelectedRow();
  QItemSelectionModel* selection = list_->selectionModel();
  if (!row) {
    selection->clear();
  } else {
    const QModelIndex index = listModel_->index(static_cast<int>(*row), 0);
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list_->scrollTo(index);
  }
  syncingSelection_ = false;
}

void TCheckWindow::Changed(TCheckPart part) {
  switch (part) {
    case TCheckPart::Folder: folderPath_->setText(Text(presenter_.FolderText())); return;
    case TCheckPart::Rows: ShowRows(); return;
    case TCheckPart::Selection: ShowSelection(); return;
    case TCheckPart::Progress:
      progress_->setText(Text(presenter_.ProgressLine()));
      cancelButton_->setEnabled(presenter_.Scanning());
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
      foreignToggle_->setEnabled(presenter_.ForeignToggleEnabled());
      return;
    case TCheckPart::Inputs: rules_->setEnabled(presenter_.RuleFieldsEnabled()); return;
    case TCheckPart::Focus: return;
    case TCheckPart::Buttons:
      openButton_->setText(Text(presenter_.OpenButtonText()));
      openButton_->setEnabled(presenter_.CanOpen());
      compareButton_->setEnabled(presenter_.CanCompare());
      return;
  }
}

std::string TCheckWindow::FocusedName() const {
  const QWidget* focused = QApplication::focusWidget();
  if (focused == list_->viewport()) focused = list_;
  return focused == nullptr ? std::string() : Utf8(focused->objectName());
}

bool TCheckWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || (widget != this && !isAncestorOf(widget))) return false;
  return presenter_.KeyPressed(KeyPressOf(*static_cast<QKeyEvent*>(event)), FocusedName());
}

void TCheckWindow::closeEvent(QCloseEvent* event) {
  presenter_.Close();
  QWidget::closeEvent(event);
}

void TCheckWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TCheckWindow::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths.push_back(Utf8(url.toLocalFile()));
  if (paths.empty()) return;
  event->acceptProposedAction();
  presenter_.Scan(std::move(paths));
}

void TCheckWindow::PostToWindow(std::function<void()> task) {
  QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

std::optional<std::string> TCheckWindow::ChooseFolder(std::string_view initialFolder) {
  const QString folder =
      QFileDialog::getExistingDirectory(this, QStringLiteral("Wybierz folder z plikami Tolmar"), Text(initialFolder));
  if (folder.isEmpty()) return std::nullopt;
  return Utf8(folder);
}

std::optional<std::string> TCheckWindow::ChooseConvertedFile(std::string_view initialFolder) {
  const QString file =
      QFileDialog::getOpenFileName(this, QStringLiteral("Wskaż plik po konwersji"), Text(initialFolder));
  if (file.isEmpty()) return std::nullopt;
  return Utf8(file);
}

bool TCheckWindow::StartProgram(const std::filesystem::path& program) {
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
  return ruleFields_[index]->ValueNow();
}

void TCheckWindow::OpenGuide() {
  OpenGuidePage(
      programFile_, IsRegularFile,
      [](const std::filesystem::path& page) { return QDesktopServices::openUrl(QUrl::fromLocalFile(PathText(page))); },
      [] { QApplication::beep(); });
}

}  // namespace tolmar

// The rate identifier field's Qt events, handed to its rules.
#include "ui/qt/numeric_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

namespace tolmar {

namespace {

QString Shown(const std::u16string& text) { return QString::fromStdU16String(text); }
std::u16string Held(const QString& text) { return text.toStdU16String(); }

// Pasted or dropped text obeys the same rule as typed characters (without the beep).
class TRateFieldValidator final : public QValidator {
 public:
  TRateFieldValidator(const TRateField& field, QObject* parent) : QValidator(parent), field_(field) {}
  State validate(QString& input, int&) const override { return field_.MayHold(Held(input)) ? Acceptable : Invalid; }

 private:
  const TRateField& field_;
};

// A key that types text, as opposed to an editing key or a shortcut.
bool TypesText(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty()) return false;
  if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  for (QChar c : text)
    if (!c.isPrint()) return false;
  return true;
}

}  // namespace

TNumericEdit::TNumericEdit(const TNumberSeparators& separators, QWidget* parent)
    : QLineEdit(parent), field_(separators) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setValidator(new TRateFieldValidator(field_, this));
  setText(Shown(field_.ShownText()));
}

void TNumericEdit::SetValue(TExtended value) { setText(Shown(field_.SetValue(value))); }

TExtended TNumericEdit::ValueNow() const { return field_.ValueNow(Held(text())); }

void TNumericEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    setText(Shown(field_.Escape()));
    selectAll();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    field_.Enter(Held(text()));
    QLineEdit::keyPressEvent(event);
    return;
  }
  if (!TypesText(*event)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  event->accept();
  const std::u16string shown = Held(text());
  const TFieldEditState state{
      .Text = shown,
      .SelectionStart = static_cast<std::size_t>(hasSelectedText() ? selectionStart() : cursorPosition()),
      .SelectionLength = static_cast<std::size_t>(hasSelectedText() ? selectedText().size() : 0),
      .Cursor = static_cast<std::size_t>(cursorPosition()),
  };
  if (const auto typed = field_.Type(Held(event->text()), state)) {
    insert(Shown(typed->Inserted));
    return;
  }
  QApplication::beep();
  emit KeystrokeRefused();
}

void TNumericEdit::focusInEvent(QFocusEvent* event) {
  // A context menu hands the focus back without the value having left the field.
  if (event->reason() != Qt::PopupFocusReason) setText(Shown(field_.FocusIn()));
  QLineEdit::focusInEvent(event);
}

void TNumericEdit::focusOutEvent(QFocusEvent* event) {
  if (event->reason() != Qt::PopupFocusReason) setText(Shown(field_.FocusOut(Held(text()))));
  QLineEdit::focusOutEvent(event);
}

}  // namespace tolmar

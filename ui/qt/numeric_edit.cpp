// The rate identifier field's Qt events, handed to its rules.
#include "ui/qt/numeric_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>

#include "ui/qt/input_table.h"

namespace tolmar {

namespace {

QString Shown(const std::u16string& text) { return QString::fromStdU16String(text); }
std::u16string Held(const QString& text) { return text.toStdU16String(); }

// Pasted or dropped text obeys the same rule as typed characters (without the beep).
class TRateFieldValidator final : public QValidator {
 public:
  // Holds a reference, not a copy, so it judges by the same field the edit changes.
  TRateFieldValidator(const TRateField& field, QObject* parent) : QValidator(parent), field_(field) {}
  // Never answers Intermediate, so QLineEdit drops an edit that breaks the rule at once instead of
  // keeping it as unfinished input.
  State validate(QString& input, int&) const override { return field_.MayHold(Held(input)) ? Acceptable : Invalid; }

 private:
  const TRateField& field_;
};

}  // namespace

TNumericEdit::TNumericEdit(const TNumberSeparators& separators, QWidget* parent)
    : QLineEdit(parent), field_(separators) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setValidator(new TRateFieldValidator(field_, this));
  setText(Shown(field_.ShownText()));
}

void TNumericEdit::SetValue(TExtended value) { setText(Shown(field_.SetValue(value))); }

TExtended TNumericEdit::ValueNow() const { return field_.ValueNow(Held(text())); }

TFieldEditState TNumericEdit::EditState(const std::u16string& shown) const {
  // Without a selection selectionStart() is -1, which would become a huge std::size_t, so the
  // cursor stands in with length 0. With "23" selected in "12345", the start is 1 and the length
  // 2.
  return TFieldEditState{
      .Text = shown,
      .SelectionStart = static_cast<std::size_t>(hasSelectedText() ? selectionStart() : cursorPosition()),
      .SelectionLength = static_cast<std::size_t>(hasSelectedText() ? selectedText().size() : 0),
      .Cursor = static_cast<std::size_t>(cursorPosition()),
  };
}

// There is no typed text to pass here, and Apply's result is dropped, so a Default answer changes
// nothing.
void TNumericEdit::Key(const TKeyPress& key) {
  const std::u16string shown = Held(text());
  Apply(field_.Key(key, {}, EditState(shown)));
}

void TNumericEdit::keyPressEvent(QKeyEvent* event) {
  const std::u16string shown = Held(text());
  if (!Apply(field_.Key(KeyPressOf(*event), Held(event->text()), EditState(shown)))) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  event->accept();
}

bool TNumericEdit::Apply(const TFieldKeyResult& result) {
  switch (result.Action) {
    case TFieldKeyResult::TAction::Default:
      return false;
    case TFieldKeyResult::TAction::Insert:
      // insert() replaces the selection, and the validator still checks the outcome.
      insert(Shown(result.Text));
      return true;
    case TFieldKeyResult::TAction::Refuse:
      QApplication::beep();
      emit KeystrokeRefused();
      return true;
    case TFieldKeyResult::TAction::PutBack:
      setText(Shown(result.Text));
      // With everything selected, the next typed character replaces the text put back.
      selectAll();
      return true;
  }
  return false;
}

void TNumericEdit::focusInEvent(QFocusEvent* event) {
  // A context menu hands the focus back without the value having left the field.
  if (event->reason() != Qt::PopupFocusReason) setText(Shown(field_.FocusIn()));
  // Runs after setText, which clears the selection, so that the select-all QLineEdit does on Tab
  // covers the new text.
  QLineEdit::focusInEvent(event);
}

void TNumericEdit::focusOutEvent(QFocusEvent* event) {
  // Settles the text before QLineEdit emits editingFinished; opening a context menu leaves
  // half-typed text alone.
  if (event->reason() != Qt::PopupFocusReason) setText(Shown(field_.FocusOut(Held(text()))));
  QLineEdit::focusOutEvent(event);
}

}  // namespace tolmar

// The rate identifier field's keystroke rules and its two ways of showing the value.
#include "ui/numeric_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QValidator>
#include <array>
#include <charconv>
#include <cmath>
#include <string>

namespace tolmar {

namespace {

// Pasted or dropped text obeys the same rule as typed characters (without the beep).
class TNumberValidator final : public QValidator {
 public:
  TNumberValidator(QString decimal, QObject* parent) : QValidator(parent), decimal_(std::move(decimal)) {}
  State validate(QString& input, int&) const override {
    return IsAcceptableNumberText(input, decimal_) ? Acceptable : Invalid;
  }

 private:
  QString decimal_;
};

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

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

bool IsAcceptableNumberText(const QString& text, const QString& decimalSeparator) {
  qsizetype i = 0;
  if (i < text.size() && text[i] == u'-') ++i;
  while (i < text.size() && IsAsciiDigit(text[i])) ++i;
  if (i == text.size()) return true;
  if (decimalSeparator.isEmpty() || !QStringView(text).sliced(i).startsWith(decimalSeparator)) return false;
  i += decimalSeparator.size();
  int decimals = 0;
  while (i < text.size() && IsAsciiDigit(text[i])) {
    ++i;
    ++decimals;
  }
  return i == text.size() && decimals <= 2;
}

QString NumberText(TExtended value, const TNumberSeparators& separators, bool grouping) {
  if (!std::isfinite(value)) return QStringLiteral("0");  // no field ever holds one
  // Room for the largest extended value written out in full with two decimals.
  std::array<char, 5000> buffer;
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 2);
  if (error != std::errc()) return QStringLiteral("0");
  std::string plain(buffer.data(), end);

  const bool negative = !plain.empty() && plain.front() == '-';
  if (negative) plain.erase(0, 1);
  const std::size_t point = plain.find('.');
  std::string whole = plain.substr(0, point);
  std::string fraction = point == std::string::npos ? std::string() : plain.substr(point + 1);
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();

  const QString thousands = QString::fromStdString(separators.Thousands);
  const QString decimal = QString::fromStdString(separators.Decimal);
  QString text;
  // -0.001 rounds to 0 and shows no sign.
  if (negative && (whole.find_first_not_of('0') != std::string::npos || !fraction.empty())) text += u'-';
  const bool groups = grouping && !thousands.isEmpty() && thousands != decimal;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (groups && i > 0 && (whole.size() - i) % 3 == 0) text += thousands;
    text += QChar(whole[i]);
  }
  if (!fraction.empty()) text += decimal + QString::fromStdString(fraction);
  return text;
}

TNumericEdit::TNumericEdit(const TNumberSeparators& separators, QWidget* parent)
    : QLineEdit(parent),
      separators_(separators),
      decimal_(QString::fromStdString(separators.Decimal)),
      thousands_(QString::fromStdString(separators.Thousands)) {
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setValidator(new TNumberValidator(decimal_, this));
  setText(DisplayText());
}

void TNumericEdit::SetValue(TExtended value) {
  value_ = value;
  setText(hasFocus() ? EditText() : DisplayText());
}

QString TNumericEdit::EditText() const {
  return value_ == 0 ? QString() : NumberText(value_, separators_, false);
}

QString TNumericEdit::DisplayText() const { return NumberText(value_, separators_, true); }

void TNumericEdit::AcceptText() { value_ = RuleValueFromText(text().toStdString(), separators_); }

bool TNumericEdit::TypeCharacter(QString character) {
  // Both keys that look like a decimal point type the user's own, unless the key is the
  // user's thousands separator.
  if ((character == u"." || character == u",") && character != thousands_) character = decimal_;
  QString candidate = text();
  if (hasSelectedText()) {
    candidate.replace(selectionStart(), selectedText().size(), character);
  } else {
    candidate.insert(cursorPosition(), character);
  }
  if (!IsAcceptableNumberText(candidate, decimal_)) return false;
  insert(character);
  return true;
}

void TNumericEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    setText(EditText());
    selectAll();
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    AcceptText();
    QLineEdit::keyPressEvent(event);
    return;
  }
  if (!TypesText(*event)) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  event->accept();
  if (TypeCharacter(event->text())) return;
  QApplication::beep();
  emit KeystrokeRefused();
}

void TNumericEdit::focusInEvent(QFocusEvent* event) {
  // A context menu hands the focus back without the value having left the field.
  if (event->reason() != Qt::PopupFocusReason) setText(EditText());
  QLineEdit::focusInEvent(event);
}

void TNumericEdit::focusOutEvent(QFocusEvent* event) {
  if (event->reason() != Qt::PopupFocusReason) {
    AcceptText();
    setText(DisplayText());
  }
  QLineEdit::focusOutEvent(event);
}

}  // namespace tolmar

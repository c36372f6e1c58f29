// The rate identifier field: a right-aligned number field that refuses keystrokes leaving no number.
#pragma once

#include <QLineEdit>
#include <QString>

#include "engine/extended.h"
#include "engine/remap.h"

namespace tolmar {

// Whether text is a number as the field lets the user type it: an optional minus sign,
// digits, and the decimal separator followed by at most two digits. The empty text, a lone
// minus sign and a separator without digits count, since typing passes through them.
bool IsAcceptableNumberText(const QString& text, const QString& decimalSeparator);

// The value with at most two decimals (rounded), the given decimal separator, and the
// thousands separator between groups of three digits when grouping is asked for and one is set.
QString NumberText(TExtended value, const TNumberSeparators& separators, bool grouping);

// Without the focus the field shows its value with digit grouping; with the focus the plain
// editable text, empty for 0. A typed character is taken only if the text stays acceptable,
// otherwise it beeps and nothing changes. "." and "," both type the decimal separator unless
// the key is the thousands separator. Escape puts back the last accepted value, which is taken
// from the text when the field loses the focus or Enter is pressed.
class TNumericEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TNumericEdit(const TNumberSeparators& separators, QWidget* parent = nullptr);

  TExtended Value() const { return value_; }
  // Makes value the accepted value and shows it.
  void SetValue(TExtended value);

 signals:
  // A typed character was refused (after the beep).
  void KeystrokeRefused();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  QString EditText() const;
  QString DisplayText() const;
  void AcceptText();
  bool TypeCharacter(QString character);

  TNumberSeparators separators_;
  QString decimal_;
  QString thousands_;
  TExtended value_ = 0;
};

}  // namespace tolmar

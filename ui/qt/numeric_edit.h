// The rate identifier field drawn with Qt: a right-aligned line edit that forwards its keys to TRateField.
#pragma once

#include <QLineEdit>
#include <QString>

#include "engine/extended.h"
#include "engine/remap.h"
#include "ui/model/rate_field.h"

namespace tolmar {

// What the field takes and shows is TRateField's; this class only hands it the keys, the focus
// and the text, beeps when it refuses a key, and shows what it gives back.
class TNumericEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TNumericEdit(const TNumberSeparators& separators, QWidget* parent = nullptr);

  TExtended Value() const { return field_.Value(); }
  // The value the field stands for now, also while the user is still typing in it.
  TExtended ValueNow() const;
  // Makes value the accepted value and shows it.
  void SetValue(TExtended value);
  // A key the window routes to the field's rule (Escape, Enter: TKeyRoute::Field).
  void Key(const TKeyPress& key);

 signals:
  // A typed character was refused (after the beep).
  void KeystrokeRefused();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  TFieldEditState EditState(const std::u16string& shown) const;
  // The field's answer to a key carried out; false when the key is the control's own.
  bool Apply(const TFieldKeyResult& result);

  TRateField field_;
};

}  // namespace tolmar

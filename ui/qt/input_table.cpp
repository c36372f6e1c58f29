// Qt's keys as the window model names them; every key not listed here is TKey::Other.
#include "ui/qt/input_table.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <utility>

namespace tolmar {

namespace {

// Translates Qt's key, mouse and wheel events into the window model's own input values. The key
// table is read both ways: KeyPressOf goes from Qt's key to the model's, QtKeyOf from the model's
// to Qt's. The order of its rows matters for the way back: two Qt keys share Tab and two share
// Enter, and the first row wins, so Tab gives Key_Tab and Enter gives Key_Return.
constexpr std::pair<int, TKey> kKeys[] = {
    {Qt::Key_Tab, TKey::Tab},         {Qt::Key_Backtab, TKey::Tab},    {Qt::Key_Escape, TKey::Escape},
    {Qt::Key_Return, TKey::Enter},    {Qt::Key_Enter, TKey::Enter},    {Qt::Key_Space, TKey::Space},
    {Qt::Key_F1, TKey::F1},           {Qt::Key_F5, TKey::F5},          {Qt::Key_Up, TKey::Up},
    {Qt::Key_Down, TKey::Down},       {Qt::Key_Left, TKey::Left},      {Qt::Key_Right, TKey::Right},
    {Qt::Key_PageUp, TKey::PageUp},   {Qt::Key_PageDown, TKey::PageDown}, {Qt::Key_Home, TKey::Home},
    {Qt::Key_End, TKey::End},         {Qt::Key_A, TKey::A},            {Qt::Key_C, TKey::C},
    {Qt::Key_Insert, TKey::Insert},   {Qt::Key_F4, TKey::F4},
};

}  // namespace

TPointerPress PointerPressOf(const QMouseEvent& event) {
  return {event.position().toPoint().y(), event.modifiers().testFlag(Qt::ShiftModifier)};
}

// A key without a row leaves press.Key at the value TKeyPress starts with. Key_Backtab becomes Tab
// with Shift set, even if the event's modifiers lack Shift.
TKeyPress KeyPressOf(const QKeyEvent& event) {
  TKeyPress press;
  for (const auto& [qtKey, key] : kKeys)
    if (event.key() == qtKey) press.Key = key;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  // Qt reports Shift+Tab as a key of its own.
  press.Shift = modifiers.testFlag(Qt::ShiftModifier) || event.key() == Qt::Key_Backtab;
  press.Control = modifiers.testFlag(Qt::ControlModifier);
  press.Alt = modifiers.testFlag(Qt::AltModifier);
  press.Repeat = event.isAutoRepeat();
  return press;
}

// A key without a row gives Key_unknown.
int QtKeyOf(TKey key) {
  for (const auto& [qtKey, modelKey] : kKeys)
    if (modelKey == key) return qtKey;
  return Qt::Key_unknown;
}

int WheelDeltaOf(const QWheelEvent& event) { return event.angleDelta().y(); }

int WheelLinesPerNotch() { return QApplication::wheelScrollLines(); }

}  // namespace tolmar

// The system's keys as the window model names them; every key not listed here is TKey::Other.
#include "ui/win32/input_table.h"

#include <windowsx.h>

#include <climits>
#include <utility>

namespace tolmar::win32 {

namespace {

constexpr std::pair<WORD, TKey> kKeys[] = {
    {VK_TAB, TKey::Tab},     {VK_ESCAPE, TKey::Escape}, {VK_RETURN, TKey::Enter},  {VK_SPACE, TKey::Space},
    {VK_F1, TKey::F1},       {VK_F5, TKey::F5},         {VK_UP, TKey::Up},         {VK_DOWN, TKey::Down},
    {VK_LEFT, TKey::Left},   {VK_RIGHT, TKey::Right},   {VK_PRIOR, TKey::PageUp},  {VK_NEXT, TKey::PageDown},
    {VK_HOME, TKey::Home},   {VK_END, TKey::End},       {'A', TKey::A},            {'C', TKey::C},
    {VK_INSERT, TKey::Insert}, {VK_F4, TKey::F4},
};

bool Held(int key) { return (GetKeyState(key) & 0x8000) != 0; }

}  // namespace

TKeyPress ModifiersNow() {
  TKeyPress press;
  press.Shift = Held(VK_SHIFT);
  press.Control = Held(VK_CONTROL);
  press.Alt = Held(VK_MENU);
  return press;
}

TPointerPress PointerPressOf(WPARAM keys, LPARAM point) {
  // The keys held when the button went down, as the message carries them, not as they are now.
  return {GET_Y_LPARAM(point), (keys & MK_SHIFT) != 0};
}

TKeyPress KeyPressOf(WPARAM virtualKey, LPARAM flags) {
  TKeyPress press = ModifiersNow();
  for (const auto& [key, modelKey] : kKeys)
    if (virtualKey == key) press.Key = modelKey;
  press.Repeat = (flags & (LPARAM{1} << 30)) != 0;  // the key was already down
  return press;
}

WORD VirtualKeyOf(TKey key) {
  for (const auto& [virtualKey, modelKey] : kKeys)
    if (modelKey == key) return virtualKey;
  return 0;
}

std::optional<TScrollMove> ScrollMoveOf(int code) {
  switch (code) {
    case SB_LINEUP: return TScrollMove::LineUp;
    case SB_LINEDOWN: return TScrollMove::LineDown;
    case SB_PAGEUP: return TScrollMove::PageUp;
    case SB_PAGEDOWN: return TScrollMove::PageDown;
    case SB_TOP: return TScrollMove::Top;
    case SB_BOTTOM: return TScrollMove::Bottom;
    default: return std::nullopt;
  }
}

int WheelLinesPerNotch() {
  UINT lines = 3;
  SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  // WHEEL_PAGESCROLL, a page a notch, is above every count of lines.
  return lines > INT_MAX ? 0 : static_cast<int>(lines);
}

}  // namespace tolmar::win32

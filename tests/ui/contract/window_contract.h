// The window contract: what every view of TForm1 does under a person's keyboard, written once against
// IWindowDriver and run against the Qt view (offscreen) and the Win32 view (under Wine).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/packed_date.h"
#include "ui/model/form1_layout.h"
#include "ui/model/window_editions.h"
#include "ui/model/window_input.h"

namespace tolmar::testing {

// The keys a person presses in the contract's cases; Shift+Tab is the model's Tab with Shift,
// Alt+Down and Alt+Up the model's Down and Up with Alt (HeldAlt).
enum class TContractKey { Tab, ShiftTab, Escape, Space, Enter, F4, AltDown, AltUp, Right };
constexpr TKey ModelKey(TContractKey key) {
  switch (key) {
    case TContractKey::Tab:
    case TContractKey::ShiftTab: return TKey::Tab;
    case TContractKey::Escape: return TKey::Escape;
    case TContractKey::Space: return TKey::Space;
    case TContractKey::Enter: return TKey::Enter;
    case TContractKey::F4: return TKey::F4;
    case TContractKey::AltDown: return TKey::Down;
    case TContractKey::AltUp: return TKey::Up;
    case TContractKey::Right: return TKey::Right;
  }
  return TKey::Other;
}
constexpr bool HeldAlt(TContractKey key) { return key == TContractKey::AltDown || key == TContractKey::AltUp; }

// A box as it came up over the window.
struct TShownBox {
  std::string Caption;
  std::string Text;
};

// A control as the screen shows it: the whole pixels of the screen inside its place, with the
// colours a view paints around it and inside a field.
struct TShownControl {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Pixels;  // 0xRRGGBB, a row after another from the top
  double PixelsPerUnit = 1;           // the screen's pixels to one of the window's (Qt's scale)
  std::uint32_t Face = 0;             // its panel's face, around it
  std::uint32_t Ground = 0;           // a field's or the log's ground, inside it
  std::uint32_t At(int x, int y) const {
    return Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(Width) + static_cast<std::size_t>(x)];
  }
};

// One view's window, driven as a person drives it. Controls are named as in the layout table.
class IWindowDriver {
 public:
  virtual ~IWindowDriver() = default;

  // The view's scale of the tables' pixels, its client area, and a new client size set as the
  // user's dragging of the frame would set it.
  virtual TScale Scale() = 0;
  virtual TPixelSize ClientSize() = 0;
  virtual void Resize(TPixelSize clientSize) = 0;

  // Whether the control is still there (it was built, and nothing destroyed it).
  virtual bool Exists(std::string_view name) = 0;
  // Its place in its parent's client area, in view pixels.
  virtual TRect RectOf(std::string_view name) = 0;
  // "Form1", "pnl_1" or "pnl_2".
  virtual std::string ParentOf(std::string_view name) = 0;
  // Whether the user sees it: itself and its panel shown.
  virtual bool IsShown(std::string_view name) = 0;
  // The text it shows (UTF-8): a label's, a button's, a number field's.
  virtual std::string Text(std::string_view name) = 0;
  virtual bool IsChecked(std::string_view name) = 0;
  virtual TCalendarDate CutoffDate() = 0;
  // Whether the date picker's calendar is dropped down.
  virtual bool CalendarOpen() = 0;
  // The tab stop that has the keyboard focus; "Form1" when the window itself has it; empty when
  // nothing of the window has it.
  virtual std::string Focused() = 0;

  // One key pressed and let go through the system's real input path (so that the message loop
  // and the dialog handling see it); returns once the window has handled it, boxes and all.
  virtual void Press(TContractKey key) = 0;

  // How far right of a label's left edge its own text leaves ink, drawn as the label draws it,
  // with its font, and never cut.
  virtual int InkWidth(std::string_view label) = 0;
  // How far right of a label's left edge ink shows on the screen now, after the window has drawn
  // what it had to: what the user sees of it.
  virtual int ShownInkWidth(std::string_view label) = 0;

  // The control as the screen shows it now, read back once the window has drawn what it had to.
  virtual TShownControl Shown(std::string_view name) = 0;

  // The name and the description a screen reader gets for the control, through the toolkit's
  // accessibility interface.
  virtual std::string AccessibleName(std::string_view name) = 0;
  virtual std::string AccessibleDescription(std::string_view name) = 0;

  // The title the system's task bar shows for the program, and the application title.
  virtual std::string TaskBarTitle() = 0;
  virtual std::string ApplicationTitle() = 0;

  // Boxes and the file dialog are real and take the focus while they are up. A box is answered
  // with its default button; the file dialog takes the next queued name, or is cancelled.
  virtual void QueueChosenFile(const std::string& utf8Path) = 0;
  virtual std::vector<TShownBox> TakeShownBoxes() = 0;  // the boxes since the last call
  virtual int FileDialogsOpened() = 0;
};

// The edges of a frame drawn in the screen's pixels at place (pixel(x, y): 0xRRGGBB) that show no
// line of their own: for each edge, none of the band pixel lines nearest it, inside place, is unlike
// both the face around the control and the ground inside it all the way between the other two
// edges' bands.
std::vector<std::string> FrameGapsIn(const std::function<std::uint32_t(int x, int y)>& pixel, const TRect& place,
                                     std::uint32_t face, std::uint32_t ground, int band);

// Defined by each view's contract program: the window of the edition, created and shown as its
// program shows it, and active.
std::unique_ptr<IWindowDriver> OpenWindow(const TWindowEdition& edition);

}  // namespace tolmar::testing

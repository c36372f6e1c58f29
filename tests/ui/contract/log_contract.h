// The log contract: what every view of mmo_1 does under a person's keyboard, mouse and wheel, written
// once against ILogDriver and run against the Qt view (offscreen) and the Win32 view (under Wine).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "ui/model/form1_layout.h"
#include "ui/model/log_lines.h"
#include "ui/model/log_view_state.h"

namespace tolmar::testing {

// The text of line i of a contract's log.
std::string ContractLogLine(std::size_t i);

// One view's log in a window of its own with one other control that can take the focus (which has
// it at first), driven as a person drives it. y is in pixels from the top of the text area.
class ILogDriver {
 public:
  virtual ~ILogDriver() = default;

  // The log's lines, which the contract fills and empties, and the view told of it as the window
  // tells it (and its events served).
  virtual TLogLines& Lines() = 0;
  virtual void Follow(TLogChange change) = 0;

  virtual const TLogViewState& State() = 0;
  // The scroll bar as the system shows it, in the model's terms.
  virtual TScrollBarState ScrollBar() = 0;
  // The height the view draws line at (0: not in sight), and one row's height.
  virtual int LineHeight(std::size_t line) = 0;
  virtual int RowHeight() = 0;
  virtual int TextAreaHeight() = 0;
  virtual bool HasFocus() = 0;
  virtual bool HasHorizontalScrollBar() = 0;

  // Input through the system's real input path.
  virtual void Press(TKey key, bool shift = false, bool control = false) = 0;
  virtual void MousePress(int y, bool shift = false) = 0;
  virtual void MouseMove(int y) = 0;
  virtual void MouseRelease(int y) = 0;
  // One notch of the wheel away from the user (up) or towards them.
  virtual void WheelNotch(bool up) = 0;
  // A click on the scroll bar's track below the thumb: a page down.
  virtual void ScrollBarPageDown() = 0;
  // Serves the window's events for a while, as when the mouse is held still.
  virtual void Serve(int milliseconds) = 0;

  // The clipboard's text, lines joined by '\n' whatever the system's line break.
  virtual std::string Clipboard() = 0;
  virtual void SetClipboard(const std::string& text) = 0;
};

// Defined by each view's contract program: a log of the given size (table pixels) and word wrap,
// shown, active and empty.
std::unique_ptr<ILogDriver> OpenLog(bool wordWrap, TPixelSize size);

}  // namespace tolmar::testing

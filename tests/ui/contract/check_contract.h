// The check window's contract: what every view of TCheckPresenter does under a person's keyboard
// and mouse, written once against ICheckWindowDriver and run against the Qt view (offscreen) and
// the Win32 view (under Wine). Controls are named as in the check window's table (check_layout.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/model/check_layout.h"
#include "ui/model/check_presenter.h"

namespace tolmar::testing {

// The keys a person presses in the contract's cases.
enum class TCheckKey { Tab, ShiftTab, Escape, Enter, Space, F1, F5, Home, Down };

// The sort arrow a column header shows.
struct TSortShown {
  TCheckColumn Column = TCheckColumn::Name;
  bool Ascending = true;
};

// One view's check window, driven as a person drives it. Every method returns once the window has
// handled what it did (its events served), without waiting for the work on the worker threads.
class ICheckWindowDriver {
 public:
  virtual ~ICheckWindowDriver() = default;

  // What the view gives the table: its font's and controls' measures at the running density.
  virtual TCheckMeasures Measures() = 0;
  // The client area, and a new client size set as the user's dragging of the frame would set it
  // (the window may refuse to be smaller than it allows).
  virtual TPixelSize ClientSize() = 0;
  virtual void Resize(TPixelSize clientSize) = 0;
  virtual std::string WindowTitle() = 0;

  // The control's place in the window's client area, in view pixels.
  virtual TRect RectOf(std::string_view name) = 0;
  virtual bool IsShown(std::string_view name) = 0;
  virtual bool IsEnabled(std::string_view name) = 0;
  // The text it shows (UTF-8): a label's, a button's, a field's; the detail's lines joined by "\n".
  // After Close: what it showed when the window went, or what reached it since where the toolkit
  // keeps the control.
  virtual std::string Text(std::string_view name) = 0;
  // How wide the ink of the control's own text is, drawn with its font (a button's text alone,
  // without its frame): the table keeps NeededWidth for it.
  virtual int InkWidth(std::string_view name) = 0;
  // Whether the control's text shows whole on the screen as the window draws it now: no letter of
  // it cut or elided by its box.
  virtual bool ShowsWhole(std::string_view name) = 0;
  // The name a screen reader gets for the control, through the toolkit's accessibility interface.
  virtual std::string AccessibleName(std::string_view name) = 0;

  // The control of the table with the keyboard focus (a part of one counts as it); empty: none.
  virtual std::string Focused() = 0;
  // The window is left for another program's and comes back, as the system switches them.
  virtual void Deactivate() = 0;
  virtual void Activate() = 0;

  // A key pressed and let go through the system's real input path; held: the system repeats it
  // that many times before it is let go.
  virtual void Press(TCheckKey key, int heldRepeats = 0) = 0;
  // Text typed key by key into the focused control.
  virtual void Type(std::string_view utf8) = 0;
  // The left mouse button pressed and let go in the middle of the control, as a person clicks.
  virtual void Click(std::string_view name) = 0;
  virtual void ClickColumnHeader(TCheckColumn column) = 0;

  // The list as it shows.
  virtual int RowCount() = 0;
  virtual std::string Cell(int row, TCheckColumn column) = 0;
  virtual std::optional<int> SelectedRow() = 0;
  virtual TSortShown SortShown() = 0;
  virtual int ColumnWidth(TCheckColumn column) = 0;
  virtual int ColumnTitleInk(TCheckColumn column) = 0;  // the title's width in the header's font

  // The next folder or file dialog is answered with utf8Path, or cancelled (nullopt). Dialogs are
  // real and take the focus while they are up; their titles are kept in order.
  virtual void AnswerNextDialog(std::optional<std::string> utf8Path) = 0;
  virtual std::vector<std::string> DialogTitles() = 0;

  // Serves the window's events until the scan and the selected file's report have come back.
  virtual void WaitForWork() = 0;
  // Scans the work was asked for, and those running now (a scan of a path ending in "hold"
  // holds until it is stopped; WaitUntilHolding returns once one does).
  virtual int ScansStarted() = 0;
  virtual int ScansRunning() = 0;
  virtual void WaitUntilHolding() = 0;
  // Times F1 opened the guide.
  virtual int GuidesOpened() = 0;
  // The window closed by its frame's close button (the system's close message); the driver then
  // serves the events left for a while, as the program would until it ends.
  virtual void Close() = 0;
};

// Defined by each view's contract program: the check window created and shown as tolmar-check
// shows it, active, started with paths (as given on the command line) over the real work counted
// as TCountingWork counts it; returns once the first scan has come back unless it holds.
std::unique_ptr<ICheckWindowDriver> OpenCheckWindow(const std::vector<std::string>& paths);

}  // namespace tolmar::testing

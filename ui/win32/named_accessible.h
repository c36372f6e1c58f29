// A window's accessible object under a name of our own: what the system's object says of it, but
// for the name a screen reader reads (and a description, where one is given).
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <string>

namespace tolmar::win32 {

// Answers WM_GETOBJECT's OBJID_CLIENT for window: the system's object for it (the proxy of a
// read-only multi-line edit where the system has one, its default object elsewhere) under name,
// and with description unless it is empty. The LRESULT to return; 0 when the system made none.
LRESULT NamedClientObject(HWND window, WPARAM flags, const std::wstring& name, bool editLike,
                          const std::wstring& description = {});

// Makes a system control answer screen readers under name (its WM_GETOBJECT through
// NamedClientObject) for as long as it lives: the names the system would take from the control's
// own text or the label before it, which a date picker does not have.
void NameForScreenReaders(HWND control, std::wstring name);
// Gives a control named by NameForScreenReaders a description as well (empty: the system's own);
// nothing for any other control.
void DescribeForScreenReaders(HWND control, std::wstring description);

}  // namespace tolmar::win32

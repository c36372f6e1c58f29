// MessageBoxW and GetOpenFileNameW for the window's boxes and its file dialog.
#include "ui/win32/system_dialogs.h"

#include <commdlg.h>

#include <vector>

#include "engine/run_error.h"
#include "ui/win32/text.h"

namespace tolmar::win32 {

UINT MessageBoxStyle(const TMessageBox& box) {
  UINT style = MB_APPLMODAL | MB_SETFOREGROUND;
  style |= box.Icon == TBoxIcon::Question ? MB_ICONQUESTION : MB_ICONWARNING;
  if (box.Buttons == TBoxButtons::Ok) return style | MB_OK;
  style |= MB_YESNO;
  return box.DefaultButton == TBoxAnswer::No ? style | MB_DEFBUTTON2 : style | MB_DEFBUTTON1;
}

TBoxAnswer TSystemBoxes::Show(const TMessageBox& box) {
  const int answer = MessageBoxW(owner_, Wide(box.Text).c_str(), Wide(box.Caption).c_str(), MessageBoxStyle(box));
  if (box.Buttons == TBoxButtons::Ok) return TBoxAnswer::Ok;
  return answer == IDYES ? TBoxAnswer::Yes : TBoxAnswer::No;
}

void TSystemBoxes::ShowNotice(std::string_view utf8Text) {
  MessageBoxW(owner_, Wide(utf8Text).c_str(), title_.c_str(), kNoticeStyle);
}

void TSystemBoxes::ShowErrorReport(std::string_view failureText) {
  MessageBoxW(owner_, Wide(StandardErrorReportText(failureText)).c_str(), title_.c_str(), kErrorReportStyle);
}

std::optional<std::wstring> TSystemFileChooser::Choose(HWND owner, const std::wstring& lastChosen) {
  // Room for the longest path the system takes with the \\?\ prefix.
  std::vector<wchar_t> name(32768, L'\0');
  lastChosen.copy(name.data(), std::min(lastChosen.size(), name.size() - 1));
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  // No OFN_FILEMUSTEXIST: typing the name of a new file is how a destination is named.
  // OFN_NOCHANGEDIR: the paths the window keeps are full, so the program's folder need not follow.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&dialog)) return std::nullopt;
  const std::wstring chosen(name.data());
  const DWORD length = GetFullPathNameW(chosen.c_str(), 0, nullptr, nullptr);
  if (length == 0) return chosen;
  std::wstring full(length, L'\0');
  const DWORD written = GetFullPathNameW(chosen.c_str(), length, full.data(), nullptr);
  full.resize(written);
  return full;
}

std::wstring ProgramFilePath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace tolmar::win32

namespace tolmar::win32 {

std::wstring ApplicationTitleOf(std::wstring_view programFilePath) {
  const std::size_t folder = programFilePath.find_last_of(L"\\/:");
  std::wstring name(folder == std::wstring_view::npos ? programFilePath : programFilePath.substr(folder + 1));
  name = name.substr(0, name.find(L'.'));
  if (name.size() > 1) CharLowerBuffW(name.data() + 1, static_cast<DWORD>(name.size() - 1));
  return name;
}

}  // namespace tolmar::win32

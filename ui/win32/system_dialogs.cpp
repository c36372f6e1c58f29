// MessageBoxW and GetOpenFileNameW for the window's boxes and its file dialog.
#include "ui/win32/system_dialogs.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "engine/platform/platform.h"
#include "ui/model/application_title.h"
#include "ui/win32/text.h"

namespace tolmar::win32 {

namespace {

constexpr UINT kNoticeStyle = MB_OK | MB_APPLMODAL | MB_SETFOREGROUND;
constexpr UINT kErrorReportStyle = MB_OK | MB_ICONSTOP | MB_APPLMODAL | MB_SETFOREGROUND;

}  // namespace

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

void TSystemBoxes::ShowStandardErrorReport(std::string_view utf8ReportText) {
  MessageBoxW(owner_, Wide(utf8ReportText).c_str(), title_.c_str(), kErrorReportStyle);
}

std::optional<std::wstring> TSystemFileChooser::Choose(HWND owner, const std::wstring& initialFile) {
  // Room for the longest path the system takes with the \\?\ prefix.
  std::vector<wchar_t> name(32768, L'\0');
  initialFile.copy(name.data(), std::min(initialFile.size(), name.size() - 1));
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  // No OFN_FILEMUSTEXIST: typing the name of a new file is how a destination is named.
  // OFN_NOCHANGEDIR: the paths the window keeps are full, so the program's folder need not follow.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameW(&dialog)) return std::nullopt;
  return std::wstring(name.data());
}

std::wstring ProgramFilePath() { return Wide(ProgramFile()); }

std::wstring ApplicationTitleOf(std::wstring_view programFilePath) {
  const std::size_t folder = programFilePath.find_last_of(L"\\/:");
  const std::wstring_view name =
      folder == std::wstring_view::npos ? programFilePath : programFilePath.substr(folder + 1);
  const auto lower = [](std::u16string_view text) {
    std::u16string lowered(text);
    if (!lowered.empty())
      CharLowerBuffW(reinterpret_cast<wchar_t*>(lowered.data()), static_cast<DWORD>(lowered.size()));
    return lowered;
  };
  const std::u16string title =
      tolmar::ApplicationTitleOf(std::u16string_view(reinterpret_cast<const char16_t*>(name.data()), name.size()), lower);
  return std::wstring(reinterpret_cast<const wchar_t*>(title.data()), title.size());
}

}  // namespace tolmar::win32

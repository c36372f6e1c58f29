// MessageBoxW and GetOpenFileNameW for the window's boxes and its file dialog, and the check
// window's folder and file dialogs.
#include "ui/win32/system_dialogs.h"

#include <commdlg.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/platform/platform.h"
#include "ui/model/application_title.h"
#include "ui/model/check_layout.h"
#include "ui/win32/text.h"

namespace tolmar::win32 {

namespace {

// Shows the system's message boxes, file dialogs and folder dialogs, and turns their outcomes into
// plain answers: a box gives a TBoxAnswer, a dialog a path or nullopt. ChooseFolder prefers the
// COM dialog, which needs COM initialised on the calling thread, and falls back to BrowseForFolder
// when that dialog can't be created. The calls are modal, so strings handed over by pointer must
// live until they return. The application title is worked out here too, from the program file's
// name.
constexpr UINT kNoticeStyle = MB_OK | MB_APPLMODAL | MB_SETFOREGROUND;
constexpr UINT kErrorReportStyle = MB_OK | MB_ICONSTOP | MB_APPLMODAL | MB_SETFOREGROUND;

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // INVALID_FILE_ATTRIBUTES has every bit set, so without the first test a missing path would pass
  // for a folder.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A COM interface released on leaving the scope.
template <typename Interface>
struct TComRelease {
  // unique_ptr calls this for a non-null pointer only, so no test is needed.
  void operator()(Interface* object) const { object->Release(); }
};
template <typename Interface>
using TCom = std::unique_ptr<Interface, TComRelease<Interface>>;

std::optional<std::wstring> BrowseForFolder(HWND owner) {
  const std::wstring title = Wide(kChooseFolderTitle);
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  browse.lpszTitle = title.c_str();
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&browse);
  if (chosen == nullptr) return std::nullopt;
  std::wstring path(32768, L'\0');
  const bool named = SHGetPathFromIDListEx(chosen, path.data(), static_cast<DWORD>(path.size()), GPFIDL_DEFAULT);
  // The ID list is the caller's to free, and is freed before named is tested so that both outcomes
  // release it.
  CoTaskMemFree(chosen);
  if (!named) return std::nullopt;
  // Cuts the buffer at the terminator; otherwise the path would keep all 32768 characters, mostly
  // nulls.
  path.resize(wcslen(path.c_str()));
  return path;
}

}  // namespace

UINT MessageBoxStyle(const TMessageBox& box) {
  UINT style = MB_APPLMODAL | MB_SETFOREGROUND;
  style |= box.Icon == TBoxIcon::Question ? MB_ICONQUESTION : MB_ICONWARNING;
  if (box.Buttons == TBoxButtons::Ok) return style | MB_OK;
  style |= MB_YESNO;
  // In a Yes/No box the second button is No.
  return box.DefaultButton == TBoxAnswer::No ? style | MB_DEFBUTTON2 : style | MB_DEFBUTTON1;
}

TBoxAnswer TSystemBoxes::Show(const TMessageBox& box) {
  const int answer = MessageBoxW(owner_, Wide(box.Text).c_str(), Wide(box.Caption).c_str(), MessageBoxStyle(box));
  if (box.Buttons == TBoxButtons::Ok) return TBoxAnswer::Ok;
  // Anything but IDYES counts as No, including the 0 MessageBoxW returns when it fails.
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
  // At most size - 1 characters are copied into the zeroed buffer, so the name stays terminated
  // even when it is cut short.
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

std::optional<std::wstring> TSystemCheckDialogs::ChooseFolder(HWND owner, const std::wstring& initialFolder) {
  IFileOpenDialog* made = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&made))))
    return BrowseForFolder(owner);
  // Owned from here on, so every early return below releases the dialog.
  const TCom<IFileOpenDialog> dialog(made);
  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  // Added to the options just read, so the dialog's defaults stay in force.
  dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_NOCHANGEDIR);
  dialog->SetTitle(Wide(kChooseFolderTitle).c_str());
  if (!initialFolder.empty()) {
    IShellItem* folder = nullptr;
    // A folder that can't be resolved, such as one deleted since, is no error: the dialog then
    // opens where the system chooses.
    if (SUCCEEDED(SHCreateItemFromParsingName(initialFolder.c_str(), nullptr, IID_PPV_ARGS(&folder)))) {
      const TCom<IShellItem> held(folder);
      dialog->SetFolder(folder);
    }
  }
  if (FAILED(dialog->Show(owner))) return std::nullopt;  // cancelled, or no dialog at all
  IShellItem* result = nullptr;
  if (FAILED(dialog->GetResult(&result))) return std::nullopt;
  const TCom<IShellItem> chosen(result);
  wchar_t* name = nullptr;
  if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &name))) return std::nullopt;
  std::wstring path(name);
  // The name was allocated by COM for the caller; path already holds its own copy.
  CoTaskMemFree(name);
  return path;
}

std::optional<std::wstring> TSystemCheckDialogs::ChooseFile(HWND owner, const std::wstring& initial) {
  std::vector<wchar_t> name(32768, L'\0');
  // The initial path may be a folder or a file: a folder becomes the starting directory with the
  // name left empty, anything else is filled in as the name.
  const bool folder = IsFolder(initial);
  if (!folder) initial.copy(name.data(), std::min(initial.size(), name.size() - 1));
  const std::wstring title = Wide(kChooseConvertedTitle);
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFile = name.data();
  dialog.nMaxFile = static_cast<DWORD>(name.size());
  dialog.lpstrInitialDir = folder ? initial.c_str() : nullptr;
  dialog.lpstrTitle = title.c_str();
  // Only read: the file must exist. The paths are full, so the program's folder need not follow.
  dialog.Flags =
      OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
  if (!GetOpenFileNameW(&dialog)) return std::nullopt;
  return std::wstring(name.data());
}

std::wstring ProgramFilePath() { return Wide(ProgramFile()); }

std::wstring ApplicationTitleOf(std::wstring_view programFilePath) {
  // The colon counts as well, so a drive-relative "C:tool.exe" gives "tool.exe"; without any
  // separator the whole text is the name.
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

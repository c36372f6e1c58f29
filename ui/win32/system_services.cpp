// The clipboard, a program's start and the user's settings through the system's calls.
#include "ui/win32/system_services.h"

#include <shellapi.h>

#include <algorithm>
#include <memory>

namespace tolmar::win32 {

// Hands tasks to a window's thread and wraps the system's drop, clipboard, process and registry
// calls. Post moves a task to the heap and sends its pointer through the message queue; if there
// is no target or posting fails, the task is freed unrun. Run takes ownership back, and Close
// frees what is still queued.
void TPostedTasks::Post(std::function<void()> task) {
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  const HWND target = target_.load();
  // Posted, the task belongs to the message until the window runs it or frees it.
  if (target != nullptr && PostMessageW(target, kPostedTaskMessage, 0, reinterpret_cast<LPARAM>(owned.get())))
    owned.release();
}

void TPostedTasks::Run(LPARAM task) const {
  // Owned before the test, so the task is freed whether it runs, throws or arrives after closing.
  const std::unique_ptr<std::function<void()>> owned(reinterpret_cast<std::function<void()>*>(task));
  if (IsOpen()) (*owned)();
}

void TPostedTasks::Close(HWND window) {
  // Cleared before the queue is emptied, so that later posts find no target. Close belongs on the
  // window's own thread, since PeekMessageW sees only the calling thread's messages.
  target_ = nullptr;
  MSG left;
  while (PeekMessageW(&left, window, kPostedTaskMessage, kPostedTaskMessage, PM_REMOVE)) Free(left.lParam);
}

void TPostedTasks::Free(LPARAM task) { delete reinterpret_cast<std::function<void()>*>(task); }

std::vector<std::wstring> DroppedPaths(HDROP drop) {
  std::vector<std::wstring> paths;
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The queried length leaves out the terminator: a path of 4 characters needs a buffer of 5,
    // and the resize brings it back to 4.
    std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
    if (!path.empty()) paths.push_back(std::move(path));
  }
  // Frees the drop's memory, so the handle must not be used again.
  DragFinish(drop);
  return paths;
}

bool IsRegularFile(const std::filesystem::path& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool SetClipboardText(HWND owner, const std::wstring& text) {
  const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
  // The clipboard takes only movable memory.
  const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory == nullptr) return false;
  if (void* locked = GlobalLock(memory)) {
    std::copy_n(text.c_str(), text.size() + 1, static_cast<wchar_t*>(locked));
    GlobalUnlock(memory);
  }
  if (!OpenClipboard(owner)) {
    GlobalFree(memory);
    return false;
  }
  EmptyClipboard();
  // Once set, the clipboard owns the memory.
  const bool set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
  if (!set) GlobalFree(memory);
  CloseClipboard();
  return set;
}

bool StartProgram(const std::filesystem::path& program) {
  // The program's own path names it, and its command line is that path quoted, nothing else.
  std::wstring commandLine = L"\"" + program.wstring() + L"\"";
  const std::wstring folder = program.parent_path().wstring();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      folder.empty() ? nullptr : folder.c_str(), &startup, &started))
    return false;
  // Closing the handles doesn't end the program; keeping them would leak them.
  CloseHandle(started.hThread);
  CloseHandle(started.hProcess);
  return true;
}

std::wstring UserSetting(const std::wstring& key, const wchar_t* value) {
  DWORD bytes = 0;
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS ||
      bytes <= sizeof(wchar_t))
    return {};
  std::wstring text(bytes / sizeof(wchar_t), L'\0');
  if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value, RRF_RT_REG_SZ, nullptr, text.data(), &bytes) != ERROR_SUCCESS)
    return {};
  // The size counts the terminator: "ab" takes 6 bytes, so 3 characters are read and cut to 2.
  text.resize(wcslen(text.c_str()));
  return text;
}

void SetUserSetting(const std::wstring& key, const wchar_t* value, const std::wstring& text) {
  RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), value, REG_SZ, text.c_str(),
                  static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

}  // namespace tolmar::win32

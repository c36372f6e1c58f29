// What a window uses of the system besides its controls and dialogs: work of other threads handed
// to the window's thread, the clipboard, files dropped on it, a program started on its own, and a
// text kept in the user's part of the registry.
#pragma once

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tolmar::win32 {

// Tasks of other threads run on a window's thread: each is posted to the window as
// kPostedTaskMessage with the task, owned, in lParam. Once closed, a task is freed, never run.
inline constexpr UINT kPostedTaskMessage = WM_APP + 1;
class TPostedTasks {
 public:
  void Open(HWND window) { target_ = window; }
  bool IsOpen() const { return target_.load() != nullptr; }
  // From any thread; never waits for the window.
  void Post(std::function<void()> task);
  // The window's handling of kPostedTaskMessage.
  void Run(LPARAM task) const;
  // No task runs any more; those waiting are freed.
  void Close(HWND window);
  // What a window without its tasks does with one that reached it: frees it.
  static void Free(LPARAM task);

 private:
  std::atomic<HWND> target_ = nullptr;
};

// The clipboard holds text (CF_UNICODETEXT) and nothing else; false when it could not be opened.
bool SetClipboardText(HWND owner, const std::wstring& text);

// The files and folders dropped on a window (WM_DROPFILES), as full paths; the drop is done with.
std::vector<std::wstring> DroppedPaths(HDROP drop);

// Whether path names a file, not a folder.
bool IsRegularFile(const std::filesystem::path& path);

// Starts program detached from this one, in its own folder, with a command line of nothing but its
// own path quoted; false when the system could not start it.
bool StartProgram(const std::filesystem::path& program);

// The text kept under HKEY_CURRENT_USER\key as value; empty when there is none.
std::wstring UserSetting(const std::wstring& key, const wchar_t* value);
void SetUserSetting(const std::wstring& key, const wchar_t* value, const std::wstring& text);

}  // namespace tolmar::win32

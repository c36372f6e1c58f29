// An IAccessible that hands every call to the system's object but for get_accName (and
// get_accDescription where it has one).
#include "ui/win32/named_accessible.h"

#include <commctrl.h>

#include <atomic>
#include <utility>

namespace tolmar::win32 {

namespace {

// The IID from the header's declaration: the import library's IID_IAccessible is a stub's address.
const IID& kAccessible = __uuidof(IAccessible);

// Wraps the system's accessible object so that a window can be announced under a name, and
// optionally a description, of its own. The replacement applies to the window itself; its child
// elements are answered by the inner object. COM reference counting decides its lifetime, which
// may run past that of the window's own data.
class TNamedAccessible final : public IAccessible {
 public:
  // Takes over the caller's reference to inner without adding one; the destructor gives it back.
  // The words are held as copies, since a screen reader may keep this object after the control and
  // its TSpoken are gone.
  TNamedAccessible(IAccessible* inner, std::wstring name, std::wstring description)
      : inner_(inner), name_(std::move(name)), description_(std::move(description)) {}
  TNamedAccessible(const TNamedAccessible&) = delete;
  TNamedAccessible& operator=(const TNamedAccessible&) = delete;

  // IUnknown: this object is the IAccessible and the IDispatch; anything else is the system's.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (object == nullptr) return E_POINTER;
    // These three must yield the wrapper itself: handing out the inner object here would let a
    // client go round it and read the system's name.
    if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == kAccessible) {
      *object = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    return inner_->QueryInterface(id, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local because the object may be deleted before the return.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  // The name.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    if (name == nullptr) return E_INVALIDARG;
    // CHILDID_SELF means the window as a whole; a request about one of its parts keeps the
    // system's name. The string returned below is a new BSTR that the caller frees.
    if (child.vt != VT_I4 || child.lVal != CHILDID_SELF) return inner_->get_accName(child, name);
    *name = SysAllocStringLen(name_.data(), static_cast<UINT>(name_.size()));
    return *name != nullptr ? S_OK : E_OUTOFMEMORY;
  }

  // Everything else as the system's object answers it.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return inner_->GetTypeInfoCount(count); }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override {
    return inner_->GetTypeInfo(index, locale, info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID id, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
    return inner_->GetIDsOfNames(id, names, count, locale, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID id, LCID locale, WORD flags, DISPPARAMS* parameters,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argument) override {
    return inner_->Invoke(member, id, locale, flags, parameters, result, exception, argument);
  }
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return inner_->get_accParent(parent); }
  HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override { return inner_->get_accChildCount(count); }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override {
    return inner_->get_accChild(child, object);
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override { return inner_->get_accValue(child, value); }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
    if (text == nullptr) return E_INVALIDARG;
    // An empty description counts as none, so the system's own answer is kept rather than replaced
    // by silence.
    if (description_.empty() || child.vt != VT_I4 || child.lVal != CHILDID_SELF)
      return inner_->get_accDescription(child, text);
    *text = SysAllocStringLen(description_.data(), static_cast<UINT>(description_.size()));
    return *text != nullptr ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override { return inner_->get_accRole(child, role); }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    return inner_->get_accState(child, state);
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override { return inner_->get_accHelp(child, help); }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override {
    return inner_->get_accHelpTopic(file, child, topic);
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override {
    return inner_->get_accKeyboardShortcut(child, shortcut);
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* child) override { return inner_->get_accFocus(child); }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* children) override { return inner_->get_accSelection(children); }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    return inner_->get_accDefaultAction(child, action);
  }
  HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT child) override { return inner_->accSelect(flags, child); }
  HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height, VARIANT child) override {
    return inner_->accLocation(left, top, width, height, child);
  }
  HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override {
    return inner_->accNavigate(direction, start, end);
  }
  HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* child) override { return inner_->accHitTest(x, y, child); }
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return inner_->accDoDefaultAction(child); }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return inner_->put_accName(child, name); }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
    return inner_->put_accValue(child, value);
  }

 private:
  // Private, so that the object can be neither deleted from outside nor put on the stack; Release
  // is the way it ends.
  ~TNamedAccessible() { inner_->Release(); }

  IAccessible* inner_;
  std::wstring name_;
  std::wstring description_;
  // Starts at 1 for the creator, which NamedClientObject gives up after handing the object over.
  // It is atomic so that calls from different threads cannot lose a count.
  std::atomic<ULONG> references_{1};
};

// Wine's oleacc exports the edit proxy but aborts the program when it is called; there the system's
// default object of a window stands in (it reads no text). Asked once.
bool HasEditProxy() {
  // Wine's ntdll.dll exports wine_get_version and the one of Windows does not, which tells the two
  // apart. The static keeps the first answer for the rest of the run.
  static const bool has = [] {
    const HMODULE system = GetModuleHandleW(L"ntdll.dll");
    return system == nullptr || GetProcAddress(system, "wine_get_version") == nullptr;
  }();
  return has;
}

constexpr UINT_PTR kNamedSubclass = 0x4E414D45;  // "NAME"
// The same words as a property of the window, for DescribeForScreenReaders (the system's call that
// reads a subclass's data back has no name in the import library).
constexpr wchar_t kSpokenProperty[] = L"TolmarSpoken";

// The words spoken for one control, allocated by NameForScreenReaders. The subclass owns them and
// NamedProc deletes them with the window; the window property is a second pointer to the same
// object and owns nothing.
struct TSpoken {
  std::wstring Name;
  std::wstring Description;
};

LRESULT CALLBACK NamedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  auto* spoken = reinterpret_cast<TSpoken*>(data);
  // OBJID_CLIENT is a negative 32-bit number, and lParam may arrive on 64-bit systems with its
  // upper half clear, so only the lower 32 bits are compared.
  if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT) {
    // A result of 0 means that no object could be made, and the message goes on to the control's
    // own handling.
    if (const LRESULT object = NamedClientObject(window, wParam, spoken->Name, false, spoken->Description))
      return object;
  }
  // The window's last message is the place to free the words. Subclass and property go first, so
  // that nothing still leads to them, and the message is then passed on without using them.
  if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, NamedProc, kNamedSubclass);
    RemovePropW(window, kSpokenProperty);
    delete spoken;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

void NameForScreenReaders(HWND control, std::wstring name) {
  auto* kept = new TSpoken{std::move(name), {}};
  // If the subclass is refused nothing has taken the words over, so they are freed here and the
  // control keeps the name the system gives it.
  if (!SetWindowSubclass(control, NamedProc, kNamedSubclass, reinterpret_cast<DWORD_PTR>(kept))) {
    delete kept;
    return;
  }
  // Set after the subclass has succeeded, so the property does not point to words that were freed.
  // NamedProc gets its pointer from the subclass data, so the name does not depend on this call.
  SetPropW(control, kSpokenProperty, kept);
}

// Works on a control that NameForScreenReaders has named before and does nothing for others. The
// new text is given out from the next WM_GETOBJECT on; objects already handed out keep the text
// they copied.
void DescribeForScreenReaders(HWND control, std::wstring description) {
  if (auto* spoken = static_cast<TSpoken*>(GetPropW(control, kSpokenProperty)))
    spoken->Description = std::move(description);
}

// Answers WM_GETOBJECT for a window's client area: makes the system's object, wraps it and turns
// the wrapper into the message's result. The flags are the message's wParam and must be passed on
// unchanged. With editLike the inner object is the edit proxy, which reads the text through the
// window's edit messages.
LRESULT NamedClientObject(HWND window, WPARAM flags, const std::wstring& name, bool editLike,
                          const std::wstring& description) {
  IAccessible* inner = nullptr;
  const HRESULT made =
      editLike && HasEditProxy()
          ? CreateStdAccessibleProxyW(window, L"EDIT", OBJID_CLIENT, kAccessible, reinterpret_cast<void**>(&inner))
          : CreateStdAccessibleObject(window, OBJID_CLIENT, kAccessible, reinterpret_cast<void**>(&inner));
  // With 0 the caller falls back on the default handling, so the window stays readable under the
  // system's name.
  if (FAILED(made) || inner == nullptr) return 0;
  auto* named = new TNamedAccessible(inner, name, description);
  const LRESULT result = LresultFromObject(kAccessible, flags, named);
  // Gives up the creator's reference. LresultFromObject holds its own for the client when it
  // succeeds; when it fails this was the last one, and the wrapper goes together with the inner
  // object.
  named->Release();
  return result;
}

}  // namespace tolmar::win32

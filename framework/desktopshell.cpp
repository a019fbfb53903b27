#include "framework/desktopshell.h"

#include <exdisp.h>
#include <objbase.h>
#include <oleauto.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

template <class T>
class ComRef {
public:
    ComRef() = default;
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() {
        if (p_) p_->Release();
    }
    T* operator->() const { return p_; }
    T** Out() { return &p_; }
    void** OutVoid() { return reinterpret_cast<void**>(&p_); }

private:
    T* p_ = nullptr;
};

// A VARIANT holding a copy of text, or VT_EMPTY for none.
class TextVariant {
public:
    explicit TextVariant(LPCWSTR text) {
        VariantInit(&v_);
        if (text) {
            v_.vt = VT_BSTR;
            v_.bstrVal = SysAllocString(text);
        }
    }
    TextVariant(const TextVariant&) = delete;
    TextVariant& operator=(const TextVariant&) = delete;
    ~TextVariant() { VariantClear(&v_); }
    const VARIANT& Get() const { return v_; }

private:
    VARIANT v_;
};

// The desktop window's Shell.Application object, which lives in the shell's
// own process: IShellWindows finds the desktop, its browser hands out the
// active view, and the view's background object knows the application.
HRESULT DesktopShellDispatch(ComRef<IShellDispatch2>& result) {
    ComRef<IShellWindows> windows;
    HRESULT hr = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows, windows.OutVoid());
    if (FAILED(hr)) return hr;
    VARIANT desktop;
    VariantInit(&desktop);
    desktop.vt = VT_I4;
    desktop.lVal = CSIDL_DESKTOP;
    VARIANT none;
    VariantInit(&none);
    long hwnd = 0;
    ComRef<IDispatch> found;
    hr = windows->FindWindowSW(&desktop, &none, SWC_DESKTOP, &hwnd, SWFO_NEEDDISPATCH, found.Out());
    if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;  // S_FALSE: no desktop window
    ComRef<IServiceProvider> services;
    if (FAILED(hr = found->QueryInterface(IID_IServiceProvider, services.OutVoid()))) return hr;
    ComRef<IShellBrowser> browser;
    if (FAILED(hr = services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.OutVoid()))) return hr;
    ComRef<IShellView> view;
    if (FAILED(hr = browser->QueryActiveShellView(view.Out()))) return hr;
    ComRef<IDispatch> background;
    if (FAILED(hr = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.OutVoid()))) return hr;
    ComRef<IShellFolderViewDual> folderView;
    if (FAILED(hr = background->QueryInterface(IID_IShellFolderViewDual, folderView.OutVoid()))) return hr;
    ComRef<IDispatch> application;
    if (FAILED(hr = folderView->get_Application(application.Out()))) return hr;
    return application->QueryInterface(IID_IShellDispatch2, result.OutVoid());
}

}  // namespace

HRESULT DesktopShellExecuteW(LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, LPCWSTR verb, INT showCommand) {
    // A thread that already chose another apartment keeps it: COM is ready.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(init) && init != RPC_E_CHANGED_MODE) return init;
    HRESULT hr;
    {
        ComRef<IShellDispatch2> shell;
        hr = DesktopShellDispatch(shell);
        if (SUCCEEDED(hr)) {
            BSTR name = SysAllocString(file);
            const TextVariant args(parameters);
            const TextVariant dir(directory);
            const TextVariant operation(verb);
            VARIANT show;
            VariantInit(&show);
            show.vt = VT_I4;
            show.lVal = showCommand;
            hr = shell->ShellExecute(name, args.Get(), dir.Get(), operation.Get(), show);
            SysFreeString(name);
        }
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return hr;
}

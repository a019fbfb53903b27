#include "installer/shortcutmaker.h"

#include <windows.h>

#include <objbase.h>
#include <shlguid.h>
#include <shlobj.h>

#include "support/msgbox.h"

namespace {

// Balances one successful CoInitialize.
struct ComScope {
    ~ComScope() { CoUninitialize(); }
};

template <class T>
struct ComRelease {
    T* p = nullptr;
    ~ComRelease() {
        if (p) p->Release();
    }
};

}  // namespace

std::int32_t TShortcutMaker::CreateShellLink(const String& linkPath, const String& target, const String& description,
                                             const String& iconFile, std::int32_t iconIndex,
                                             const String& workingDirectory) {
    if (FAILED(CoInitialize(nullptr))) return -1;
    ComScope com;
    ComRelease<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link.p))))
        return -1;
    // Anything but S_OK (S_FALSE: a target that is malformed or not there)
    // would leave a link that starts nothing.
    if (link.p->SetPath(target.c_str()) != S_OK) return -1;
    link.p->SetDescription(description.c_str());
    link.p->SetIconLocation(iconFile.c_str(), iconIndex);
    link.p->SetWorkingDirectory(workingDirectory.c_str());
    ComRelease<IPersistFile> file;
    if (FAILED(link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p)))) return -1;
    return FAILED(file.p->Save(linkPath.c_str(), TRUE)) ? -1 : 0;
}

int TShortcutMaker::ShowShortcutError(const String& title, const String& detail) {
    auto* box = new TMsgBox();
    box->ShowOkTall(title, L"Error creating the shortcut:" + detail);
    box->Release();
    delete box;
    return 0;
}

TShortcutMaker* NewShortcutMaker() { return new TShortcutMaker(); }

#include "tests/installer/shelllink.h"

#include <windows.h>

#include <objbase.h>
#include <shlguid.h>
#include <shlobj.h>

LinkInfo ReadShellLink(const String& path) {
    LinkInfo info;
    if (FAILED(CoInitialize(nullptr))) return info;
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
        wchar_t buffer[MAX_PATH * 2];
        info.loaded = true;
        // Raw path: no resolving against the file system.
        if (SUCCEEDED(link->GetPath(buffer, MAX_PATH * 2, nullptr, SLGP_RAWPATH))) info.target = buffer;
        if (SUCCEEDED(link->GetArguments(buffer, MAX_PATH * 2))) info.arguments = buffer;
        if (SUCCEEDED(link->GetWorkingDirectory(buffer, MAX_PATH * 2))) info.workingDirectory = buffer;
        if (SUCCEEDED(link->GetDescription(buffer, MAX_PATH * 2))) info.description = buffer;
        int index = -1;
        if (SUCCEEDED(link->GetIconLocation(buffer, MAX_PATH * 2, &index))) {
            info.iconFile = buffer;
            info.iconIndex = index;
        }
    }
    if (file) file->Release();
    if (link) link->Release();
    CoUninitialize();
    return info;
}

#include "server/appsettings.h"

#include "framework/ioutils.h"
#include "server/program.h"
#include "support/msgbox.h"

TAppSettings* AppSettings = nullptr;

namespace {

const wchar_t kSection[] = L"config";
const wchar_t kAutoStart[] = L"Automatically activate server at startup";
const wchar_t kHomeDirectory[] = L"Home directory";
const wchar_t kAllowCreateDirectory[] = L"Allow create directory";
const wchar_t kAllowDelete[] = L"Allow delete";
const wchar_t kAllowRename[] = L"Allow rename";
const wchar_t kAllowDownload[] = L"Allow download";
const wchar_t kAllowUpload[] = L"Allow upload";

String EnvironmentVariable(const wchar_t* name) {
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    String value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

}  // namespace

TAppSettings::TAppSettings(const String& productName, const String& version, const String& datFileName,
                           const String& iniFileName, const String& helpFileName)
    : ProductName(productName), Version(version), HelpFileName(helpFileName), DatFileName(datFileName) {
    String folder = EnvironmentVariable(L"LOCALAPPDATA") + L"\\" + ProductName;
    if (!DirectoryExists(folder)) CreateDirectoryW(folder.c_str(), nullptr);
    if (!DirectoryExists(folder)) {
        auto* box = new TMsgBox();
        box->ShowDirectoryNotCreated(ProductName, folder);
        box->Release();
        delete box;
        EndProcess(-1);
    }
    IniFile = std::make_unique<TIniFile>(folder + L"\\" + iniFileName);
    AutoStart = IniFile->ReadBool(kSection, kAutoStart, false);
    HomeDirectory = IniFile->ReadString(kSection, kHomeDirectory, L"c:\\downloads");
    AllowCreateDirectory = IniFile->ReadBool(kSection, kAllowCreateDirectory, false);
    AllowDelete = IniFile->ReadBool(kSection, kAllowDelete, false);
    AllowRename = IniFile->ReadBool(kSection, kAllowRename, false);
    AllowDownload = IniFile->ReadBool(kSection, kAllowDownload, false);
    AllowUpload = IniFile->ReadBool(kSection, kAllowUpload, false);
    RegistryRoot = HKEY_LOCAL_MACHINE;
    RegistryKey = ProductName;
}

int TAppSettings::Save() {
    IniFile->WriteBool(kSection, kAutoStart, AutoStart);
    IniFile->WriteString(kSection, kHomeDirectory, HomeDirectory);
    IniFile->WriteBool(kSection, kAllowCreateDirectory, AllowCreateDirectory);
    IniFile->WriteBool(kSection, kAllowDelete, AllowDelete);
    IniFile->WriteBool(kSection, kAllowRename, AllowRename);
    IniFile->WriteBool(kSection, kAllowDownload, AllowDownload);
    IniFile->WriteBool(kSection, kAllowUpload, AllowUpload);
    return 0;
}

int TAppSettings::SetAutoStart(bool value) { AutoStart = value; return 0; }
int TAppSettings::SetHomeDirectory(const String& value) { HomeDirectory = value; return 0; }
int TAppSettings::SetAllowCreateDirectory(bool value) { AllowCreateDirectory = value; return 0; }
int TAppSettings::SetAllowDelete(bool value) { AllowDelete = value; return 0; }
int TAppSettings::SetAllowRename(bool value) { AllowRename = value; return 0; }
int TAppSettings::SetAllowDownload(bool value) { AllowDownload = value; return 0; }
int TAppSettings::SetAllowUpload(bool value) { AllowUpload = value; return 0; }
int TAppSettings::SetRegistryRoot(HKEY value) { RegistryRoot = value; return 0; }
int TAppSettings::SetRegistryKey(const String& value) { RegistryKey = value; return 0; }

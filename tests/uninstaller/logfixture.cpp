#include "tests/uninstaller/logfixture.h"

#include "framework/classes.h"
#include "support/txvmemo_class.h"

std::vector<String> InstallLogLines(const InstallShape& shape)
{
    std::vector<String> lines = {
        L"SOFTWARENAME=Kelvara",
        L"SOFTWAREVERSION=1.0",
        shape.allUsers ? L"INSTALLFORALLUSERS=True" : L"INSTALLFORALLUSERS=False",
        L"INSTALLDIRECTORY=" + shape.folder,
        L"RESOURCE=" + shape.folder + L"\\kelvara.exe",
        L"RESOURCEINI=" + shape.iniPath,
        L"RESOURCE=" + shape.folder + L"\\kelvara.chm",
        L"RESOURCE=" + shape.folder + L"\\uninstall.exe",
    };
    for (const String& shortcut : shape.shortcuts) lines.push_back(L"LNKFILE=" + shortcut);
    lines.push_back(L"FILE=kelvara.dat");
    lines.push_back(shape.allUsers ? L"REGKEYHOME=allusers;Software\\Kelvara" : L"REGKEYHOME=meonly;Software\\Kelvara");
    lines.push_back(L"DIRECTORY=" + shape.folder);
    return lines;
}

void WriteLog(const String& path, const std::vector<String>& lines, std::uint8_t key)
{
    TStringList list;
    for (const String& line : lines) list.Add(line);
    SaveStringsXored(list, path, TXorKey{key});
}

std::vector<String> MemoLines(const TxvMemo& memo)
{
    std::vector<String> lines;
    for (int i = 0; i < memo.Lines()->Count(); ++i) lines.push_back((*memo.Lines())[i]);
    return lines;
}

namespace {

const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

void SetRunData(HKEY root, const std::optional<String>& data)
{
    if (!data) {
        RegDeleteKeyValueW(root, kRunKey, L"kelvara");
        return;
    }
    RegSetKeyValueW(root, kRunKey, L"kelvara", REG_SZ, data->c_str(),
                    static_cast<DWORD>((data->size() + 1) * sizeof(wchar_t)));
}

}  // namespace

std::optional<String> RunData(HKEY root)
{
    wchar_t data[1024] = {};
    DWORD size = sizeof data;
    if (RegGetValueW(root, kRunKey, L"kelvara", RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return String(data);
}

ScopedRunValue::ScopedRunValue(HKEY root, const std::optional<String>& data) : root_(root), saved_(RunData(root))
{
    SetRunData(root, data);
}

ScopedRunValue::~ScopedRunValue()
{
    SetRunData(root_, saved_);
}

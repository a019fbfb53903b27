#include "tests/installer/installworld.h"

#include <windows.h>

#include "framework/classes.h"
#include "framework/ioutils.h"
#include "support/xorfile.h"
#include "tests/common/shell_folders.h"

InstallWorld::InstallWorld()
    : shellFolders_(AnswerShellFolders({UserDesktop(), UserPrograms(), CommonDesktop(), CommonPrograms()})),
      previous_(InstallSettings) {
    auto set = [this](const wchar_t* name, const String& value) {
        environment_.push_back(std::make_unique<ScopedEnvironment>(name, value));
    };
    set(L"ProgramFiles", root_ / L"pf");
    set(L"ALLUSERSPROFILE", root_ / L"all");
    set(L"APPDATA", root_ / L"roaming");
    set(L"PUBLIC", root_ / L"public");
    set(L"USERPROFILE", root_ / L"user");
    set(L"LOCALAPPDATA", LocalAppData());
    for (const String& folder : {root_ / L"pf", LocalAppData(), UserDesktop(), UserPrograms(), CommonDesktop(),
                                 CommonPrograms()})
        TDirectory::CreateDirectory(folder);
    settings_ = std::make_unique<TInstallSettings>();
    InstallSettings = settings_.get();
}

InstallWorld::~InstallWorld() { InstallSettings = previous_; }

std::vector<String> ReadRecord(const String& path) {
    TStringList lines;
    if (LoadStringsXored(path, lines, TXorKey{}) != 0) return {L"(no file)"};
    std::vector<String> result;
    for (int i = 0; i < lines.Count(); ++i) result.push_back(lines[i]);
    return result;
}

std::string ScrambledBytes(const std::vector<String>& lines) {
    std::string plain = "\xEF\xBB\xBF";
    for (const String& line : lines) plain += Narrow(line) + "\r\n";
    for (char& c : plain) c = static_cast<char>(static_cast<unsigned char>(c) ^ 0xA7);
    return plain;
}

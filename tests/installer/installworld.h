#pragma once
// A settings object whose folders all lie in one temporary folder, made
// current as InstallSettings for the life of the object. The shell's
// shortcut folders are the environment's forms there.
#include <memory>
#include <string>
#include <vector>

#include "framework/sysutils.h"
#include "framework/testseam.h"
#include "installer/installsettings.h"
#include "tests/server/testutil.h"

class InstallWorld {
public:
    InstallWorld();
    ~InstallWorld();

    TInstallSettings& Settings() { return *settings_; }
    const TempFolder& Root() const { return root_; }
    // ProgramFiles\Kelvara, the default install folder.
    String InstallFolder() const { return root_ / L"pf\\Kelvara"; }
    String LocalAppData() const { return root_ / L"local"; }
    String UserDesktop() const { return root_ / L"user\\Desktop"; }
    String UserPrograms() const { return root_ / L"roaming\\Microsoft\\Windows\\Start Menu\\Programs"; }
    String CommonDesktop() const { return root_ / L"public\\Desktop"; }
    String CommonPrograms() const { return root_ / L"all\\Microsoft\\Windows\\Start Menu\\Programs"; }

private:
    TempFolder root_;
    std::vector<std::unique_ptr<ScopedEnvironment>> environment_;
    testseam::ScopedKnownFolderQuery shellFolders_;
    std::unique_ptr<TInstallSettings> settings_;
    TInstallSettings* previous_;
};

// Lines of a file as the Part's reader sees them (-1 lines: no file).
std::vector<String> ReadRecord(const String& path);
// The stored form written independently of the writer: BOM, CR LF, XOR.
std::string ScrambledBytes(const std::vector<String>& lines);

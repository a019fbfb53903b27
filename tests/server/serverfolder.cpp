/*
 * Builds the folder layout the server tests share and the helpers that run them. ServerFolder
 * makes home and appdata folders, an ini naming that home and, unless Missing, the install info.
 * RanInChildProcess reruns the current test in a child there, and CreateMainWindow sets the global
 * AppSettings before making the window.
 */
#include "tests/server/serverfolder.h"

#include <gtest/gtest.h>

#include "framework/forms.h"
#include "server/appsettings.h"

ServerFolder::ServerFolder(Info info) {
    CreateDirectoryW(Home().c_str(), nullptr);
    CreateDirectoryW(LocalAppData().c_str(), nullptr);
    CreateDirectoryW((LocalAppData() + L"\\Kelvara").c_str(), nullptr);
    WriteTextFile(LocalAppData() + L"\\Kelvara\\kelvara.ini",
                  "[config]\r\nHome directory=" + Narrow(Home()) + "\r\n");
    if (info != Info::Missing) WriteInfoLines(InstallInfoLines(Path(), info == Info::AllUsers));
}

void ServerFolder::WriteInfoLines(const std::vector<String>& lines) { WriteInstallInfo(folder_ / L"kelvara.dat", lines); }

TForm1* CreateMainWindow() {
    AppSettings = new TAppSettings(L"Kelvara", L"1.0", L"kelvara.dat", L"kelvara.ini", L"kelvara.chm");
    return new TForm1(Application);
}

std::vector<String> LogLines(TForm1& form) {
    std::vector<String> lines;
    for (int i = 0; i < form.pMemoInfo->Lines()->Count(); ++i) lines.push_back(form.pMemoInfo->Lines()->Strings(i));
    return lines;
}

// In the child this returns false at once, so only the parent builds a folder.
bool RanInChildProcess() {
    if (InChildProcess()) return false;
    ServerFolder folder;
    ChildResult child = folder.RunChild();
    EXPECT_EQ(child.exitCode, 0) << child.output;
    return true;
}

#pragma once
// A folder laid out like an installed server program, for tests that run in
// a copy of this program: the install information beside it, an ini file
// naming a home directory, and a folder for LOCALAPPDATA.
#include <vector>

#include "server/Unit1.h"
#include "tests/server/testutil.h"

class ServerFolder {
public:
    enum class Info { CurrentUser, AllUsers, Missing };
    explicit ServerFolder(Info info = Info::CurrentUser);

    const String& Path() const { return folder_.Path(); }
    String operator/(const String& name) const { return folder_ / name; }
    String Home() const { return folder_ / L"home"; }
    String LocalAppData() const { return folder_ / L"appdata"; }
    void WriteInfoLines(const std::vector<String>& lines);
    ChildResult RunChild() const { return RunCurrentTestInChild(Path(), LocalAppData()); }

private:
    TempFolder folder_;
};

// In the parent: runs the current test in a copy of this program inside a
// fresh server folder, expects it to end with 0 and returns true. In the
// child: returns false, and the test goes on.
bool RanInChildProcess();

// In the child: the settings object and the main window, made as the
// program's entry makes them.
TForm1* CreateMainWindow();
std::vector<String> LogLines(TForm1& form);

#pragma once
// Helpers of the server's window tests: temporary folders, install
// information files, and running one test in a copy of this program.
#include <windows.h>

#include <string>
#include <vector>

#include "framework/sysutils.h"
#include "tests/common/temp_folder.h"

// Sets an environment variable for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const String& name, const String& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    String name_;
    String old_;
    bool had_ = false;
};

void WriteTextFile(const String& path, const std::string& bytes);
std::string ReadBinaryFile(const String& path);
// The lines scrambled as the installer writes its records.
void WriteInstallInfo(const String& path, const std::vector<String>& lines);
// The five lines a current-user (or all-users) installation writes.
std::vector<String> InstallInfoLines(const String& folder, bool allUsers);

// --- one test in a child process ------------------------------------------
// The main window reads and writes files beside the running program and
// ends the process on its fatal paths, so such tests run in a copy of this
// test program inside a folder of their own.

// True inside such a copy.
bool InChildProcess();

struct ChildResult {
    int exitCode = 0;
    std::string output;  // standard output and error together
};

// Copies this program into folder and runs the current test there, with
// LOCALAPPDATA set to localAppData; waits up to two minutes. The test's
// filter argument stands between argumentsBefore and argumentsAfter.
ChildResult RunCurrentTestInChild(const String& folder, const String& localAppData,
                                  const String& argumentsBefore = {}, const String& argumentsAfter = {});

// --- answering windows through the test seam -------------------------------
class TForm;
// The texts of the form's labels, joined by "|".
String LabelText(TForm& form);
// Clicks the named button of the form (ADD_FAILURE when there is none).
void ClickButton(TForm& form, const String& name);
// Clicks the form's button with that text ("&Close").
void ClickButtonWithText(TForm& form, const String& text);

// For the child: writes a line the parent reads from ChildResult::output.
void ReportToParent(const std::string& line);
std::string Narrow(const String& text);

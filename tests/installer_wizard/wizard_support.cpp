/*
 * Builds a test folder holding each environment folder the installer uses, plus the desktop and
 * Start Menu folders below them. It runs the current test in a child process and gathers the
 * child's "report key=value" lines into Reports. In the child, StartChildInstaller points the
 * environment variables and the shell-folder query at folders below the module folder and makes a
 * fresh InstallSettings. Report and AnswerBox send lines back to the parent. WhenTrue and Later
 * run work later from the message loop, using thread timers kept in a map keyed by timer id.
 */
#include "tests/installer_wizard/wizard_support.h"

#include <windows.h>

#include "framework/actions.h"
#include "framework/ioutils.h"
#include "framework/testseam.h"
#include "installer/Unit6.h"
#include "framework/process.h"
#include "installer/installsettings.h"
#include "tests/common/shell_folders.h"

namespace {

// Each row pairs an environment variable with the subfolder it points to. The parent creates the
// subfolder named in the second column, and the child sets the first column to ChildFolder of the
// second.
const wchar_t* const kFolderVariables[][2] = {
    {L"APPDATA", L"appdata"},       {L"USERPROFILE", L"profile"}, {L"PUBLIC", L"public"},
    {L"ALLUSERSPROFILE", L"allusers"}, {L"ProgramFiles", L"programs"},
};

}  // namespace

WizardFolder::WizardFolder() {
    // CreateDirectoryW makes only the last level of a path and its result is ignored here, so a
    // folder that already exists causes no failure.
    for (const auto& variable : kFolderVariables) CreateDirectoryW((folder_ / variable[1]).c_str(), nullptr);
    // Parents come before their children in this list because each call can create only one level.
    // "localappdata" is not in the table, because RunChild passes it to the child directly.
    for (const wchar_t* sub : {L"profile\\Desktop", L"public\\Desktop", L"appdata\\Microsoft",
                               L"appdata\\Microsoft\\Windows", L"appdata\\Microsoft\\Windows\\Start Menu",
                               L"appdata\\Microsoft\\Windows\\Start Menu\\Programs", L"allusers\\Microsoft",
                               L"allusers\\Microsoft\\Windows", L"allusers\\Microsoft\\Windows\\Start Menu",
                               L"allusers\\Microsoft\\Windows\\Start Menu\\Programs", L"localappdata"}) {
        CreateDirectoryW((folder_ / sub).c_str(), nullptr);
    }
}

ChildResult WizardFolder::RunChild() {
    // The second argument becomes the child's LOCALAPPDATA folder.
    ChildResult result = RunCurrentTestInChild(folder_.Path(), folder_ / L"localappdata");
    std::size_t start = 0;
    // Splits the output on '\n'. Example: "report name=a|b" gives Reports["name"] = "a|b". Lines
    // that do not start with "report " are skipped, and so is a report line with no '='.
    while (start < result.output.size()) {
        std::size_t end = result.output.find('\n', start);
        if (end == std::string::npos) end = result.output.size();
        std::string line = result.output.substr(start, end - start);
        std::size_t eq = line.find('=');
        // The key ends at the first '=', so a value may itself contain '='. A repeated key keeps
        // its last value, and the 7 is the length of "report ".
        if (line.rfind("report ", 0) == 0 && eq != std::string::npos) Reports[line.substr(7, eq - 7)] = line.substr(eq + 1);
        // On a last line with no newline, end equals the size, so start passes the size and the
        // loop ends.
        start = end + 1;
    }
    return result;
}

String ChildFolder(const String& name) { return GetModuleFolder() + L"\\" + name; }

void StartChildInstaller() {
    for (const auto& variable : kFolderVariables) SetEnvironmentVariableW(variable[0], ChildFolder(variable[1]).c_str());
    // The shell's shortcut folders are the environment's forms here too; the
    // answer stays for the child's life.
    const String programs = L"\\Microsoft\\Windows\\Start Menu\\Programs";
    testseam::SetKnownFolderQuery(AnswerShellFolders({ChildFolder(L"profile\\Desktop"), ChildFolder(L"appdata") + programs,
                                                      ChildFolder(L"public\\Desktop"), ChildFolder(L"allusers") + programs}));
    InstallSettings = new TInstallSettings();
}

void Report(const std::string& key, const String& value) {
    // One report is one line: line breaks are sent as "|".
    String flat = value;
    // Only CRLF pairs are replaced, so "a\r\nb" is sent as "a|b" while a lone '\n' passes through
    // and would split the report in RunChild.
    for (std::size_t at; (at = flat.find(L"\r\n")) != String::npos;) flat.replace(at, 2, L"|");
    ReportToParent("report " + key + "=" + Narrow(flat));
}
void Report(const std::string& key, bool value) { ReportToParent("report " + key + "=" + (value ? "1" : "0")); }

void AnswerBox(const std::string& key, const String& buttonText) {
    // The handler answers only the next form: it reports the label text first, then clicks the
    // named button.
    testseam::PushFormHandler([key, buttonText](TForm& box) {
        Report(key, LabelText(box));
        ClickButtonWithText(box, buttonText);
    });
}

namespace {

struct Poll {
    std::function<bool()> ready;
    std::function<void()> then;
};
// Keyed by the id SetTimer returns. WhenTrue adds an entry and RunPoll removes it once its poll
// has fired.
std::map<UINT_PTR, Poll> polls;

// A thread timer keeps firing every 50 ms while ready() is false. Once it is true, the timer is
// killed and the entry is moved out and erased before then() runs, so then() can safely call
// WhenTrue again.
void CALLBACK RunPoll(HWND, UINT, UINT_PTR id, DWORD) {
    auto found = polls.find(id);
    if (found == polls.end() || !found->second.ready()) return;
    KillTimer(nullptr, id);
    Poll poll = std::move(found->second);
    polls.erase(found);
    poll.then();
}

}  // namespace

void WhenTrue(std::function<bool()> ready, std::function<void()> then) {
    // A null window gives a thread timer with a new id, and that id is passed to RunPoll on each
    // tick.
    UINT_PTR id = SetTimer(nullptr, 0, 50, RunPoll);
    polls[id] = Poll{std::move(ready), std::move(then)};
}

void WhenRunHasSucceeded(TForm& page7, std::function<void()> then) {
    auto* page = dynamic_cast<TForm7*>(&page7);
    // The condition is checked on every tick, so then() runs on the first tick after Next becomes
    // enabled.
    WhenTrue([page] { return page->actionNext->Enabled(); }, std::move(then));
}

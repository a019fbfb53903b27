#pragma once
// Running the installer's pages in a copy of this test program: the pages
// end the process on every way out, so each flow runs in a child whose
// environment points every folder of the installer into the test's folder.
#include <functional>
#include <map>
#include <string>

#include "framework/forms.h"
#include "framework/sysutils.h"
#include "framework/testseam.h"
#include "framework/process.h"
#include "tests/server/testutil.h"

// A test's folder with the child's view of the machine: LOCALAPPDATA,
// APPDATA, USERPROFILE, PUBLIC, ALLUSERSPROFILE and ProgramFiles all below it.
class WizardFolder {
public:
    WizardFolder();
    const String& Path() const { return folder_.Path(); }
    String operator/(const String& name) const { return folder_ / name; }
    // Runs the current test in the child; its reports are parsed into Reports.
    ChildResult RunChild();
    std::map<std::string, std::string> Reports;

private:
    TempFolder folder_;
};

// In the child: the environment of the folder above and a fresh settings
// object, as the installer's entry makes it.
void StartChildInstaller();
// Folders below the child's own folder.
String ChildFolder(const String& name);

// Tells the parent key=value (read back through WizardFolder::Reports);
// the line breaks of a text arrive as "|".
void Report(const std::string& key, const String& value);
void Report(const std::string& key, bool value);

// Answers the next modal window with handler (checks that it is a form of
// class T and hands it over).
template <class T>
void OnNextPage(std::function<void(T& page)> handler) {
    testseam::PushFormHandler([handler](TForm& form) {
        auto* page = dynamic_cast<T*>(&form);
        if (!page) {
            ReportToParent("FAILURE: unexpected window " + Narrow(form.Caption()));
            EndProcess(99);
        }
        handler(*page);
    });
}
// The next window is a message box: reports its text under key and clicks
// the button with buttonText.
void AnswerBox(const std::string& key, const String& buttonText);
// Calls then() from the message loop once ready() holds (polled every 50 ms):
// a page handler must not wait itself, since the install run processes
// messages below it. After posted input: Later runs once that is handled.
void WhenTrue(std::function<bool()> ready, std::function<void()> then);
inline void Later(std::function<void()> then) { WhenTrue([] { return true; }, std::move(then)); }
// Once the install run of page 7 has succeeded (Next enabled).
void WhenRunHasSucceeded(TForm& page7, std::function<void()> then);

// The main window's answers to the SFTP component's events: what each one
// allows or refuses under the settings of the moment, and the line it logs.
#include <gtest/gtest.h>

#include <functional>

#include "server/appsettings.h"
#include "tests/server/serverfolder.h"

namespace {

using Lines = std::vector<String>;
// Any status still equal to this means the handler neither refused nor changed it.
constexpr int kUntouched = 99;  // what the component passed in

// Sets all five permission flags to the same value.
void AllowAll(bool allow) {
    AppSettings->SetAllowCreateDirectory(allow);
    AppSettings->SetAllowDelete(allow);
    AppSettings->SetAllowRename(allow);
    AppSettings->SetAllowDownload(allow);
    AppSettings->SetAllowUpload(allow);
}

struct Rule {
    const char* name;
    // The setter for the flag that governs this event, called as
    // (AppSettings->*rule.allow)(allowed).
    int (TAppSettings::*allow)(bool);
    // Raises the event with BeforeExec; returns the status it leaves.
    std::function<int(TForm1&, bool beforeExec)> raise;
    String line;  // logged when allowed; empty: never logged
    // When true, the handler decides only while BeforeExec is true. When false, it decides on both
    // calls.
    bool beforeExecMatters;
};

// Only flags and before change between the open rules, and handle is passed as the out value the
// handler takes.
int Open(TForm1& form, int flags, bool before) {
    int status = kUntouched;
    String handle = L"h";
    form.ipfSFTPServerFileOpen(&form, 1, L"alice", L"/f.txt", 0, flags, 1, 0, L"", L"", 0, 0, 0, 0, 0, 0, L"", handle,
                               before, status);
    return status;
}

// Flag value 1 is governed by download. The values 2, 0x1A and 0 are all governed by upload.
const std::vector<Rule>& Rules() {
    static const std::vector<Rule> rules = {
        {"DirCreate", &TAppSettings::SetAllowCreateDirectory,
         [](TForm1& form, bool before) {
             int status = kUntouched;
             form.ipfSFTPServerDirCreate(&form, 1, L"alice", L"/d", 2, 0, L"", L"", 0, 0, 0, 0, 0, 0, L"", before,
                                         status);
             return status;
         },
         L"alice has created a directory: /d", true},
        {"DirRemove", &TAppSettings::SetAllowDelete,
         [](TForm1& form, bool before) {
             int status = kUntouched;
             form.ipfSFTPServerDirRemove(&form, 1, L"alice", L"/d", before, status);
             return status;
         },
         L"alice has deleted a directory: /d", true},
        {"FileRemove", &TAppSettings::SetAllowDelete,
         [](TForm1& form, bool before) {
             int status = kUntouched;
             form.ipfSFTPServerFileRemove(&form, 1, L"alice", L"/f.txt", before, status);
             return status;
         },
         L"alice has deleted the file: /f.txt", true},
        {"FileRename", &TAppSettings::SetAllowRename,
         [](TForm1& form, bool before) {
             int status = kUntouched;
             form.ipfSFTPServerFileRename(&form, 1, L"alice", L"/a", L"/b", 0, before, status);
             return status;
         },
         L"", true},
        {"OpenForReading", &TAppSettings::SetAllowDownload, [](TForm1& f, bool b) { return Open(f, 1, b); },
         L"alice is downloading /f.txt", false},
        {"OpenForWriting", &TAppSettings::SetAllowUpload, [](TForm1& f, bool b) { return Open(f, 2, b); },
         L"alice is uploading /f.txt", false},
        {"OpenToCreate", &TAppSettings::SetAllowUpload, [](TForm1& f, bool b) { return Open(f, 0x1A, b); },
         L"alice is uploading /f.txt", false},
        {"OpenWithNoFlags", &TAppSettings::SetAllowUpload, [](TForm1& f, bool b) { return Open(f, 0, b); },
         L"alice is uploading /f.txt", false},
    };
    return rules;
}

TEST(MainWindowEvents, EachRuleFollowsItsOwnAllowFlagAtTheMomentOfTheEvent) {
    if (RanInChildProcess()) return;
    TForm1* form = CreateMainWindow();
    for (const Rule& rule : Rules()) {
        for (bool allowed : {false, true}) {
            for (bool before : {true, false}) {
                SCOPED_TRACE(std::string(rule.name) + (allowed ? " allowed" : " refused") +
                             (before ? " before" : " after"));
                form->pMemoInfo->Lines()->Clear();
                // Every other flag holds the opposite value, so a rule that read the wrong flag
                // would fail.
                AllowAll(!allowed);  // every other flag says the opposite
                (AppSettings->*rule.allow)(allowed);
                int status = rule.raise(*form, before);
                // Examples: DirCreate refused with before false is not decided, so status stays 99
                // and no line is logged. OpenForReading refused with before false is decided, so
                // status becomes 3.
                bool decided = before || !rule.beforeExecMatters;
                EXPECT_EQ(status, decided && !allowed ? 3 : kUntouched);
                Lines expected;
                // A line is logged only when the event was decided, allowed, and has a line to
                // log.
                if (decided && allowed && !rule.line.empty()) expected.push_back(rule.line);
                EXPECT_EQ(LogLines(*form), expected);
            }
        }
    }
    delete form;
}

TEST(MainWindowEvents, InformationalEventsLogTheirLinesAndEveryoneIsAccepted) {
    if (RanInChildProcess()) return;
    TForm1* form = CreateMainWindow();
    bool accept = false;
    // The connection request is accepted whatever the address, and it logs nothing.
    form->ipfSFTPServerConnectionRequest(form, L"10.0.0.9", 50000, accept);
    EXPECT_TRUE(accept);
    // Every method is accepted, including "none", and the offered methods list is left as it was.
    for (const wchar_t* method : {L"password", L"publickey", L"none"}) {
        bool authAccept = false;
        bool partial = false;
        String methods = L"password,publickey";
        String home;
        form->ipfSFTPServerSSHUserAuthRequest(form, 7, L"", L"ssh-connection", method, L"", authAccept, partial, methods,
                                              home, L"");
        EXPECT_TRUE(authAccept) << Narrow(method);
        EXPECT_EQ(methods, L"password,publickey");
    }
    int certType = 0;
    String store = L"MY", password, subject = L"CN=Kelvara";
    form->ipfSFTPServerConnected(form, 7, 0, L"ok", certType, store, password, subject);
    form->ipfSFTPServerSSHStatus(form, 7, L"key exchange done");
    form->ipfSFTPServerLog(form, 7, 2, L"a message of the component", L"Info");
    form->ipfSFTPServerError(form, 7, 10054, L"reset");
    int status = kUntouched;
    // Even with every flag refused, closing a file leaves the status untouched and still logs
    // completion.
    AllowAll(false);
    form->ipfSFTPServerFileClose(form, 7, L"bob", L"/down.bin", L"h", status);
    EXPECT_EQ(status, kUntouched);
    form->ipfSFTPServerDisconnected(form, -3, 0, L"by the client");
    // The lines follow the order of the calls. Each event adds its own fixed prefix or none, and
    // the log message is kept as it came.
    EXPECT_EQ(LogLines(*form), (Lines{L"[7] The client has been connected", L"Status:[7] key exchange done",
                                      L"a message of the component", L"Connection ID:[7] There was an error: reset",
                                      L"bob the transfer is complete /down.bin",
                                      L"[-3] The client has been disconnected by the client"}));
    // The connected handler leaves the certificate store and subject unchanged.
    EXPECT_EQ(store, L"MY");
    EXPECT_EQ(subject, L"CN=Kelvara");
    delete form;
}

}  // namespace

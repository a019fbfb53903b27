// The main window: creation, the install-information gate, the host
// certificate, Start/Stop/Exit and a Start whose port is taken. Each test
// runs in a copy of this program in a folder of its own, since the window
// reads and writes files beside the program and ends the process.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

#include "framework/forms.h"
#include "framework/ioutils.h"
#include "framework/testseam.h"
#include "server/appsettings.h"
#include "sftpkit/ipfcertmgr.h"
#include "sftpkit/ipfsftpserver.h"
#include "tests/server/serverfolder.h"
#include "tests/server/uploadingclient.h"

namespace {

using Lines = std::vector<String>;

TEST(MainWindow, CreationNamesTheWindowAndPreparesTheServerButDoesNotListen) {
    // Parent side: runs this test twice in a child in the same folder. The first child must write
    // default.cer, and the second must leave its bytes unchanged.
    if (!InChildProcess()) {
        ServerFolder folder;
        ChildResult first = folder.RunChild();
        ASSERT_EQ(first.exitCode, 0) << first.output;
        ASSERT_TRUE(FileExists(folder / L"default.cer"));
        std::string certificate = ReadBinaryFile(folder / L"default.cer");
        // A second start reads the certificate that the first one created.
        ChildResult second = folder.RunChild();
        EXPECT_EQ(second.exitCode, 0) << second.output;
        EXPECT_EQ(ReadBinaryFile(folder / L"default.cer"), certificate);
        return;
    }
    // Child side: the folder holds current-user install info, so the window uses HKEY_CURRENT_USER
    // and the home folder beside the copied program. Creating the window must not start listening.
    TForm1* form = CreateMainWindow();
    EXPECT_EQ(form->Caption(), L"Kelvara");
    EXPECT_EQ(LogLines(*form), Lines{});
    EXPECT_EQ(form->ipfSFTPServer->SSHCertSubject(), L"CN=Kelvara");
    EXPECT_EQ(form->ipfSFTPServer->RootDirectory(), GetModuleFolder() + L"\\home");
    EXPECT_FALSE(form->ipfSFTPServer->Listening());
    EXPECT_TRUE(form->pBtnStart->Enabled());
    EXPECT_TRUE(form->pBtnStop->Enabled());
    EXPECT_EQ(AppSettings->GetRegistryRoot(), HKEY_CURRENT_USER);
    EXPECT_EQ(AppSettings->GetRegistryKey(), L"Software\\Kelvara");
    EXPECT_EQ(form->ClientWidth(), 329);
    EXPECT_EQ(form->ClientHeight(), 465);
    delete form;
}

TEST(MainWindow, CertificateOfAnotherSubjectIsGivenToTheServer) {
    if (!InChildProcess()) {
        ServerFolder folder;
        TipfCertMgr manager;
        // The certificate is saved before the child starts, so the window must load it rather than
        // use a CN=Kelvara subject.
        manager.CreateCertificate(L"CN=Other", 42);
        manager.SaveCertificate(folder / L"default.cer");
        ChildResult child = folder.RunChild();
        EXPECT_EQ(child.exitCode, 0) << child.output;
        return;
    }
    TForm1* form = CreateMainWindow();
    EXPECT_EQ(form->ipfSFTPServer->SSHCertSubject(), L"CN=Other");
    EXPECT_EQ(AppSettings->GetRegistryRoot(), HKEY_CURRENT_USER);
    delete form;
}

struct GateCase {
    const char* name;
    std::vector<String> lines;  // empty: no file at all
    const char* text;           // before the path
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class MainWindowGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(MainWindowGate, ShowsOneBoxAndEndsWithMinusOneBeforeTheCertificate) {
    if (!InChildProcess()) {
        // The folder writes no install info. The case's lines, if any, are the only content of
        // kelvara.dat, and an empty list leaves the file absent.
        ServerFolder folder(ServerFolder::Info::Missing);
        if (!GetParam().lines.empty()) folder.WriteInfoLines(GetParam().lines);
        ChildResult child = folder.RunChild();
        EXPECT_EQ(child.exitCode, -1) << child.output;
        // The box is reported as caption|label. The expected label is the case's text, then the
        // dat path, then " not exists" only when the file is missing. For NoRegKeyHome it is "BOX
        // Kelvara|Error loading dat file: " followed by the path.
        std::string box = "BOX Kelvara|" + std::string(GetParam().text) + Narrow(folder / L"kelvara.dat");
        if (GetParam().lines.empty()) box += " not exists";
        EXPECT_NE(child.output.find(box + "\n"), std::string::npos) << child.output;
        // The gate comes before the certificate step, so no default.cer exists after the exit.
        EXPECT_FALSE(FileExists(folder / L"default.cer"));
        return;
    }
    // Child side: answers the message box by reporting it to the parent and pressing its OK
    // button. CreateMainWindow is then expected to end the process with -1 and never return.
    testseam::PushFormHandler([](TForm& box) {
        ReportToParent("BOX " + Narrow(box.Caption()) + "|" + Narrow(LabelText(box)));
        ClickButton(box, L"pBtnOk");
    });
    CreateMainWindow();
    ADD_FAILURE() << "the process should have ended";
}

INSTANTIATE_TEST_SUITE_P(
    Files, MainWindowGate,
    ::testing::Values(GateCase{"Missing", {}, "The file "},
                      GateCase{"NoRegKeyHome", {L"SOFTWARENAME=Kelvara"}, "Error loading dat file: "},
                      GateCase{"ThreeFields", {L"REGKEYHOME=meonly;Software\\Kelvara;"}, "Error loading dat file: "}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

TEST(MainWindow, StartAndStopLogAndSwitchOnlyTheTwoButtons) {
    // RanInChildProcess returns true in the parent once the child has run this test and ended with
    // 0, so only the child goes on.
    if (RanInChildProcess()) return;
    TForm1* form = CreateMainWindow();
    form->ipfSFTPServer->SetLocalPort(0);  // any free port: tests run side by side
    form->pBtnStop->Click();
    EXPECT_EQ(LogLines(*form), Lines{}) << "Stop before Start does nothing";

    form->pBtnStart->Click();
    ASSERT_TRUE(form->ipfSFTPServer->Listening());
    // Port 0 asked the system for a free port. After Start, LocalPort reports the one chosen,
    // which the log line must name.
    int port = form->ipfSFTPServer->LocalPort();
    EXPECT_GT(port, 0);
    const String started = L"Server started in sftp port " + std::to_wstring(port);
    EXPECT_EQ(LogLines(*form), Lines{started});
    EXPECT_FALSE(form->pBtnStart->Enabled());
    EXPECT_TRUE(form->pBtnStop->Enabled());
    EXPECT_TRUE(form->actionStart->Enabled()) << "actions stay enabled";

    // The action stays enabled while its button is not, so executing it reaches the start path
    // directly; the log must still hold one line.
    form->actionStart->Execute();
    EXPECT_EQ(LogLines(*form), Lines{started}) << "Start while listening does nothing";

    form->pBtnStop->Click();
    EXPECT_FALSE(form->ipfSFTPServer->Listening());
    EXPECT_EQ(LogLines(*form), (Lines{started, L"Server stoped"}));
    EXPECT_TRUE(form->pBtnStart->Enabled());
    EXPECT_FALSE(form->pBtnStop->Enabled());

    form->actionStop->Execute();
    EXPECT_EQ(LogLines(*form), (Lines{started, L"Server stoped"})) << "a second Stop does nothing";
    delete form;
}

// A port another program listens on.
class TakenPort {
public:
    // Binds to every local address with port 0, so the system picks a free port, and reads the
    // chosen port back with getsockname. WSAStartup comes first because Winsock calls fail before
    // it.
    TakenPort() {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        EXPECT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(socket_, 1), 0);
        int length = sizeof address;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~TakenPort() { closesocket(socket_); }
    TakenPort(const TakenPort&) = delete;
    TakenPort& operator=(const TakenPort&) = delete;
    int Port() const { return port_; }

private:
    SOCKET socket_ = INVALID_SOCKET;
    int port_ = 0;
};

struct FailedStartCase {
    const char* name;
    // Makes the start fail; returns text the error box must hold.
    String (*prepare)(TipfSFTPServer& server, const TakenPort& taken);
};

void PrintTo(const FailedStartCase& c, std::ostream* os) { *os << c.name; }

class MainWindowFailedStart : public ::testing::TestWithParam<FailedStartCase> {};

TEST_P(MainWindowFailedStart, ShowsTheErrorAndChangesNothing) {
    if (RanInChildProcess()) return;
    TakenPort taken;
    TForm1* form = CreateMainWindow();
    const String expected = GetParam().prepare(*form->ipfSFTPServer, taken);
    form->Show();
    String error;
    // The error box's label is captured and the box is dismissed with its btnOk button. The loop
    // below ends as soon as the text is non-empty.
    testseam::PushFormHandler([&error](TForm& box) {
        error = LabelText(box);
        ClickButton(box, L"btnOk");
    });
    // A person's click: the failure travels to the event loop, which shows it.
    HWND button = form->pBtnStart->WindowHandle();
    ASSERT_NE(button, nullptr);
    // The press and release are posted, not sent, so they and the failure they raise are handled
    // inside the ProcessMessages loop below.
    PostMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(25, 25));
    PostMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(25, 25));
    // Waits at most 50 rounds of 20 ms, about one second, for the box.
    for (int i = 0; i < 50 && error.empty(); ++i) {
        Application->ProcessMessages();
        Sleep(20);
    }
    EXPECT_NE(error.find(expected), String::npos) << Narrow(error);
    EXPECT_FALSE(form->ipfSFTPServer->Listening());
    // The log is checked empty only after these extra 200 ms. Both buttons must then still be
    // enabled, as they were at creation.
    for (int i = 0; i < 10; ++i) {
        Application->ProcessMessages();  // anything the component would log arrives here
        Sleep(20);
    }
    EXPECT_EQ(LogLines(*form), Lines{});
    EXPECT_TRUE(form->pBtnStart->Enabled());
    EXPECT_TRUE(form->pBtnStop->Enabled());
    delete form;
}

INSTANTIATE_TEST_SUITE_P(
    Start, MainWindowFailedStart,
    ::testing::Values(FailedStartCase{"PortInUse",
                                      [](TipfSFTPServer& server, const TakenPort& taken) {
                                          // Uses the port that TakenPort holds open, and expects
                                          // the error text to contain that port number.
                                          server.SetLocalPort(taken.Port());
                                          return String(std::to_wstring(taken.Port()));
                                      }},
                      FailedStartCase{"HomeDirectoryMissing",
                                      [](TipfSFTPServer& server, const TakenPort&) {
                                          // Port 0 rules out the port as a cause, so only the
                                          // missing root directory can fail the start. The
                                          // expected text quotes its full path.
                                          server.SetLocalPort(0);
                                          const String missing = AppSettings->GetHomeDirectory() + L"\\missing";
                                          server.SetRootDirectory(missing);
                                          return L"The home directory \"" + missing + L"\" does not exist.";
                                      }}),
    [](const ::testing::TestParamInfo<FailedStartCase>& info) { return std::string(info.param.name); });

struct EndCase {
    const char* name;
    void (*end)(TForm1& form);
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class MainWindowEnd : public ::testing::TestWithParam<EndCase> {};

// What the client uploads before the program is ended.
std::string UploadBytes() {
    // The buffer is 204,923 bytes, not a whole number of 1024-byte blocks. Byte i is (i*131 +
    // i/977) mod 256, so byte 1 is 131, byte 2 is 6 and byte 977 is 244. A short, padded or
    // shifted file therefore fails the comparison.
    std::string bytes(200 * 1024 + 123, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    return bytes;
}

// The file as a process that wants it alone sees it.
std::string FileAfterStop(const String& path) {
    // Share mode 0 asks for the file alone, so the open fails with a sharing violation while any
    // other handle, such as the server's, is still open on it.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION ? "STILL OPEN" : "MISSING";
    CloseHandle(file);
    return ReadBinaryFile(path) == UploadBytes() ? "CLOSED COMPLETE" : "CLOSED INCOMPLETE";
}

// Ending the program while listening stops the server first: a client that
// is uploading sees its session end, and its file is closed with every byte
// it sent, before the process ends with 0.
TEST_P(MainWindowEnd, StopsListeningAndEndsWithZero) {
    // Parent side: the child must print each marker on a line of its own and exit with 0, and the
    // uploaded file must hold every byte.
    if (!InChildProcess()) {
        ServerFolder folder;
        ChildResult child = folder.RunChild();
        EXPECT_EQ(child.exitCode, 0) << child.output;
        for (const char* line : {"LISTENING", "SENT", "CLIENT SESSION ENDED", "FILE CLOSED COMPLETE"})
            EXPECT_NE(child.output.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << child.output;
        EXPECT_EQ(ReadBinaryFile(folder.Home() + L"\\up.bin"), UploadBytes());
        return;
    }
    TForm1* form = CreateMainWindow();
    // Upload is switched on after creation, so the client's write open is allowed.
    AppSettings->SetAllowUpload(true);
    form->ipfSFTPServer->SetLocalPort(0);
    form->Show();
    form->actionStart->Execute();
    ASSERT_TRUE(form->ipfSFTPServer->Listening());
    ReportToParent("LISTENING");

    UploadingClient client(form->ipfSFTPServer->LocalPort(), "/up.bin", UploadBytes());
    // Pumps messages for up to 3000 rounds of 10 ms, about 30 seconds, until the client leaves its
    // Working state.
    for (int i = 0; i < 3000 && client.GetState() == UploadingClient::State::Working; ++i) {
        Application->ProcessMessages();  // the server's events run on this thread
        Sleep(10);
    }
    ASSERT_EQ(client.GetState(), UploadingClient::State::Sent) << client.Error();
    ReportToParent("SENT");

    // The stop reports the disconnection while the process still runs: look
    // at the client and the file then.
    TipfSFTPServer& server = *form->ipfSFTPServer;
    // The window's handler is captured by value and called first, so its logging still happens.
    // The reports then run while the process is alive, and the client gets up to 10 seconds to see
    // its session end.
    server.OnDisconnected = [&client, logged = server.OnDisconnected](TObject* Sender, int ConnectionId,
                                                                      int StatusCode, const String& Description) {
        logged(Sender, ConnectionId, StatusCode, Description);
        ReportToParent(client.WaitForSessionEnd(std::chrono::seconds(10)) ? "CLIENT SESSION ENDED"
                                                                          : "CLIENT STILL CONNECTED");
        ReportToParent("FILE " + FileAfterStop(AppSettings->GetHomeDirectory() + L"\\up.bin"));
    };
    // Ending must stop the server, which fires OnDisconnected, and then end the process. The 100
    // rounds of 20 ms below only give it time; reaching the failure means the process kept
    // running.
    GetParam().end(*form);
    for (int i = 0; i < 100; ++i) {
        Application->ProcessMessages();
        Sleep(20);
    }
    ADD_FAILURE() << "the process should have ended";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MainWindowEnd,
    ::testing::Values(EndCase{"ExitButton", [](TForm1& form) { form.pBtnExit->Click(); }},
                      EndCase{"CloseBox", [](TForm1& form) { testseam::PressCloseBox(form); }}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace

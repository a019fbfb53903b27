// A small Windows host for the SFTP server component, driven by the
// end-to-end scripts: it answers each permission event allow or refuse,
// prints every event as one line on stdout, and takes commands on stdin.
//
//   sftp_host --port N --root DIR --cert FILE [--refuse ops] [--modal] [--slow-user NAME:MS]
//             [--fail-encrypt-at N]
//
// ops: a comma list of dircreate, dirremove, fileremove, rename, download,
// upload, connect, auth, and stopinopen (the next file-open handler stops the
// server itself, as a window closed from inside a handler would).
// Commands (one per line): allow OPS, refuse OPS, root DIR, stop, start,
// checkclosed DIR, handles, memory (the working set in bytes), exit.
// --fail-encrypt-at N makes the Nth packet encryption fail and prints
// "ENCRYPTFAIL k", k the encryptions that succeeded before.
// Its first line, RUNNING, says that its own code runs.
#include <winsock2.h>
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cwchar>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "encrypt_fault.h"
#include "framework/sysutils.h"
#include "sftpkit/ipfcertmgr.h"
#include "sftpkit/ipfsftpserver.h"

namespace {

// Private message that carries one stdin line from the reader thread to the UI thread, as a
// heap-allocated wstring in lParam; CommandProc deletes it.
constexpr UINT kCommand = WM_APP + 1;
// Thread that runs wmain and the message loop; Event compares the calling thread against it to tag
// each line [ui] or [other-thread].
DWORD uiThread = 0;
// Message-only window that receives kCommand; it is never shown.
HWND commandWindow = nullptr;
// Set while the --modal dialog is open, so that exit can end it with EndDialog; null otherwise.
HWND modalWindow = nullptr;
// Operation names currently refused, filled by --refuse and changed by the refuse and allow
// commands; the event handlers look names up here.
std::set<std::wstring> refused;
// From --slow-user NAME:MS: FileOpen for this user sleeps MS milliseconds before answering; empty
// means no delay.
std::wstring slowUser;
DWORD slowMilliseconds = 0;

// Converts UTF-16 to UTF-8 in two passes: the first call with a null buffer returns the byte
// count, and the second fills a string of exactly that size. Empty input returns early because a
// zero length makes the size query fail.
std::string Utf8(const std::wstring& text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Same two-pass conversion the other way, for the UTF-8 lines read from stdin.
std::wstring Wide(const std::string& text) {
    if (text.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
    return out;
}

// One line each, whatever a client put into a user name or path.
void Print(const std::wstring& line) {
    std::wstring oneLine;
    for (wchar_t c : line) {
        // CR and LF become the two-character escapes \r and \n, so a name such as a, newline, b
        // prints as a\nb and the scripts still read one line.
        oneLine += c == L'\r' ? L"\\r" : c == L'\n' ? L"\\n" : std::wstring(1, c);
    }
    std::string text = Utf8(oneLine) + "\n";
    // Writes raw bytes and flushes after every line, so a script reading the pipe sees each event
    // as it happens rather than when a buffer fills.
    fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
}

// Every event line says whether it ran on the UI thread.
void Event(const std::wstring& text) {
    Print(L"EVENT " + text + (GetCurrentThreadId() == uiThread ? L" [ui]" : L" [other-thread]"));
}

// Splits a comma list and adds each name to refused or removes it. A name not refused is ignored
// by allow, and a repeated name changes nothing for refuse: refuse upload,download followed by
// allow upload leaves only download refused.
void SetOps(const std::wstring& list, bool refuse) {
    std::wstringstream stream(list);
    std::wstring op;
    while (std::getline(stream, op, L',')) {
        if (refuse) refused.insert(op); else refused.erase(op);
    }
}

// Sets status to 3 only when op is refused; otherwise status keeps the value the server passed in.
int Decide(const std::wstring& op, int& status) {
    if (refused.count(op)) status = 3;
    return status;
}

// Lists the plain files directly inside folder, without recursion, and tries to open each with no
// sharing. Each file that fails counts as busy and prints BUSY with its path, then one CLOSED line
// sums up; a missing folder prints files=0 busy=0.
void CheckClosed(const std::wstring& folder) {
    int files = 0, busy = 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // Subfolders, including . and .., are skipped and not counted.
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            ++files;
            std::wstring path = folder + L"\\" + found.cFileName;
            // No sharing at all: fails while anyone else still has the file open.
            HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                ++busy;
                Print(L"BUSY " + path);
            } else {
                CloseHandle(file);
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    Print(L"CLOSED files=" + std::to_wstring(files) + L" busy=" + std::to_wstring(busy));
}

struct Host;
// Global so that the captureless handler lambdas and CommandProc can reach the one Host; wmain
// sets it before any handler is wired or any command runs.
Host* host = nullptr;

// Owns the server component and the certificate manager; Wire installs the event handlers, and
// Command runs one text command on the UI thread.
struct Host {
    TipfSFTPServer server{nullptr};
    TipfCertMgr certs{nullptr};
    // Set only by exit; the main loop tests it before waiting for another message.
    bool exitRequested = false;

    void Wire() {
        // A refused connect sets accept to false; otherwise accept keeps the component's own
        // value, which the event line prints as 0 or 1.
        server.OnConnectionRequest = [](TObject*, const String& address, int port, bool& accept) {
            if (refused.count(L"connect")) accept = false;
            Event(L"ConnectionRequest " + address + L":" + std::to_wstring(port) + L" accept=" +
                  std::to_wstring(accept));
        };
        server.OnConnected = [](TObject*, int id, int status, const String& description, int&, String&, String&,
                                String& subject) {
            Event(L"Connected " + std::to_wstring(id) + L" status=" + std::to_wstring(status) + L" " + description +
                  L" cert=" + subject);
        };
        server.OnSSHUserAuthRequest = [](TObject*, int id, const String& user, const String& service,
                                         const String& method, const String& param, bool& accept, bool&, String&,
                                         String&, const String& keyAlgorithm) {
            // Authentication is decided here outright: accepted unless auth is refused.
            accept = !refused.count(L"auth");
            // Passwords are printed whole; for other methods only the first 12 characters of param
            // are printed.
            Event(L"Auth " + std::to_wstring(id) + L" user=" + user + L" service=" + service + L" method=" + method +
                  L" param=" + (method == L"password" ? param : param.substr(0, 12)) + L" key=" + keyAlgorithm +
                  L" accept=" + std::to_wstring(accept));
        };
        server.OnSSHStatus = [](TObject*, int id, const String& message) {
            Event(L"Status " + std::to_wstring(id) + L" " + message);
        };
        server.OnLog = [](TObject*, int id, int level, const String& message, const String& type) {
            Event(L"Log " + std::to_wstring(id) + L" level=" + std::to_wstring(level) + L" type=" + type + L" " +
                  message);
        };
        server.OnError = [](TObject*, int id, int code, const String& description) {
            Event(L"Error " + std::to_wstring(id) + L" code=" + std::to_wstring(code) + L" " + description);
        };
        server.OnDisconnected = [](TObject*, int id, int code, const String& description) {
            Event(L"Disconnected " + std::to_wstring(id) + L" code=" + std::to_wstring(code) + L" " + description);
        };
        // The permission handlers share one order: Decide may set status to 3, then the event line
        // prints the status the server gets back.
        server.OnDirCreate = [](TObject*, int id, const String& user, const String& path, int, std::int64_t,
                                const String&, const String&, int, std::int64_t, std::int64_t, std::int64_t, int, int,
                                const String&, bool before, int& status) {
            Decide(L"dircreate", status);
            Event(L"DirCreate " + std::to_wstring(id) + L" " + user + L" " + path + L" before=" +
                  std::to_wstring(before) + L" status=" + std::to_wstring(status));
        };
        server.OnDirRemove = [](TObject*, int id, const String& user, const String& path, bool before, int& status) {
            Decide(L"dirremove", status);
            Event(L"DirRemove " + std::to_wstring(id) + L" " + user + L" " + path + L" before=" +
                  std::to_wstring(before) + L" status=" + std::to_wstring(status));
        };
        server.OnFileRemove = [](TObject*, int id, const String& user, const String& path, bool before,
                                 int& status) {
            Decide(L"fileremove", status);
            Event(L"FileRemove " + std::to_wstring(id) + L" " + user + L" " + path + L" before=" +
                  std::to_wstring(before) + L" status=" + std::to_wstring(status));
        };
        server.OnFileRename = [](TObject*, int id, const String& user, const String& path, const String& newPath,
                                 int flags, bool before, int& status) {
            Decide(L"rename", status);
            Event(L"FileRename " + std::to_wstring(id) + L" " + user + L" " + path + L" -> " + newPath + L" flags=" +
                  std::to_wstring(flags) + L" before=" + std::to_wstring(before) + L" status=" +
                  std::to_wstring(status));
        };
        server.OnFileOpen = [](TObject*, int id, const String& user, const String& path, int access, int flags,
                               int, std::int64_t, const String&, const String&, int, std::int64_t, std::int64_t,
                               std::int64_t, int, int, const String&, String& handle, bool before, int& status) {
            // The delay comes first, so every FileOpen from the slow user holds its thread for the
            // whole time, even when the open is then refused.
            if (!slowUser.empty() && user == slowUser) Sleep(slowMilliseconds);
            // stopinopen is one-shot: it is erased before stopping so only this open stops the
            // server, and the stop runs as an ordinary command from inside the handler.
            if (refused.count(L"stopinopen")) {
                refused.erase(L"stopinopen");
                Event(L"StoppingInsideHandler");
                host->Command(L"stop");
            }
            // flags equal to 1 counts as a download and any other value as an upload; that name
            // picks which refusal applies.
            Decide(flags == 1 ? L"download" : L"upload", status);
            Event(L"FileOpen " + std::to_wstring(id) + L" " + user + L" " + path + L" flags=" + std::to_wstring(flags) +
                  L" access=" + std::to_wstring(access) + L" handle=" + handle + L" before=" +
                  std::to_wstring(before) + L" status=" + std::to_wstring(status));
        };
        server.OnFileClose = [](TObject*, int id, const String& user, const String& path, const String& handle,
                                int&) {
            Event(L"FileClose " + std::to_wstring(id) + L" " + user + L" " + path + L" handle=" + handle);
        };
    }

    // Splits the line into the first word and the rest with leading blanks dropped, so root C:\My
    // Files keeps the space in the path. Component exceptions print an EXCEPTION line instead of
    // ending the host.
    void Command(const std::wstring& line) {
        std::wstringstream stream(line);
        std::wstring verb, rest;
        stream >> verb;
        std::getline(stream >> std::ws, rest);
        try {
            if (verb == L"allow") {
                SetOps(rest, false);
                Print(L"OK");
            } else if (verb == L"refuse") {
                SetOps(rest, true);
                Print(L"OK");
            } else if (verb == L"root") {
                server.SetRootDirectory(rest);
                Print(L"OK");
            } else if (verb == L"stop") {
                // Times StopListening so scripts can check that it returns promptly, and reports
                // whether the server still listens afterwards.
                ULONGLONG start = GetTickCount64();
                server.StopListening();
                Print(L"STOPPED ms=" + std::to_wstring(GetTickCount64() - start) + L" listening=" +
                      std::to_wstring(server.Listening()));
            } else if (verb == L"start") {
                server.StartListening();
                // Prints the bound port, which differs from the requested one when the server was
                // started on port 0.
                Print(L"READY " + std::to_wstring(server.LocalPort()));
            } else if (verb == L"checkclosed") {
                CheckClosed(rest);
            } else if (verb == L"handles") {
                DWORD count = 0;
                // Count of the process's open kernel handles, for scripts that compare counts
                // across commands.
                GetProcessHandleCount(GetCurrentProcess(), &count);
                Print(L"HANDLES " + std::to_wstring(count));
            } else if (verb == L"memory") {
                PROCESS_MEMORY_COUNTERS counters{};
                counters.cb = sizeof counters;
                GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
                Print(L"MEMORY " + std::to_wstring(counters.WorkingSetSize));
            } else if (verb == L"exit") {
                // exit first ends an open modal dialog, whose own loop would otherwise keep
                // running, then posts WM_QUIT for the main loop.
                exitRequested = true;
                if (modalWindow != nullptr) EndDialog(modalWindow, 0);
                PostQuitMessage(0);
            } else {
                // Unknown verbs, including an empty line, print UNKNOWN followed by the verb.
                Print(L"UNKNOWN " + verb);
            }
        } catch (const Exception& e) {
            Print(L"EXCEPTION " + e.Message());
        }
    }
};

// Runs each queued line on the thread that owns commandWindow, the UI thread, then frees the
// string the reader thread allocated.
LRESULT CALLBACK CommandProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCommand) {
        auto* line = reinterpret_cast<std::wstring*>(lParam);
        host->Command(*line);
        delete line;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Only records the dialog window and announces it; every other message gets default dialog
// handling, and the dialog ends through EndDialog from exit.
INT_PTR CALLBACK ModalProc(HWND window, UINT message, WPARAM, LPARAM) {
    if (message == WM_INITDIALOG) {
        modalWindow = window;
        Print(L"MODAL open");
        return TRUE;
    }
    return FALSE;
}

// A real modal dialog: its own message loop runs until "exit".
void RunModal() {
    // In-memory dialog template: DLGTEMPLATE followed by three zero WORDs for no menu, the default
    // dialog class and an empty title, with zero controls.
    struct {
        DLGTEMPLATE dialog;
        WORD menu, windowClass, title;
    } templ{};
    templ.dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
    // Size in dialog units, not pixels.
    templ.dialog.cx = 160;
    templ.dialog.cy = 60;
    // Blocks here until EndDialog; the dialog's own loop dispatches kCommand and the server's
    // messages meanwhile.
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &templ.dialog, nullptr, ModalProc, 0);
    modalWindow = nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Print(L"RUNNING");
    // Recorded before any event can fire, since Event compares each handler's thread with this
    // one.
    uiThread = GetCurrentThreadId();
    std::wstring root, cert;
    int port = 0;
    bool modal = false;
    for (int i = 1; i < argc; ++i) {
        std::wstring arg = argv[i];
        // Returns the next argument and moves i past it; at the end of argv it returns an empty
        // string, on which stoi, stol and stoul throw.
        auto next = [&] { return i + 1 < argc ? std::wstring(argv[++i]) : std::wstring(); };
        if (arg == L"--port") port = std::stoi(next());
        else if (arg == L"--root") root = next();
        else if (arg == L"--cert") cert = next();
        else if (arg == L"--refuse") SetOps(next(), true);
        else if (arg == L"--modal") modal = true;
        else if (arg == L"--fail-encrypt-at") {
            // Armed before the server is set up, so encryption calls are counted from this point
            // on.
            ArmEncryptFault(std::stol(next()), [](long succeeded) { Print(L"ENCRYPTFAIL " + std::to_wstring(succeeded)); });
        }
        else if (arg == L"--slow-user") {
            std::wstring value = next();
            // Without a colon, find returns npos: the whole value becomes the user name and npos +
            // 1 wraps to 0, so the milliseconds are parsed from the whole value as well.
            size_t colon = value.find(L':');
            slowUser = value.substr(0, colon);
            slowMilliseconds = static_cast<DWORD>(std::stoul(value.substr(colon + 1)));
        }
    }

    // host must be set before Wire or any command, since the handlers and CommandProc reach Host
    // only through it.
    Host theHost;
    host = &theHost;
    WNDCLASSW wc{};
    wc.lpfnWndProc = CommandProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"SftpHostCommands";
    RegisterClassW(&wc);
    // The HWND_MESSAGE parent makes a message-only window that receives posted messages but is
    // never shown.
    commandWindow = CreateWindowW(L"SftpHostCommands", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);

    try {
        // An existing certificate file is read; otherwise a new certificate is created and saved
        // to that path.
        if (GetFileAttributesW(cert.c_str()) != INVALID_FILE_ATTRIBUTES) {
            theHost.certs.ReadCertificate(cert);
        } else {
            theHost.certs.CreateCertificate(L"CN=Kelvara", 7665602764LL);
            theHost.certs.SaveCertificate(cert);
        }
        // The subject comes from the loaded or created certificate, so the server uses the
        // certificate the file holds.
        theHost.server.SetSSHCertSubject(theHost.certs.CertSubject());
        theHost.server.SetRootDirectory(root);
        theHost.server.SetLocalPort(port);
        // Handlers are installed before StartListening, so the first connection already raises
        // events.
        theHost.Wire();
        theHost.server.StartListening();
    } catch (const Exception& e) {
        Print(L"EXCEPTION " + e.Message());
        return 2;
    }
    Print(L"READY " + std::to_wstring(theHost.server.LocalPort()));

    // Reader thread: each stdin line, with a trailing CR from CRLF input removed, is posted to the
    // UI thread; end of input posts exit, so closing stdin ends the host.
    std::thread([] {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            PostMessageW(commandWindow, kCommand, 0, reinterpret_cast<LPARAM>(new std::wstring(Wide(line))));
        }
        PostMessageW(commandWindow, kCommand, 0, reinterpret_cast<LPARAM>(new std::wstring(L"exit")));
    }).detach();

    // With --modal, commands and events run inside the dialog's loop first; once exit has ended
    // it, exitRequested is already set and the main loop below does not wait.
    if (modal) {
        RunModal();
    }
    MSG msg;
    // GetMessageW returns 0 on WM_QUIT and -1 on error; either ends the loop.
    while (!theHost.exitRequested && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Stops on the way out and reports how long that took, also after an earlier stop command.
    ULONGLONG start = GetTickCount64();
    theHost.server.StopListening();
    Print(L"EXITED ms=" + std::to_wstring(GetTickCount64() - start));
    fflush(stdout);
    // ExitProcess skips theHost's destructor, which is why the server is stopped explicitly just
    // above.
    ExitProcess(0);  // the stdin reader may still be blocked
}

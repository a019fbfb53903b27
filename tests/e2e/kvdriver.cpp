// Drives the windows of a running program the way a person would, through
// real window messages: reads one command per line on standard input and
// answers one line on standard output. Fields are separated by tabs; text
// is UTF-8, and line breaks inside answers are written as \n (\\ for \).
// Its first line, "ready", says that its own code runs.
//
//   wait <title> <ms>              ok <hwnd> | timeout
//   gone <title> <ms>              ok | timeout
//   foreground <title>             ok
//   click <title> <text>           ok        (BM_CLICK, or a mouse click on a painted button)
//   check <title> <text> <0|1>     ok        (clicks until the box has the state)
//   checked <title> <text>         ok 0|1
//   enabled <title> <text>         ok 0|1
//   settext <title> <class> <n> <text>   ok
//   gettext <title> <class> <n>    ok <text>
//   keys <title> <key> ...         ok        (brings the window to the front and
//                                            types: "alt+s", "t", "enter", "esc", "tab")
//   menu <0|1> <ms>                ok | timeout  (waits until a menu is open, or none is)
//   close <title>                  ok
//   rect <title>                   ok <left> <top> <right> <bottom>
//   list <title>                   ok <class|text|id|style;...>
//   windows                        ok <class|text|visible|enabled|pid;...>  (every top-level window)
//   spawn <exe> <folder> <NAME=VALUE>...  ok <pid>  (starts the program in that
//                                            folder with those variables added)
//   exitcode <ms>                  ok <code> | timeout   (of the spawned or attached program)
//   attach <title>                 ok <pid>  (exitcode then waits for the window's program)
//   quit
#include <windows.h>

#include <cctype>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tests/common/wine_start.h"

namespace {

std::wstring Widen(const std::string& s) {
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::string Narrow(const std::wstring& w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\\') out += "\\\\";
        else if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\t') out += "\\t";
        else out += c;
    }
    return out;
}

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

std::wstring WindowText(HWND window) {
    wchar_t buffer[64];
    LRESULT length = SendMessageW(window, WM_GETTEXTLENGTH, 0, 0);
    if (length < 64) {
        SendMessageW(window, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT got = SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(length + 1), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(got));
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return name;
}

struct Search {
    std::wstring title;
    HWND found = nullptr;
};

// Top-level, visible, and owned by any process: the newest one with the title.
HWND FindTop(const std::wstring& title) {
    Search search{title};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (!IsWindowVisible(window)) return TRUE;
            if (WindowText(window) != s->title) return TRUE;
            s->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> all;
    EnumChildWindows(
        parent,
        [](HWND window, LPARAM data) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(data)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&all));
    return all;
}

std::wstring StripAmpersand(const std::wstring& text) {
    std::wstring plain;
    for (wchar_t c : text)
        if (c != L'&') plain += c;
    return plain;
}

// A button-like child whose text equals text, with or without its '&'.
HWND FindChildByText(HWND parent, const std::wstring& text) {
    for (HWND child : Descendants(parent)) {
        std::wstring own = WindowText(child);
        if (own == text || StripAmpersand(own) == text) return child;
    }
    return nullptr;
}

HWND FindChildByClass(HWND parent, const std::wstring& className, int index) {
    int seen = 0;
    for (HWND child : Descendants(parent))
        if (_wcsicmp(ClassOf(child).c_str(), className.c_str()) == 0 && seen++ == index) return child;
    return nullptr;
}

// A menu that is open (a menu-bar menu or any other popup menu) is a
// visible top-level window of the system's menu class.
bool MenuOpen() {
    bool open = false;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            if (!IsWindowVisible(window) || ClassOf(window) != L"#32768") return TRUE;
            *reinterpret_cast<bool*>(data) = true;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&open));
    return open;
}

bool WaitForMenu(bool open, int ms) {
    DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    while (MenuOpen() != open) {
        if (static_cast<LONG>(GetTickCount() - end) >= 0) return false;
        Sleep(50);
    }
    return true;
}

bool WaitFor(const std::wstring& title, int ms, bool present, HWND& window) {
    DWORD end = GetTickCount() + static_cast<DWORD>(ms);
    for (;;) {
        window = FindTop(title);
        if ((window != nullptr) == present) return true;
        if (static_cast<LONG>(GetTickCount() - end) >= 0) return false;
        Sleep(50);
    }
}

void Press(WORD key, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof input);
    Sleep(30);
}

WORD KeyCode(const std::string& name) {
    if (name == "enter") return VK_RETURN;
    if (name == "esc") return VK_ESCAPE;
    if (name == "tab") return VK_TAB;
    if (name == "space") return VK_SPACE;
    if (name.size() == 1) return static_cast<WORD>(std::toupper(static_cast<unsigned char>(name[0])));
    return 0;
}

// Types keys into the window the way a keyboard would; "alt+x" holds Alt.
bool TypeKeys(HWND window, const std::vector<std::string>& keys) {
    SetForegroundWindow(window);
    Sleep(100);
    for (const std::string& key : keys) {
        bool alt = key.rfind("alt+", 0) == 0;
        WORD code = KeyCode(alt ? key.substr(4) : key);
        if (!code) return false;
        if (alt) Press(VK_MENU, false);
        Press(code, false);
        Press(code, true);
        if (alt) Press(VK_MENU, true);
        Sleep(150);
    }
    return true;
}

PROCESS_INFORMATION spawned{};

// Starts a program with extra environment variables: Wine sets some of them
// (LOCALAPPDATA) from the prefix, whatever the Unix environment says.
std::string Spawn(const std::vector<std::string>& f) {
    if (f.size() < 3) return "error arguments";
    for (size_t i = 3; i < f.size(); ++i) {
        std::wstring pair = Widen(f[i]);
        size_t eq = pair.find(L'=');
        if (eq == std::wstring::npos) return "error variable";
        SetEnvironmentVariableW(pair.substr(0, eq).c_str(), pair.substr(eq + 1).c_str());
    }
    std::wstring exe = Widen(f[1]);
    std::wstring folder = Widen(f[2]);
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (spawned.hProcess) CloseHandle(spawned.hProcess);
    spawned = {};
    bool again = false;
    if (!StartOnceMoreIfWineLostIt(
            [&] {
                return CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      folder.c_str(), &startup, &spawned);
            },
            again))
        return "error CreateProcess " + std::to_string(GetLastError());
    CloseHandle(spawned.hThread);
    return "ok " + std::to_string(spawned.dwProcessId) +
           (again ? " (Wine lost the program before it ran, error 1359; started it once more)" : "");
}

std::string ExitCode(int ms) {
    if (!spawned.hProcess) return "error nothing spawned";
    if (WaitForSingleObject(spawned.hProcess, static_cast<DWORD>(ms)) != WAIT_OBJECT_0) return "timeout";
    DWORD code = 0;
    GetExitCodeProcess(spawned.hProcess, &code);
    return "ok " + std::to_string(static_cast<int>(code));
}

// What is on the screen, for a failure report.
std::string TopWindows() {
    std::string out;
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            DWORD pid = 0;
            GetWindowThreadProcessId(window, &pid);
            *reinterpret_cast<std::string*>(data) += Escape(Narrow(ClassOf(window))) + "|" +
                                                     Escape(Narrow(WindowText(window))) + "|" +
                                                     (IsWindowVisible(window) ? "1" : "0") + "|" +
                                                     (IsWindowEnabled(window) ? "1" : "0") + "|" + std::to_string(pid) + ";";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

std::string Run(const std::vector<std::string>& f) {
    const std::string& command = f[0];
    auto arg = [&f](size_t i) { return i < f.size() ? Widen(f[i]) : std::wstring(); };
    auto number = [&f](size_t i) { return i < f.size() ? std::atoi(f[i].c_str()) : 0; };
    if (command == "spawn") return Spawn(f);
    if (command == "exitcode") return ExitCode(number(1));
    if (command == "menu") return WaitForMenu(number(1) != 0, number(2)) ? "ok" : "timeout";
    if (command == "windows") return "ok " + TopWindows();
    HWND window = nullptr;
    if (command == "wait" || command == "gone") {
        if (!WaitFor(arg(1), number(2), command == "wait", window)) return "timeout";
        return command == "wait" ? "ok " + std::to_string(reinterpret_cast<uintptr_t>(window)) : "ok";
    }
    window = FindTop(arg(1));
    if (!window) return "error no window";
    if (command == "attach") {
        // Later "exitcode" waits for the program that owns this window (one
        // started by another program, such as an elevated restart).
        DWORD id = 0;
        GetWindowThreadProcessId(window, &id);
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
        if (!process) return "error OpenProcess " + std::to_string(GetLastError());
        if (spawned.hProcess) CloseHandle(spawned.hProcess);
        spawned = {};
        spawned.hProcess = process;
        return "ok " + std::to_string(id);
    }
    if (command == "foreground") {
        SetForegroundWindow(window);
        return "ok";
    }
    if (command == "close") {
        PostMessageW(window, WM_CLOSE, 0, 0);
        return "ok";
    }
    if (command == "rect") {
        RECT r{};
        GetWindowRect(window, &r);
        return "ok " + std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
               std::to_string(r.bottom);
    }
    if (command == "list") {
        std::string out = "ok ";
        for (HWND child : Descendants(window)) {
            RECT r{};
            GetWindowRect(child, &r);
            out += Escape(Narrow(ClassOf(child))) + "|" + Escape(Narrow(WindowText(child))) + "|" +
                   std::to_string(GetDlgCtrlID(child)) + "|" + std::to_string(GetWindowLongW(child, GWL_STYLE)) + "|" +
                   std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) + "," +
                   std::to_string(r.bottom - r.top) + ";";
        }
        return out;
    }
    if (command == "keys") return TypeKeys(window, std::vector<std::string>(f.begin() + 2, f.end())) ? "ok" : "error key";
    if (command == "gettext" || command == "settext") {
        HWND control = FindChildByClass(window, arg(2), number(3));
        if (!control) return "error no control";
        if (command == "gettext") return "ok " + Escape(Narrow(WindowText(control)));
        std::wstring text = arg(4);
        SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        return "ok";
    }
    HWND control = FindChildByText(window, arg(2));
    if (!control) return "error no control";
    if (command == "click") {
        if (_wcsicmp(ClassOf(control).c_str(), L"Button") == 0) {
            PostMessageW(control, BM_CLICK, 0, 0);
            return "ok";
        }
        // A painted button (tool bar): a mouse click in its middle.
        RECT r{};
        GetClientRect(control, &r);
        LPARAM middle = MAKELPARAM((r.right - r.left) / 2, (r.bottom - r.top) / 2);
        PostMessageW(control, WM_MOUSEMOVE, 0, middle);
        PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, middle);
        PostMessageW(control, WM_LBUTTONUP, 0, middle);
        return "ok";
    }
    if (command == "enabled") return std::string("ok ") + (IsWindowEnabled(control) ? "1" : "0");
    if (command == "checked")
        return std::string("ok ") + (SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? "1" : "0");
    if (command == "check") {
        bool want = number(3) != 0;
        for (int i = 0; i < 3 && (SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED) != want; ++i)
            SendMessageW(control, BM_CLICK, 0, 0);
        return (SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED) == want ? "ok" : "error state";
    }
    return "error unknown command";
}

}  // namespace

int main() {
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        std::vector<std::string> fields = SplitTabs(line);
        if (fields[0] == "quit") break;
        std::string answer = Run(fields);
        std::fwrite(answer.data(), 1, answer.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    return 0;
}

#include "tests/server/testutil.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "framework/classes.h"
#include "framework/forms.h"
#include "framework/stdctrls.h"
#include "framework/testseam.h"
#include "framework/ioutils.h"
#include "support/xorfile.h"
#include "tests/common/wine_start.h"

namespace {

const wchar_t kChildVariable[] = L"KELVARA_TEST_CHILD";

String ThisProgram() {
    wchar_t path[MAX_PATH * 2] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH * 2);
    return path;
}

}  // namespace

ScopedEnvironment::ScopedEnvironment(const String& name, const String& value) : name_(name) {
    wchar_t buffer[32768];
    DWORD length = GetEnvironmentVariableW(name.c_str(), buffer, 32768);
    had_ = length > 0 || GetLastError() != ERROR_ENVVAR_NOT_FOUND;
    old_.assign(buffer, length);
    SetEnvironmentVariableW(name.c_str(), value.c_str());
}

ScopedEnvironment::~ScopedEnvironment() { SetEnvironmentVariableW(name_.c_str(), had_ ? old_.c_str() : nullptr); }

void WriteTextFile(const String& path, const std::string& bytes) { TFile::WriteAllBytes(path, bytes.data(), bytes.size()); }

std::string ReadBinaryFile(const String& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) return {};
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

void WriteInstallInfo(const String& path, const std::vector<String>& lines) {
    TStringList list;
    for (const String& line : lines) list.Add(line);
    SaveStringsXored(list, path, TXorKey{});
}

std::vector<String> InstallInfoLines(const String& folder, bool allUsers) {
    return {L"SOFTWARENAME=Kelvara", L"SOFTWAREVERSION=1.0", allUsers ? L"INSTALLFORALLUSERS=True" : L"INSTALLFORALLUSERS=False",
            L"INSTALLDIRECTORY=" + folder,
            allUsers ? L"REGKEYHOME=allusers;Software\\Kelvara" : L"REGKEYHOME=meonly;Software\\Kelvara"};
}

bool InChildProcess() { return GetEnvironmentVariableW(kChildVariable, nullptr, 0) > 0; }

std::string Narrow(const String& text) {
    if (text.empty()) return {};
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    return bytes;
}

void ReportToParent(const std::string& line) {
    std::fprintf(stdout, "%s\n", line.c_str());
    std::fflush(stdout);
}

ChildResult RunCurrentTestInChild(const String& folder, const String& localAppData, const String& argumentsBefore,
                                  const String& argumentsAfter) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string(info->test_suite_name()) + "." + info->name();
    String copy = folder + L"\\" + TPath::GetFileName(ThisProgram());
    if (!CopyFileW(ThisProgram().c_str(), copy.c_str(), FALSE)) throw Exception(L"Cannot copy the test program");

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    CreatePipe(&readEnd, &writeEnd, &inherit, 0);
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    String commandLine = L"\"" + copy + L"\" " + (argumentsBefore.empty() ? L"" : argumentsBefore + L" ") +
                         L"--gtest_filter=" + String(filter.begin(), filter.end()) +
                         (argumentsAfter.empty() ? L"" : L" " + argumentsAfter);
    PROCESS_INFORMATION process{};
    BOOL started;
    {
        ScopedEnvironment child(kChildVariable, L"1");
        ScopedEnvironment appData(L"LOCALAPPDATA", localAppData);
        bool again = false;
        started = StartOnceMoreIfWineLostIt(
            [&] {
                return CreateProcessW(copy.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      folder.c_str(), &startup, &process);
            },
            again);
        if (again) std::fprintf(stderr, "Wine lost the test program copy before it ran (error 1359); started it once more\n");
    }
    const DWORD startError = started ? 0 : GetLastError();
    CloseHandle(writeEnd);
    ChildResult result;
    if (!started) {
        CloseHandle(readEnd);
        throw Exception(L"Cannot start the test program copy (error " + std::to_wstring(startError) + L")");
    }
    // Read while waiting: a program the child started may hold the pipe open.
    auto drain = [&] {
        char buffer[4096];
        DWORD available = 0;
        while (PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            DWORD read = 0;
            if (!ReadFile(readEnd, buffer, sizeof buffer, &read, nullptr) || read == 0) break;
            result.output.append(buffer, read);
        }
    };
    DWORD startTick = GetTickCount();
    while (WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
        drain();
        if (GetTickCount() - startTick > 120000) {
            TerminateProcess(process.hProcess, 99);
            result.output += "\n[the child did not end within two minutes]\n";
        }
    }
    drain();
    CloseHandle(readEnd);
    std::erase(result.output, '\r');  // the child's text-mode output
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    result.exitCode = static_cast<int>(code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return result;
}

String LabelText(TForm& form) {
    String text;
    for (int i = 0; i < form.ComponentCount(); ++i) {
        if (auto* label = dynamic_cast<TLabel*>(form.Components(i))) {
            if (!text.empty()) text += L"|";
            text += label->Text();
        }
    }
    return text;
}

void ClickButton(TForm& form, const String& name) {
    auto* button = dynamic_cast<TCustomButton*>(testseam::FindControl(form, name));
    if (!button) {
        ADD_FAILURE() << "no button " << Narrow(name) << " in " << Narrow(form.Caption());
        form.Close();
        return;
    }
    button->Click();
}

void ClickButtonWithText(TForm& form, const String& text) {
    for (int i = 0; i < form.ComponentCount(); ++i) {
        auto* button = dynamic_cast<TCustomButton*>(form.Components(i));
        if (button && button->Text() == text) {
            button->Click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << Narrow(text) << " in " << Narrow(form.Caption());
    form.Close();
}

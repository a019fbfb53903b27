// The settings window: loading, saving all seven keys, handing the home
// directory and the Allow flags to the running server, and the Run value
// through reg.exe.
#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <vector>

#include "framework/forms.h"
#include "framework/ioutils.h"
#include "framework/registry.h"
#include "framework/testseam.h"
#include "server/appsettings.h"
#include "server/program.h"
#include "sftpkit/ipfsftpserver.h"
#include "tests/server/serverfolder.h"

namespace {

// The Run key path, which the registry tests read and clean in both hives.
const wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// One recorded ShellExecute call. hasParameters tells a null parameters pointer apart from an
// empty string.
struct ShellCall {
    String verb, file, parameters;
    bool hasParameters = false;
    int show = -1;
};

class SettingsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // LOCALAPPDATA points at the temp folder before TAppSettings is made, so the ini lands
        // under folder_\Kelvara, where IniText reads it.
        appData_ = std::make_unique<ScopedEnvironment>(L"LOCALAPPDATA", folder_.Path());
        AppSettings = new TAppSettings(L"Kelvara", L"1.0", L"kelvara.dat", L"kelvara.ini", L"kelvara.chm");
        // The seam records each call, keeping null strings as empty, and returns shellResult_ as
        // the instance value. The default 42 is above 32, which ShellExecute reports as success.
        testseam::SetShellExecute([this](HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR, INT show) {
            calls_.push_back({verb ? verb : L"", file ? file : L"", parameters ? parameters : L"", parameters != nullptr,
                              show});
            return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(shellResult_));
        });
    }
    void TearDown() override {
        // Clearing the seam and any unused form handlers keeps one test's answers from reaching
        // the next. The global settings are freed and set to null.
        testseam::SetShellExecute(nullptr);
        testseam::ClearFormHandlers();
        delete AppSettings;
        AppSettings = nullptr;
    }
    // Shows the window modally, answered by handler.
    void ShowSettings(testseam::FormHandler handler, bool withServer = true) {
        // The handler must be queued before ShowModal hands the window to it, and none may be left
        // over afterwards. Without a server, the window is made with only its owner.
        testseam::PushFormHandler(std::move(handler));
        std::unique_ptr<TForm3> form = withServer ? std::make_unique<TForm3>(nullptr, &server_)
                                                  : std::make_unique<TForm3>(nullptr);
        form->ShowModal();
        EXPECT_EQ(testseam::PendingFormHandlers(), 0);
    }
    String IniText() {
        std::string bytes = ReadBinaryFile(folder_ / L"Kelvara\\kelvara.ini");
        // The ini is read as UTF-16: the first two bytes are dropped and the rest is taken two
        // bytes per character, so 10 bytes give 4 characters. A file under two bytes gives an
        // empty string.
        if (bytes.size() < 2) return {};
        return String(reinterpret_cast<const wchar_t*>(bytes.data() + 2), (bytes.size() - 2) / 2);
    }

    TempFolder folder_;
    std::unique_ptr<ScopedEnvironment> appData_;
    // This server is never started; it is only there to receive the root directory on save.
    TipfSFTPServer server_{nullptr};
    std::vector<ShellCall> calls_;
    int shellResult_ = 42;
};

TForm3& AsSettings(TForm& form) { return dynamic_cast<TForm3&>(form); }

TEST_F(SettingsWindow, LoadsTheSettingsAndSavesAllSevenKeysAndTheServerRoot) {
    // The values set before the window opens are what its controls must show. The server's root is
    // set apart so the save can be seen to change it.
    AppSettings->SetHomeDirectory(L"C:\\old");
    AppSettings->SetAllowDelete(true);
    AppSettings->SetAllowDownload(true);
    server_.SetRootDirectory(L"C:\\old");
    // A home path with non-ASCII characters checks that the path survives the UTF-16 ini.
    const String home = folder_ / L"\u65E5\u672C";
    ShowSettings([&home](TForm& form) {
        TForm3& settings = AsSettings(form);
        EXPECT_EQ(settings.Caption(), L"Settings");
        EXPECT_EQ(settings.ClientWidth(), 417);
        EXPECT_EQ(settings.ClientHeight(), 256);
        EXPECT_FALSE(settings.chkAutomatically->IsChecked());
        EXPECT_EQ(settings.edHomeDirectory->Text(), L"C:\\old");
        EXPECT_FALSE(settings.chkAllowCreateDir->IsChecked());
        EXPECT_TRUE(settings.chkAllowDelete->IsChecked());
        EXPECT_FALSE(settings.chkAllowRename->IsChecked());
        EXPECT_TRUE(settings.chkAllowDownload->IsChecked());
        EXPECT_FALSE(settings.chkAllowUpload->IsChecked());
        EXPECT_EQ(settings.chkAllowUpload->Text(), L"Allow upload");
        EXPECT_EQ(settings.gbGeneral->Text(), L"General");
        EXPECT_EQ(settings.S->Text(), L"Directory Access");
        settings.edHomeDirectory->SetText(home);
        settings.chkAllowCreateDir->Click();
        settings.chkAllowDelete->Click();
        settings.chkAllowUpload->Click();
        settings.btnSave->Click();
    });
    EXPECT_EQ(calls_.size(), 0u) << "no reg.exe when auto-start did not change";
    EXPECT_EQ(server_.RootDirectory(), home);
    EXPECT_EQ(AppSettings->GetHomeDirectory(), home);
    EXPECT_TRUE(AppSettings->GetAllowCreateDirectory());
    EXPECT_FALSE(AppSettings->GetAllowDelete());
    EXPECT_FALSE(AppSettings->GetAllowRename());
    EXPECT_TRUE(AppSettings->GetAllowDownload());
    EXPECT_TRUE(AppSettings->GetAllowUpload());
    // The ini holds all seven keys in this order, with booleans as 0 or 1 and auto-start still 0.
    EXPECT_EQ(IniText(), L"[config]\r\nAutomatically activate server at startup=0\r\nHome directory=" + home +
                             L"\r\nAllow create directory=1\r\nAllow delete=0\r\nAllow rename=0\r\n"
                             L"Allow download=1\r\nAllow upload=1\r\n");
}

// The width a check box needs for its box and its whole caption in its font.
int NeededWidth(TxvCheckBox& box) {
    HWND window = box.WindowHandle();
    HDC dc = GetDC(window);
    // The control's own font is selected so the text is measured as drawn, and the old object is
    // put back before the DC is released.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
    SIZE text{};
    GetTextExtentPoint32W(dc, box.Text().c_str(), static_cast<int>(box.Text().size()), &text);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    // For example, a 13-pixel check mark and a 70-pixel caption need 89 pixels.
    return GetSystemMetrics(SM_CXMENUCHECK) + 6 + text.cx;  // box, gap, caption
}

TEST_F(SettingsWindow, CheckBoxesStayInsideTheirFrameWithTheirWholeCaptions) {
    ShowSettings([](TForm& form) {
        TForm3& settings = AsSettings(form);
        constexpr int kFrame = 4;  // the frame line and its shadow
        struct Frame {
            TxvGroupBox* group;
            std::vector<TxvCheckBox*> boxes;
        };
        for (const Frame& frame :
             {Frame{settings.gbGeneral, {settings.chkAutomatically}},
              Frame{settings.S, {settings.chkAllowCreateDir, settings.chkAllowDelete, settings.chkAllowRename,
                                 settings.chkAllowDownload, settings.chkAllowUpload}}}) {
            std::vector<RECT> taken;
            for (TxvCheckBox* box : frame.boxes) {
                SCOPED_TRACE(Narrow(box->Text()));
                // Positions are relative to the group box. The rectangle is checked against the
                // frame's own width and height less the frame allowance, and against every box
                // placed before it in the same frame.
                RECT r{static_cast<LONG>(box->Position()->X()), static_cast<LONG>(box->Position()->Y()), 0, 0};
                r.right = r.left + box->Width();
                r.bottom = r.top + box->Height();
                EXPECT_GE(r.left, kFrame);
                EXPECT_LE(r.right, frame.group->Width() - kFrame);
                EXPECT_LE(r.bottom, frame.group->Height() - kFrame);
                EXPECT_GE(box->Width(), NeededWidth(*box));
                for (const RECT& other : taken) {
                    RECT overlap;
                    EXPECT_FALSE(IntersectRect(&overlap, &r, &other)) << "overlaps another box";
                }
                taken.push_back(r);
            }
        }
        // Create directory and rename share a row, and download and upload share a lower one.
        EXPECT_EQ(settings.chkAllowCreateDir->Position()->Y(), settings.chkAllowRename->Position()->Y());
        EXPECT_EQ(settings.chkAllowDownload->Position()->Y(), settings.chkAllowUpload->Position()->Y());
        EXPECT_GT(settings.chkAllowDownload->Position()->Y(), settings.chkAllowCreateDir->Position()->Y());
        settings.btnCancel->Click();
    });
}

TEST_F(SettingsWindow, CancelAndTheCloseBoxDiscardEveryChange) {
    // Both ways out are tried on the same settings, each time changing auto-start, home and
    // upload.
    for (bool closeBox : {false, true}) {
        ShowSettings([closeBox](TForm& form) {
            TForm3& settings = AsSettings(form);
            settings.chkAutomatically->Click();
            settings.edHomeDirectory->SetText(L"C:\\elsewhere");
            settings.chkAllowUpload->Click();
            if (closeBox) testseam::PressCloseBox(form);
            else settings.btnCancel->Click();
        });
    }
    EXPECT_EQ(calls_.size(), 0u);
    // c:\downloads is what the settings report when no ini exists, and a discarded window must
    // write no ini.
    EXPECT_EQ(AppSettings->GetHomeDirectory(), L"c:\\downloads");
    EXPECT_FALSE(AppSettings->GetAllowUpload());
    EXPECT_FALSE(AppSettings->GetAutoStart());
    EXPECT_FALSE(FileExists(folder_ / L"Kelvara\\kelvara.ini"));
}

TEST_F(SettingsWindow, FolderPickerFillsTheEditOnlyWhenAFolderIsChosen) {
    // A folder the real dialog can show under Wine (it cannot open the user's Temp).
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    const String chosen = windows;
    ShowSettings([&chosen](TForm& form) {
        TForm3& settings = AsSettings(form);
        // The first picker answer is a cancel, which must leave the edit at its loaded value. The
        // second chooses the Windows folder and must fill the edit. Cancelling the window
        // afterwards keeps the saved home unchanged.
        testseam::PushFolderPickerHandler([](const testseam::FolderPickerRequest& request) {
            EXPECT_EQ(request.caption, L"Select directory for server");
            return testseam::FolderPickerAnswer{false, L""};
        });
        settings.pBtnSelectDirectory->Click();
        EXPECT_EQ(settings.edHomeDirectory->Text(), L"c:\\downloads");
        testseam::PushFolderPickerHandler([&chosen](const testseam::FolderPickerRequest&) {
            return testseam::FolderPickerAnswer{true, chosen};
        });
        settings.pBtnSelectDirectory->Click();
        EXPECT_EQ(settings.edHomeDirectory->Text(), chosen);
        settings.btnCancel->Click();
    });
    EXPECT_EQ(AppSettings->GetHomeDirectory(), L"c:\\downloads");
}

struct RunValueCase {
    const char* name;
    HKEY root;
    bool before;  // auto-start before the change
    const wchar_t* verb;  // "runas" asks for an administrator
    String expectedParameters;  // with {path} for the program's path
};

// The expected file is the system folder's reg.exe by full path, not a bare name.
String SystemRegExe() {
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    return String(system) + L"\\reg.exe";
}

void PrintTo(const RunValueCase& c, std::ostream* os) { *os << c.name; }

class SettingsRunValue : public SettingsWindow, public ::testing::WithParamInterface<RunValueCase> {};

// The system's reg.exe by full path, elevated only for the machine's key: for
// the user's own key an administrator's answer would write the
// administrator's key.
TEST_P(SettingsRunValue, StartsTheSystemRegExeElevatedOnlyForTheMachinesKey) {
    // The hive and the starting auto-start state come from the case. One click flips the box, so
    // each save must start reg.exe exactly once.
    AppSettings->SetRegistryRoot(GetParam().root);
    AppSettings->SetAutoStart(GetParam().before);
    ShowSettings([](TForm& form) {
        AsSettings(form).chkAutomatically->Click();
        AsSettings(form).btnSave->Click();
    });
    ASSERT_EQ(calls_.size(), 1u);
    String expected = GetParam().expectedParameters;
    size_t at = expected.find(L"{path}");
    // 6 is the length of {path}, which is replaced once by the program's path.
    if (at != String::npos) expected.replace(at, 6, ProgramPath());
    EXPECT_EQ(calls_[0].verb, GetParam().verb);
    EXPECT_EQ(calls_[0].file, SystemRegExe());
    EXPECT_EQ(calls_[0].parameters, expected);
    // reg.exe runs hidden, and the ini records the flipped state: 1 when auto-start was off
    // before.
    EXPECT_EQ(calls_[0].show, SW_HIDE);
    EXPECT_EQ(AppSettings->GetAutoStart(), !GetParam().before);
    EXPECT_NE(IniText().find(String(L"Automatically activate server at startup=") + (GetParam().before ? L"0" : L"1")),
              String::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Hives, SettingsRunValue,
    ::testing::Values(
        RunValueCase{"CurrentUserOn", HKEY_CURRENT_USER, false, L"open",
                     L"add \"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\" /v kelvara /t REG_SZ /d "
                     L"\"{path}\" /f"},
        RunValueCase{"AllUsersOn", HKEY_LOCAL_MACHINE, false, L"runas",
                     L"add \"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\" /v kelvara /t REG_SZ /d "
                     L"\"{path}\" /f"},
        RunValueCase{"CurrentUserOff", HKEY_CURRENT_USER, true, L"open",
                     L"delete \"HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\" /v kelvara /f"},
        RunValueCase{"AllUsersOff", HKEY_LOCAL_MACHINE, true, L"runas",
                     L"delete \"HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Run\" /v kelvara /f"}),
    [](const ::testing::TestParamInfo<RunValueCase>& info) { return std::string(info.param.name); });

TEST_F(SettingsWindow, DeclinedElevationShowsTheBoxKeepsAutoStartAndSavesTheRest) {
    AppSettings->SetRegistryRoot(HKEY_LOCAL_MACHINE);
    // SE_ERR_ACCESSDENIED is what ShellExecute returns when elevation is refused, and the window
    // must report it with its own box.
    shellResult_ = SE_ERR_ACCESSDENIED;
    String box;
    ShowSettings([&box](TForm& form) {
        AsSettings(form).chkAutomatically->Click();
        AsSettings(form).chkAllowRename->Click();
        // This handler is pushed from inside the settings handler, so it answers the box that Save
        // opens while the settings window is still modal.
        testseam::PushFormHandler([&box](TForm& message) {
            box = message.Caption() + L"|" + LabelText(message);
            ClickButton(message, L"pBtnOk");
        });
        AsSettings(form).btnSave->Click();
    });
    EXPECT_EQ(box, L"Kelvara Shellexecute|Error writing to the registry");
    // The refused reg.exe keeps auto-start off in memory and in the ini, while the rename change
    // is still saved.
    EXPECT_FALSE(AppSettings->GetAutoStart());
    EXPECT_TRUE(AppSettings->GetAllowRename());
    EXPECT_NE(IniText().find(L"Allow rename=1"), String::npos);
    EXPECT_NE(IniText().find(L"Automatically activate server at startup=0"), String::npos);
}

TEST_F(SettingsWindow, WindowMadeWithOnlyAnOwnerSavesWithoutAServer) {
    // false makes the window without a server, so Save must update the settings and the ini
    // without one.
    ShowSettings(
        [](TForm& form) {
            AsSettings(form).edHomeDirectory->SetText(L"C:\\srv");
            AsSettings(form).btnSave->Click();
        },
        false);
    EXPECT_EQ(AppSettings->GetHomeDirectory(), L"C:\\srv");
    EXPECT_NE(IniText().find(L"Home directory=C:\\srv"), String::npos);
}

// The real reg.exe, started through the shell as for a person (elevated for
// the machine's key).
class SettingsRegistry : public SettingsWindow {
protected:
    void SetUp() override {
        SettingsWindow::SetUp();
        // Null restores the real ShellExecute, so reg.exe actually runs, elevated for HKLM.
        testseam::SetShellExecute(nullptr);
    }
    static bool HasRunValue(HKEY root, String& data) {
        // The key is opened for reading only, since the check writes nothing.
        TRegistry registry(KEY_READ);
        registry.SetRootKey(root);
        if (!registry.OpenKeyReadOnly(kRunKey) || !registry.ValueExists(L"kelvara")) return false;
        try {
            data = registry.ReadString(L"kelvara");
        } catch (const Exception&) {
            return false;  // removed (by the save's reg.exe) between the check and the read
        }
        return true;
    }
    static bool WaitForRunValue(HKEY root, bool present, String& data) {
        // reg.exe runs apart from the test, so the value is polled up to 200 times at 50 ms, about
        // ten seconds, until its presence matches.
        for (int i = 0; i < 200; ++i) {
            if (HasRunValue(root, data) == present) return true;
            Sleep(50);
        }
        return false;
    }
    static void RemoveRunValue(HKEY root) {
        TRegistry registry;
        registry.SetRootKey(root);
        // Passing false means a missing Run key is not created, and nothing is deleted in that
        // case.
        if (registry.OpenKey(kRunKey, false)) registry.DeleteValue(L"kelvara");
    }
};

TEST_F(SettingsRegistry, TicksAndClearsTheRunValueOfTheRightHive) {
    struct Hive {
        HKEY root;
        HKEY other;
    };
    // For each hive in turn, both Run values are cleared and the root is set. A save then turns
    // auto-start on and a second save turns it off, and the other hive must never gain the value.
    for (const Hive& hive : {Hive{HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}, Hive{HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}}) {
        SCOPED_TRACE(hive.root == HKEY_CURRENT_USER ? "HKCU" : "HKLM");
        RemoveRunValue(HKEY_CURRENT_USER);
        RemoveRunValue(HKEY_LOCAL_MACHINE);
        AppSettings->SetRegistryRoot(hive.root);
        for (bool on : {true, false}) {
            ShowSettings([](TForm& form) {
                AsSettings(form).chkAutomatically->Click();
                AsSettings(form).btnSave->Click();
            });
            EXPECT_EQ(AppSettings->GetAutoStart(), on);
            String data;
            EXPECT_TRUE(WaitForRunValue(hive.root, on, data));
            if (on) {
                // When on, the value's data is the bare program path, although the parameters
                // passed to reg.exe quote it.
                EXPECT_EQ(data, ProgramPath());
            }
            EXPECT_FALSE(HasRunValue(hive.other, data));
        }
    }
    // Both hives are cleared again so no Run value outlives the test.
    RemoveRunValue(HKEY_CURRENT_USER);
    RemoveRunValue(HKEY_LOCAL_MACHINE);
}

}  // namespace

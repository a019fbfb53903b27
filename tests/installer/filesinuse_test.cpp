// Before the install run: which files of the installation folder it would
// replace are held open by another program, found without changing them,
// and the summary page's Install that stops at one.
#include <gtest/gtest.h>

#include <windows.h>

#include "framework/forms.h"
#include "framework/ioutils.h"
#include "framework/testseam.h"
#include "installer/Unit5.h"
#include "installer/Unit6.h"
#include "installer/filesinuse.h"
#include "tests/installer/installworld.h"

namespace {

class Held {
public:
    explicit Held(const String& path)
        : h_(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr)) {}
    ~Held() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    bool Valid() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};

FILETIME LastWrite(const String& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

TEST(FilesInUse, TheRunReplacesTheCarriedFilesAndBothRecords) {
    InstallWorld world;
    EXPECT_EQ(ReplacedFileNames(world.Settings()),
              (std::vector<String>{L"kelvara.exe", L"kelvara.chm", L"uninstall.exe", L"uninstall.dat", L"kelvara.dat"}));
}

TEST(FilesInUse, NamesTheFirstFileAnotherProgramHoldsOpen) {
    InstallWorld world;
    const String f = world.InstallFolder();
    TDirectory::CreateDirectory(f);
    TDirectory::CreateDirectory(f + L"\\uninstall.dat");  // not a file: the run reports it itself
    const std::vector<String> names = {L"kelvara.exe", L"kelvara.chm", L"uninstall.dat", L"kelvara.dat"};
    EXPECT_EQ(FirstFileInUse(world.Root() / L"missing", names), L"");
    EXPECT_EQ(FirstFileInUse(f, names), L"") << "no file there yet";

    WriteTextFile(f + L"\\kelvara.exe", "program");
    WriteTextFile(f + L"\\kelvara.dat", "records");
    const FILETIME stamp = LastWrite(f + L"\\kelvara.exe");
    Sleep(20);
    EXPECT_EQ(FirstFileInUse(f, names), L"") << "files no one holds";
    EXPECT_EQ(ReadBinaryFile(f + L"\\kelvara.exe"), "program");
    const FILETIME after = LastWrite(f + L"\\kelvara.exe");
    EXPECT_EQ(CompareFileTime(&stamp, &after), 0);

    {
        Held record(f + L"\\kelvara.dat");
        ASSERT_TRUE(record.Valid());
        EXPECT_EQ(FirstFileInUse(f, names), f + L"\\kelvara.dat");
        Held program(f + L"\\kelvara.exe");
        EXPECT_EQ(FirstFileInUse(f, names), f + L"\\kelvara.exe");
    }
    EXPECT_EQ(FirstFileInUse(f, names), L"");
    EXPECT_EQ(ReadBinaryFile(f + L"\\kelvara.dat"), "records");
}

// Install on page 6 with the installed program running: a box names it and
// the page stays; no install-run page, nothing written.
TEST(FilesInUse, InstallStopsAtAProgramInUse) {
    InstallWorld world;
    const String f = world.InstallFolder();
    TDirectory::CreateDirectory(f);
    WriteTextFile(f + L"\\kelvara.exe", "program");
    WriteTextFile(f + L"\\uninstall.dat", "records");
    Held running(f + L"\\kelvara.exe");
    ASSERT_TRUE(running.Valid());
    TForm6 page(nullptr);
    int shown = 0;
    bool runPage = false;
    String title, text;
    testseam::SetDefaultFormHandler([&](TForm& form) {
        ++shown;
        if (auto* run = dynamic_cast<TForm7*>(&form)) {
            // Stopped before its run and let go, so that the test can fail.
            runPage = true;
            run->pTimer->SetEnabled(false);
            run->OnClose = nullptr;
            run->Close();
            return;
        }
        title = form.Caption();
        text = LabelText(form);
        ClickButtonWithText(form, L"&Ok");
    });
    page.actionInstall->Execute();
    testseam::ClearFormHandlers();
    EXPECT_FALSE(runPage);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(title, L"Kelvara");
    EXPECT_EQ(text, L"The file " + f + L"\\kelvara.exe is in use. Close Kelvara and its help window, then press "
                    L"Install again.");
    EXPECT_EQ(ReadBinaryFile(f + L"\\uninstall.dat"), "records");
    EXPECT_FALSE(FileExists(f + L"\\kelvara.dat"));
    EXPECT_EQ(world.Settings().GetItems()->GetCount(), 5) << "no shortcut queued";
}

}  // namespace

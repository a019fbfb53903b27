// The installer's components, the folder check of page 4 and the number
// format of its space text: plain logic, in this process.
#include <gtest/gtest.h>

#include "framework/forms.h"
#include "framework/formatfloat.h"
#include "installer/installfolder.h"
#include "support/txvcombobox_class.h"
#include "support/txveditpath_class.h"
#include "support/txvradiobutton_class.h"
#include "tests/server/testutil.h"

namespace {

// Each component must report its style lookup name as soon as it is constructed, before it has a
// parent or a window.
TEST(InstallerComponents, PresetTheirStyleNames) {
    TForm form(nullptr);
    EXPECT_EQ((new TxvComboBox(&form))->StyleLookup(), L"comboeditstyle");
    EXPECT_EQ((new TxvEditPath(&form))->StyleLookup(), L"editstyle");
    EXPECT_EQ((new TxvRadioButton(&form))->StyleLookup(), L"radiobuttonstyle");
}

// SelectFirstItem returns 0 in every case below, even on an empty box, so only ItemIndex tells
// whether an item got selected: -1 before any items exist, 0 once items exist, and -1 again after
// Clear.
TEST(InstallerComponents, SelectFirstItemSelectsItemZeroAndLeavesAnEmptyBoxUnselected) {
    TForm form(nullptr);
    auto* box = new TxvComboBox(&form);
    // Giving the box a parent gives it a window, which the CB_GETCURSEL check below needs.
    box->SetParent(&form);
    EXPECT_EQ(box->SelectFirstItem(), 0);
    EXPECT_EQ(box->ItemIndex(), -1);
    box->Items()->Add(L"English");
    box->Items()->Add(L"Spanish");
    box->SetItemIndex(1);
    EXPECT_EQ(box->SelectFirstItem(), 0);
    EXPECT_EQ(box->ItemIndex(), 0);
    // Asks the native combo box itself, so the window's selection must match ItemIndex and not
    // just the component's own value.
    EXPECT_EQ(SendMessageW(box->WindowHandle(), CB_GETCURSEL, 0, 0), 0);
    box->Clear();
    EXPECT_EQ(box->ItemIndex(), -1);
    EXPECT_EQ(box->SelectFirstItem(), 0);
    EXPECT_EQ(box->ItemIndex(), -1);
}

// Both buttons share the form as parent, so checking one unchecks the other, and OnChange fires
// only when the checked state really flips.
TEST(InstallerComponents, RadioButtonsOfOneParentFormOneGroupAndReportEveryRealChange) {
    TForm form(nullptr);
    auto* accept = new TxvRadioButton(&form);
    auto* decline = new TxvRadioButton(&form);
    accept->SetParent(&form);
    decline->SetParent(&form);
    int acceptChanges = 0, declineChanges = 0;
    accept->OnChange = [&](TObject*) { ++acceptChanges; };
    decline->OnChange = [&](TObject*) { ++declineChanges; };
    accept->SetIsChecked(false);  // no change: no event
    EXPECT_EQ(acceptChanges, 0);
    // Trace of the counters: this line takes decline from false to true (declineChanges 1); the
    // click then checks accept (acceptChanges 1) and unchecks decline (declineChanges 2).
    decline->SetIsChecked(true);
    accept->Click();
    EXPECT_TRUE(accept->IsChecked());
    EXPECT_FALSE(decline->IsChecked());
    EXPECT_EQ(acceptChanges, 1);
    EXPECT_EQ(declineChanges, 2);
    // The window's own check state must follow the component and not lag behind it.
    EXPECT_EQ(SendMessageW(decline->WindowHandle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // A user's click on the window does the same.
    SendMessageW(decline->WindowHandle(), BM_CLICK, 0, 0);
    EXPECT_TRUE(decline->IsChecked());
    EXPECT_FALSE(accept->IsChecked());
}

// "##,##0.00" puts a comma between each group of three integer digits and always shows two
// decimals. 35.3f is passed as a float and must still come out as 35.30. 999.96 under "0.0" rounds
// up and carries into a fourth integer digit, giving 1000.0.
TEST(SpaceText, FormatsWithGroupsAndTwoDecimals) {
    EXPECT_EQ(FormatFloat(L"##,##0.00", 35.3f), L"35.30");
    EXPECT_EQ(FormatFloat(L"##,##0.00", 1234567.891), L"1,234,567.89");
    EXPECT_EQ(FormatFloat(L"##,##0.00", 0), L"0.00");
    EXPECT_EQ(FormatFloat(L"0.0", 999.96), L"1000.0");
}

struct FolderCase {
    String text;
    FolderRefusal expected;
};

// Trailing separators, forward slashes and differences in case are ignored. "." and ".." are
// resolved before the system list is compared, so C:\Temp\.. counts as the root. A UNC path needs
// a folder below the share. Drive-relative and root-relative forms are not absolute. A subfolder
// of a system folder is accepted, but ".." that climbs back into one is refused.
TEST(InstallFolder, OnlyAbsoluteFoldersOfTheirOwnAreAccepted) {
    const std::vector<String> system = {L"C:\\windows", L"C:\\Program Files", L"C:\\ProgramData",
                                        L"C:\\users\\anna", L"C:\\users\\anna\\Desktop", L"C:\\users\\anna\\Documents"};
    const FolderCase cases[] = {
        {L"C:\\Program Files\\Kelvara", FolderRefusal::None},
        {L"C:\\Program Files\\Kelvara\\", FolderRefusal::None},
        {L"d:/apps/kelvara", FolderRefusal::None},
        {L"\\\\server\\share\\Kelvara", FolderRefusal::None},
        {L"Kelvara", FolderRefusal::NotAbsolute},
        {L"..\\Kelvara", FolderRefusal::NotAbsolute},
        {L"\\Kelvara", FolderRefusal::NotAbsolute},
        {L"C:Kelvara", FolderRefusal::NotAbsolute},
        {L"   ", FolderRefusal::NotAbsolute},
        {L"\\\\server", FolderRefusal::NotAbsolute},
        {L"\\\\server\\share", FolderRefusal::NotAbsolute},
        {L"C:\\", FolderRefusal::Root},
        {L"C:\\\\", FolderRefusal::Root},
        {L"C:\\Temp\\..", FolderRefusal::Root},
        {L"\\\\server\\share\\", FolderRefusal::Root},
        {L"C:\\Windows", FolderRefusal::SystemFolder},
        {L"c:\\program files\\", FolderRefusal::SystemFolder},
        {L"C:\\ProgramData", FolderRefusal::SystemFolder},
        {L"C:\\Users\\Anna", FolderRefusal::SystemFolder},
        {L"C:/Users/Anna/Desktop/", FolderRefusal::SystemFolder},
        {L"C:\\Users\\Anna\\Documents\\.", FolderRefusal::SystemFolder},
        {L"C:\\Users\\Anna\\Documents\\Kelvara", FolderRefusal::None},
        {L"C:\\Windows\\Kelvara\\..", FolderRefusal::SystemFolder},
    };
    // Narrow(c.text) names the failing path in the gtest message.
    for (const FolderCase& c : cases)
        EXPECT_EQ(CheckInstallFolder(c.text, system), c.expected) << Narrow(c.text);
}

TEST(InstallFolder, SystemFoldersIncludeTheShellsAndTheEnvironments) {
    // The variable is set only while this scope lasts, so SystemFolders must read the profile and
    // its Desktop from the environment.
    ScopedEnvironment profile(L"USERPROFILE", L"C:\\test-profile");
    const std::vector<String> folders = SystemFolders();
    for (const String& expected : {String(L"C:\\test-profile"), String(L"C:\\test-profile\\Desktop")})
        EXPECT_NE(std::find(folders.begin(), folders.end(), expected), folders.end()) << Narrow(expected);
    // The buffer starts zeroed, so a failed GetWindowsDirectoryW call leaves it as an empty
    // string.
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    EXPECT_EQ(CheckInstallFolder(windows, folders), FolderRefusal::SystemFolder);
}

}  // namespace

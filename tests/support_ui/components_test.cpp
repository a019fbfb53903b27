#include <gtest/gtest.h>

#include "support/txvaction_class.h"
#include "support/txvactionlist_class.h"
#include "support/txvbutton_class.h"
#include "support/txvcheckbox_class.h"
#include "support/txvedit_class.h"
#include "support/txvglyph_class.h"
#include "support/txvgroupbox_class.h"
#include "support/txvimage_class.h"
#include "support/txvimagelist_class.h"
#include "support/txvlabel_class.h"
#include "support/txvlayout_class.h"
#include "support/txvmainmenu_class.h"
#include "support/txvmemo_class.h"
#include "support/txvpanel_class.h"
#include "support/txvspeedbutton_class.h"
#include "support/txvstatusbar_class.h"
#include "support/txvtext_class.h"

namespace {

TEST(Components, StyleNamesPresetByTheConstructors) {
    TComponent owner(nullptr);
    EXPECT_EQ((new TxvButton(&owner))->StyleLookup(), L"buttonstyle");  // the server's build
    EXPECT_EQ((new TxvCheckBox(&owner))->StyleLookup(), L"checkboxstyle");
    EXPECT_EQ((new TxvEdit(&owner))->StyleLookup(), L"editstyle");
    EXPECT_EQ((new TxvGroupBox(&owner))->StyleLookup(), L"groupboxstyle");
    EXPECT_EQ((new TxvMemo(&owner))->StyleLookup(), L"memostyle");
    EXPECT_EQ((new TxvPanel(&owner))->StyleLookup(), L"panelstyle");
    EXPECT_EQ((new TxvSpeedButton(&owner))->StyleLookup(), L"speedbuttonstyle");
    EXPECT_EQ((new TxvLabel(&owner))->StyleLookup(), L"");
    EXPECT_EQ((new TxvStatusBar(&owner))->StyleLookup(), L"");
    // The others are not styled controls; all belong to the owner.
    new TxvAction(&owner);
    new TxvActionList(&owner);
    new TxvGlyph(&owner);
    new TxvImage(&owner);
    new TxvImageList(&owner);
    new TxvLayout(&owner);
    new TxvMainMenu(&owner);
    new TxvText(&owner);
    EXPECT_EQ(owner.ComponentCount(), 17);
}

// Counts the style lookups and applications of a button.
class ProbeButton : public TxvButton {
public:
    using TxvButton::TxvButton;
    TUiObject* FindStyleResource(const String& name) override {
        lookups.push_back(name);
        return glyph;
    }
    void ApplyStyle() override {
        ++applied;
        TxvButton::ApplyStyle();
    }
    std::vector<String> lookups;
    int applied = 0;
    TControl* glyph = nullptr;
};

TEST(TxvButton, NewButtonStoresNoneAndEmptyMargins) {
    TxvButton button(nullptr);
    EXPECT_EQ(button.ImageAlignment(), TAlignLayout::None);
    EXPECT_EQ(TxvButton::ImageAlignmentDefault, TAlignLayout::Left);
    EXPECT_EQ(static_cast<unsigned>(TAlignLayout::Left), 5u);
    EXPECT_EQ(static_cast<unsigned>(TAlignLayout::Center), 23u);
    EXPECT_TRUE(button.ImageMargins()->Equals(TBounds(0, 0, 0, 0)));
}

TEST(TxvButton, SettingTheSameAlignmentDoesNothing) {
    ProbeButton button(nullptr);
    button.SetImageAlignment(TAlignLayout::None);
    EXPECT_TRUE(button.lookups.empty());
    EXPECT_EQ(button.applied, 0);
}

TEST(TxvButton, NewAlignmentReachesTheGlyphResourceAndAppliesTheStyle) {
    ProbeButton button(nullptr);
    button.SetImageAlignment(TAlignLayout::Center);  // no "glyphstyle": stored, style applied
    EXPECT_EQ(button.ImageAlignment(), TAlignLayout::Center);
    EXPECT_EQ(button.lookups, std::vector<String>{L"glyphstyle"});
    EXPECT_EQ(button.applied, 1);

    TxvGlyph glyph(nullptr);
    button.glyph = &glyph;
    button.SetImageAlignment(TAlignLayout::Left);
    EXPECT_EQ(glyph.Align(), TAlignLayout::Left);
    EXPECT_EQ(button.applied, 2);
}

TEST(TxvButton, MarginsAreCopiedAndOnlyTheWholeAssignmentAppliesTheStyle) {
    ProbeButton button(nullptr);
    button.ImageMargins()->SetLeft(3);  // through the object: only its empty change handler
    EXPECT_EQ(button.applied, 0);
    TBounds mine(1, 2, 3, 4);
    button.SetImageMargins(&mine);
    EXPECT_EQ(button.applied, 1);
    EXPECT_TRUE(button.ImageMargins()->Equals(mine));
    EXPECT_NE(button.ImageMargins(), &mine);  // the argument stays the caller's
    mine.SetTop(9);
    EXPECT_EQ(button.ImageMargins()->Top(), 2);
}

}  // namespace

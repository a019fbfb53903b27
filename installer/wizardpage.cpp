#include "installer/wizardpage.h"

#include "installer/installsettings.h"
#include "support/txvactionlist_class.h"
#include "support/txvbutton_class.h"
#include "support/txvlabel_class.h"
#include "support/txvpanel_class.h"

void InitPage(TForm& page, const wchar_t* name, int clientWidth, int clientHeight) {
    page.SetName(name);
    page.SetCaption(name);
    page.SetPosition(TFormPosition::ScreenCenter);
    page.SetClientWidth(clientWidth);
    page.SetClientHeight(clientHeight);
}

void FocusOnFirstActivation(bool& activated, TControl* button) {
    if (activated) return;
    activated = true;
    if (button) button->SetFocus();
}

void GoBack(TForm& page, bool& goingBack) {
    goingBack = true;
    page.Close();
}

void CloseUnlessGoingBack(bool goingBack) {
    if (!goingBack) EndProcess(0);
}

TxvButton* AddActionButton(TComponent* owner, TUiObject* parent, const wchar_t* name, TAction* action, int x, int y) {
    auto* button = CreateControlAt<TxvButton>(owner, parent, name, x, y, 80, 22);
    button->SetStyleLookup(L"buttonstyle");
    button->SetAction(action);
    return button;
}

TxvLabel* AddLineLabel(TComponent* owner, TUiObject* parent, const wchar_t* name, int x, int y, const String& text) {
    auto* label = CreateControlAt<TxvLabel>(owner, parent, name, x, y, 120, 17);
    label->TextSettings()->SetWordWrap(false);
    label->SetAutoSize(true);
    label->SetText(text);
    return label;
}

TxvPanel* AddTopPanel(TForm* owner, const wchar_t* name, int height) {
    auto* panel = CreateComponent<TxvPanel>(owner, owner, name);
    panel->SetHeight(height);
    panel->SetAlign(TAlignLayout::Top);
    return panel;
}

String SetupCaption() {
    return L"Setup " + InstallSettings->GetProductName() + L" " + InstallSettings->GetVersion();
}

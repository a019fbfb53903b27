#pragma once
// What the wizard's pages share: building their controls and actions,
// opening the next page above the current one, and ending the installer.
// Every end of the installer is an exit from inside a page's handler; the
// chain of modal pages is never unwound.
#include <memory>

#include "framework/actions.h"
#include "framework/forms.h"
#include "framework/process.h"
#include "framework/componentbuild.h"
#include "support/txvactionlist_class.h"
#include "support/txvbutton_class.h"

class TxvPanel;
class TxvLabel;

// Name and designed caption ("Form3"; OnCreate replaces it), centred
// position and client size.
void InitPage(TForm& page, const wchar_t* name, int clientWidth, int clientHeight);

// The forward step: the next page, owned by the current one, shown
// modally and freed as soon as its modal run ends (by Back).
template <class TPage>
void OpenNextPage(TForm* current) {
    std::unique_ptr<TPage> page(new TPage(current));
    page->ShowModal();
}

// First activation only: sets the flag and focuses the button.
void FocusOnFirstActivation(bool& activated, TControl* button);
// Back: the page marks itself as going back and closes (its OnClose lets it).
void GoBack(TForm& page, bool& goingBack);
// OnClose of pages 3 to 6: the installer ends, unless the page goes back.
void CloseUnlessGoingBack(bool goingBack);

// A button of the bottom row (80x22), bound to its action.
TxvButton* AddActionButton(TComponent* owner, TUiObject* parent, const wchar_t* name, TAction* action, int x, int y);
// An AutoSize label without word wrap: one line of text.
TxvLabel* AddLineLabel(TComponent* owner, TUiObject* parent, const wchar_t* name, int x, int y, const String& text);
// A top-aligned panel of the page's full width.
TxvPanel* AddTopPanel(TForm* owner, const wchar_t* name, int height);

// "Setup Kelvara 1.0": the caption of pages 3 to 8.
String SetupCaption();

// Pages 3 to 6: the action list with Back, the forward action and Exit,
// each running the page's handler of that name. Returns the forward action.
template <class TPage>
TAction* AddBackForwardExit(TPage& page, const wchar_t* forwardName, const wchar_t* forwardText,
                            void (TPage::*forward)(TObject*)) {
    page.xvActionList1 = CreateComponent<TxvActionList>(&page, nullptr, L"xvActionList1");
    page.actionBack = CreateAction(&page, page.xvActionList1, L"actionBack", L"&Back",
                                    [&page](TObject* s) { page.actionBackExecute(s); });
    TAction* action = CreateAction(&page, page.xvActionList1, forwardName, forwardText,
                                    [&page, forward](TObject* s) { (page.*forward)(s); });
    page.actionExit = CreateAction(&page, page.xvActionList1, L"actionExit", L"E&xit",
                                    [&page](TObject* s) { page.actionExitExecute(s); });
    return action;
}

// Their bottom row at y 401: Back at x, the forward button and Exit 88 and
// 176 further. Returns the forward button.
template <class TPage>
TxvButton* AddBackForwardExitButtons(TPage& page, const wchar_t* forwardName, TAction* forward, int x) {
    page.btnBack = AddActionButton(&page, &page, L"btnBack", page.actionBack, x, 401);
    TxvButton* button = AddActionButton(&page, &page, forwardName, forward, x + 88, 401);
    page.btnExit = AddActionButton(&page, &page, L"btnExit", page.actionExit, x + 176, 401);
    return button;
}

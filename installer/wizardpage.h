#pragma once
// What the wizard's pages share: building their controls and actions,
// opening the next page above the current one, and ending the installer.
// Every end of the installer is an exit from inside a page's handler; the
// chain of modal pages is never unwound.
#include <memory>

#include "framework/actions.h"
#include "framework/forms.h"
#include "installer/endprocess.h"
#include "installer/pagebuild.h"

class TxvActionList;
class TxvButton;
class TxvPanel;
class TxvLabel;

// The forward step: the next page, owned by the current one, shown
// modally and freed as soon as its modal run ends (by Back).
template <class TPage>
void OpenNextPage(TForm* current) {
    std::unique_ptr<TPage> page(new TPage(current));
    page->ShowModal();
}

// A page's action in its action list, running handler.
TAction* AddPageAction(TComponent* owner, TxvActionList* list, const wchar_t* name, const wchar_t* text,
                       TNotifyEvent handler);
// A button of the bottom row (80x22), bound to its action.
TxvButton* AddActionButton(TComponent* owner, TUiObject* parent, const wchar_t* name, TAction* action, int x, int y);
// An AutoSize label without word wrap: one line of text.
TxvLabel* AddLineLabel(TComponent* owner, TUiObject* parent, const wchar_t* name, int x, int y, const String& text);
// A top-aligned panel of the page's full width.
TxvPanel* AddTopPanel(TForm* owner, const wchar_t* name, int height);

// "Setup Kelvara 1.0": the caption of pages 3 to 8.
String SetupCaption();

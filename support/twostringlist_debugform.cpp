// The list's debug window, kept apart from the list itself: only this part
// needs windows.
#include <memory>

#include "framework/forms.h"
#include "support/twostringlist.h"
#include "support/txvmemo_class.h"

int TPkTwoStringList::ShowDebugForm() const
{
    std::unique_ptr<TForm> form(TForm::CreateNew(Application));
    form->SetName(L"_Form1_1");
    form->SetCaption(L"TPkTwoStringList");
    form->SetWidth(800);
    form->SetHeight(600);
    form->SetPosition(TFormPosition::ScreenCenter);

    auto* memo = new TxvMemo(form.get());  // owned and freed by the form
    memo->SetParent(form.get());
    memo->SetName(L"MemoInfo");
    memo->SetBounds(6, 10, form->Width() - 20, form->Height() - 20 - 10);
    memo->Lines()->Clear();
    for (int i = 0, count = GetCount(); i < count; ++i) memo->Lines()->Add(GetKey(i) + L" | " + GetValue(i));

    form->ShowModal();
    return 0;
}

#include "box_probe.h"

#include "support/txvbutton_class.h"
#include "support/txvlabel_class.h"

std::vector<TxvButton*> Buttons(TForm& form) {
    std::vector<TxvButton*> list;
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* b = dynamic_cast<TxvButton*>(form.Components(i))) list.push_back(b);
    return list;
}

TxvButton* ButtonWithText(TForm& form, const String& text) {
    for (TxvButton* b : Buttons(form))
        if (b->Text() == text) return b;
    return nullptr;
}

BoxView ReadBox(TForm& form) {
    BoxView view;
    view.caption = form.Caption();
    RECT client;
    GetClientRect(form.WindowHandle(), &client);
    view.clientWidth = client.right;
    view.clientHeight = client.bottom;
    view.border = form.BorderStyle();
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* label = dynamic_cast<TxvLabel*>(form.Components(i))) {
            view.labelText = label->Text();
            view.labelX = label->Position()->X();
            view.labelY = label->Position()->Y();
            view.labelW = label->Width();
            view.labelH = label->Height();
        }
    for (TxvButton* b : Buttons(form)) {
        ButtonView v;
        v.name = b->Name();
        v.text = b->Text();
        v.result = b->ModalResult();
        v.x = b->Position()->X();
        v.y = b->Position()->Y();
        v.width = b->Width();
        v.height = b->Height();
        v.tabOrder = b->TabOrder();
        v.focused = b->IsFocused();
        view.buttons.push_back(v);
    }
    return view;
}

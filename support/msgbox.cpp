#include "support/msgbox.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "framework/forms.h"
#include "framework/imagelist.h"
#include "framework/win32ui.h"
#include "support/txvbutton_class.h"
#include "support/txvimage_class.h"
#include "support/txvlabel_class.h"

namespace {

std::unique_ptr<TForm> NewBoxForm(const String& title, int width, int height, bool singleBorder) {
    std::unique_ptr<TForm> form(TForm::CreateNew(Application));
    // The window's outer size, title bar and frame included.
    form->SetHeight(height);
    form->SetWidth(width);
    form->SetPosition(TFormPosition::ScreenCenter);
    if (singleBorder) form->SetBorderStyle(TFormBorderStyle::Single);
    form->SetCaption(title);
    return form;
}

#ifndef KELVARA_UNINSTALLER
// Label at the top left, text from the top left corner.
TxvLabel* AddTopLeftLabel(TForm* form, const String& text) {
    auto* label = new TxvLabel(form);
    label->SetParent(form);
    label->SetAutoSize(false);
    label->TextSettings()->SetWordWrap(true);
    label->TextSettings()->SetVertAlign(TTextAlign::Leading);
    label->TextSettings()->SetHorzAlign(TTextAlign::Leading);
    label->SetBounds(8, 16, 332, 70);
    label->SetText(text);
    return label;
}

#endif

// Label centred in the form; its text alignment stays the default.
TxvLabel* AddCenteredLabel(TForm* form, const String& text) {
    auto* label = new TxvLabel(form);
    label->SetParent(form);
    label->SetAlign(TAlignLayout::Center);
    label->SetBounds(8, 16, 332, 70);
    label->SetAutoSize(false);
    label->TextSettings()->SetWordWrap(true);
    label->SetText(text);
    return label;
}

TxvButton* AddButton(TForm* form, const String& text, const String& name, TModalResult result, int x, int y, int tabOrder) {
    auto* button = new TxvButton(form);
    button->SetParent(form);
    if (!name.empty()) button->SetName(name);
    button->SetModalResult(result);
    button->Position()->SetPoint(x, y);
    button->SetText(text);
    button->SetTabOrder(tabOrder);
    return button;
}

#ifndef KELVARA_UNINSTALLER
// X of a button placed next to the previous one.
int NextTo(const TxvButton* previous) { return previous->Position()->X() + previous->Width() + 7; }
#endif

// Height of the label's text as the label draws it: in its own font,
// word-wrapped at its width.
int TextHeight(const TxvLabel& label) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(label.WindowHandle(), WM_GETFONT, 0, 0));
    const int wrapWidth = label.TextSettings()->WordWrap() ? std::max(1, label.Width()) : 0;
    return win32ui::MeasureText(font, label.Text(), wrapWidth).cy;
}

std::vector<TxvButton*> BoxButtons(TForm& form) {
    std::vector<TxvButton*> buttons;
    for (int i = 0; i < form.ComponentCount(); ++i)
        if (auto* button = dynamic_cast<TxvButton*>(form.Components(i))) buttons.push_back(button);
    return buttons;
}

// Room kept between the text and the buttons.
constexpr int kTextGap = 4;

// A text with more lines than fit above the buttons makes the box taller: the
// label grows, and the buttons and the form's bottom move down by as much.
// Run when the box is shown, as its client area is then final.
void FitTextAboveButtons(TForm& form, TxvLabel& label) {
    const std::vector<TxvButton*> buttons = BoxButtons(form);
    if (buttons.empty()) return;
    // A text centred in its label (the label itself fixed or centred in the
    // form) moves down by half of the growth; a text from the top stays.
    const bool centred = label.TextSettings()->VertAlign() == TTextAlign::Center;
    for (int round = 0; round < 4; ++round) {  // more only to absorb rounding
        form.Realign();
        const int textHeight = TextHeight(label);
        int textTop = label.Position()->Y();
        if (centred) textTop += (label.Height() - textHeight) / 2;
        int buttonsTop = INT_MAX;
        for (TxvButton* button : buttons) buttonsTop = std::min(buttonsTop, button->Position()->Y());
        const int intoButtons = textTop + textHeight + kTextGap - buttonsTop;
        const int grow = std::max({0, centred ? 2 * intoButtons : intoButtons, textHeight - label.Height()});
        if (grow == 0) return;
        label.SetHeight(label.Height() + grow);
        for (TxvButton* button : buttons) button->Position()->SetY(button->Position()->Y() + grow);
        form.SetHeight(form.Height() + grow);
    }
}

// Shows the box modally, grown first where its text needs it.
int ShowBox(TForm& form, TxvLabel& label) {
    form.OnShow = [&form, &label](TObject*) { FitTextAboveButtons(form, label); };
    return form.ShowModal();
}

}  // namespace

void TMsgBox::FocusButton(TObject* sender, const String& name) {
    if (!sender || FocusDone) return;
    auto* form = dynamic_cast<TComponent*>(sender);
    if (!form) return;
    if (auto* button = dynamic_cast<TControl*>(form->FindComponent(name))) {
        button->SetFocus();
        FocusDone = true;
    }
}

void TMsgBox::AskYesNoActivate(TObject* Sender) { FocusButton(Sender, L"pBtnNo"); }
void TMsgBox::ConfirmYesNoActivate(TObject* Sender) { FocusButton(Sender, L"pBtnNo"); }
void TMsgBox::ShowOkActivate(TObject* Sender) { FocusButton(Sender, L"pBtnOk"); }
void TMsgBox::ShowOkTallActivate(TObject* Sender) { FocusButton(Sender, L"pBtnOk"); }

int TMsgBox::AskYesNo(const String& title, const String& text) {
#ifdef KELVARA_UNINSTALLER
    auto form = NewBoxForm(title, 366, 162, true);
    form->OnActivate = [this](TObject* sender) { AskYesNoActivate(sender); };
    TxvLabel* label = AddCenteredLabel(form.get(), text);
    AddButton(form.get(), L"&Yes", L"pBtnYes", mrYes, 110, 90, 1);
    AddButton(form.get(), L"&No", L"pBtnNo", mrNo, 192, 90, 0);
#else
    auto form = NewBoxForm(title, 360, 132, true);
    form->OnActivate = [this](TObject* sender) { AskYesNoActivate(sender); };
    TxvLabel* label = AddTopLeftLabel(form.get(), text);
    TxvButton* yes = AddButton(form.get(), L"&Yes", L"pBtnYes", mrYes, 92, 60, 1);
    AddButton(form.get(), L"&No", L"pBtnNo", mrNo, NextTo(yes), yes->Position()->Y(), 0);
#endif
    return ShowBox(*form, *label) == mrYes ? 0 : 1;
}

int TMsgBox::ConfirmYesNo(const String& title, const String& text) {
#ifdef KELVARA_UNINSTALLER
    auto form = NewBoxForm(title, 366, 162, true);
    form->OnActivate = [this](TObject* sender) { ConfirmYesNoActivate(sender); };
    TxvLabel* label = AddCenteredLabel(form.get(), text);
    AddButton(form.get(), L"&No", L"pBtnNo", mrNo, 110, 50, 0);
    AddButton(form.get(), L"&Yes", L"pBtnYes", mrYes, 192, 50, 1);
#else
    auto form = NewBoxForm(title, 360, 132, true);
    form->OnActivate = [this](TObject* sender) { ConfirmYesNoActivate(sender); };
    TxvLabel* label = AddTopLeftLabel(form.get(), text);
    TxvButton* no = AddButton(form.get(), L"&No", L"pBtnNo", mrNo, 92, 60, 0);
    AddButton(form.get(), L"&Yes", L"pBtnYes", mrYes, NextTo(no), no->Position()->Y(), 1);
#endif
    return ShowBox(*form, *label) == mrYes ? 1 : 0;
}

int TMsgBox::ShowOk(const String& title, const String& text) {
#ifdef KELVARA_UNINSTALLER
    auto form = NewBoxForm(title, 366, 162, true);
    form->OnActivate = [this](TObject* sender) { ShowOkActivate(sender); };
    TxvLabel* label = AddCenteredLabel(form.get(), text);
    TxvButton* ok = AddButton(form.get(), L"&Ok", L"pBtnOk", mrYes, 132, 92, 0);
#else
    auto form = NewBoxForm(title, 366, 132, true);
    form->OnActivate = [this](TObject* sender) { ShowOkActivate(sender); };
    TxvLabel* label = AddTopLeftLabel(form.get(), text);
    TxvButton* ok = AddButton(form.get(), L"&Ok", L"pBtnOk", mrYes, 132, 60, 0);
#endif
    ok->SetTabStop(true);
    return ShowBox(*form, *label) == mrYes ? 1 : 0;
}

int TMsgBox::ShowOkTall(const String& title, const String& text) {
    auto form = NewBoxForm(title, 366, 162, true);
    form->OnActivate = [this](TObject* sender) { ShowOkTallActivate(sender); };
    TxvLabel* label = AddCenteredLabel(form.get(), text);
    AddButton(form.get(), L"&Ok", L"pBtnOk", mrYes, 150, 50, 0);
    return ShowBox(*form, *label) == mrYes ? 1 : 0;
}

int TMsgBox::AskYesNoImage(const String& title, const String& text, TCustomImageList* images, int imageIndex) {
    auto form = NewBoxForm(title, 450, 172, false);
    auto* image = new TxvImage(form.get());
    image->SetParent(form.get());
    image->SetBounds(18, 16, 89, 81);
    image->Bitmap()->Assign(images ? images->Bitmap(TSize{89, 81}, imageIndex) : nullptr);
    auto* label = new TxvLabel(form.get());
    label->SetParent(form.get());
    label->SetBounds(136, 16, 281, 49);
    label->TextSettings()->SetWordWrap(true);
    label->SetText(text);
    AddButton(form.get(), L"&Yes", L"", mrYes, 200, 94, 1);
    AddButton(form.get(), L"&No", L"", mrNo, 229, 94, 0);
    return ShowBox(*form, *label) == mrYes ? 0 : 1;
}

int TMsgBox::ShowMessageOk(const String& title, const String& text) { return ShowOk(title, text); }

int TMsgBox::ShowFileNotExists(const String& title, const String& path) {
    return ShowOk(title, L"The file " + path + L" not exists");
}

int TMsgBox::ShowDirectoryNotExists(const String& title, const String& path) {
    return ShowOk(title, L"The directory " + path + L" not exists");
}

int TMsgBox::ShowDirectoryNotCreated(const String& title, const String& path) {
    return ShowOk(title, L"The directory " + path + L" could not be created");
}

#ifndef KELVARA_UNINSTALLER
int TMsgBox::ShowDirectoryError(const String& title, const String& directory) {
    return ShowOk(title, L"Error opening directory: " + directory);
}
#endif

int TMsgBox::ShowShellExecuteError(const String& title, const String& verb, const String& file) {
    return ShowOk(title, L"Shellexecute error " + verb + L" " + file);
}

int TMsgBox::AskUninstall(const String& productName, TCustomImageList* images, int imageIndex) {
    return AskYesNoImage(productName + L" uninstaller",
                         L"Are you sure you want to completely remove the " + productName +
                             L" software and all its components from this operating system?",
                         images, imageIndex);
}

TMsgBox* NewMsgBox() { return new TMsgBox(); }

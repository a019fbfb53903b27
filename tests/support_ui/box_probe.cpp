#include "box_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "framework/testseam.h"
#include "support/msgbox.h"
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

namespace {

void MeasureLabelText(TxvLabel& label, BoxView& view) {
    HWND window = label.WindowHandle();
    view.labelFont = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, view.labelFont);
    RECT r{0, 0, label.Width(), 0};
    DrawTextW(dc, label.Text().c_str(), static_cast<int>(label.Text().size()), &r, DT_CALCRECT | DT_WORDBREAK);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    const int height = r.bottom - r.top;
    view.textWidth = r.right - r.left;
    view.labelVertAlign = label.TextSettings()->VertAlign();
    view.textTop = label.Position()->Y();
    if (label.TextSettings()->VertAlign() == TTextAlign::Center) view.textTop += (label.Height() - height) / 2;
    else if (label.TextSettings()->VertAlign() == TTextAlign::Trailing) view.textTop += label.Height() - height;
    view.textBottom = view.textTop + height;
}

}  // namespace

BoxView ReadBox(TForm& form) {
    BoxView view;
    view.caption = form.Caption();
    RECT window, client;
    GetWindowRect(form.WindowHandle(), &window);
    view.width = window.right - window.left;
    view.height = window.bottom - window.top;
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
            MeasureLabelText(*label, view);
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

BoxView LookAtBox(const std::function<int(TMsgBox&)>& call, int* result) {
    BoxView view;
    testseam::PushFormHandler([&](TForm& f) {
        view = ReadBox(f);
        testseam::PressCloseBox(f);
    });
    TMsgBox box;
    const int r = call(box);
    if (result) *result = r;
    return view;
}

bool ExpectWholeTextAboveButtons(const BoxView& view, const PartGeometry& part) {
    EXPECT_NE(view.labelFont, nullptr) << "the label does not tell its font";
    const int textHeight = view.textBottom - view.textTop;
    // Inside its label, whole: nothing cut at its top, bottom or right.
    EXPECT_GE(view.textTop, view.labelY);
    EXPECT_LE(view.textBottom, view.labelY + view.labelH);
    EXPECT_LE(view.textWidth, view.labelW);
    EXPECT_GE(view.labelX, 0);
    EXPECT_LE(view.labelX + view.labelW, view.clientWidth);
    EXPECT_GE(view.labelY, 0);
    int buttonsTop = INT_MAX;
    for (const ButtonView& b : view.buttons) {
        SCOPED_TRACE(b.text);
        EXPECT_LE(view.textBottom, b.y) << "text runs under the button";
        EXPECT_GE(b.x, 0);
        EXPECT_GE(b.y, 0);
        EXPECT_LE(b.x + b.width, view.clientWidth);
        EXPECT_LE(b.y + b.height, view.clientHeight);
        buttonsTop = std::min(buttonsTop, b.y);
    }
    // Grown, if at all, by one amount; the label's top stays.
    const int grown = view.height - part.height;
    EXPECT_GE(grown, 0);
    EXPECT_EQ(view.width, part.width);
    EXPECT_EQ(view.labelH - part.labelH, grown);
    EXPECT_EQ(view.buttons.size(), part.buttonY.size());
    for (std::size_t i = 0; i < std::min(view.buttons.size(), part.buttonY.size()); ++i)
        EXPECT_EQ(view.buttons[i].y - part.buttonY[i], grown) << "button " << i;
    // Would the text have fitted at the given sizes, with a few pixels to
    // spare above the buttons?
    const int gap = 4;
    const int labelH0 = view.labelH - grown;
    const int textTop0 = view.labelY + (view.labelVertAlign == TTextAlign::Center ? (labelH0 - textHeight) / 2 : 0);
    const bool fitted = textTop0 + textHeight + gap <= buttonsTop - grown && textHeight <= labelH0;
    if (fitted) EXPECT_EQ(grown, 0) << "grown though the text fitted";
    else EXPECT_TRUE(buttonsTop - view.textBottom <= gap + 2 || view.labelH - textHeight <= 2) << "grown more than needed";
    return fitted;
}

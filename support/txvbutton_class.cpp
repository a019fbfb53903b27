/*
 * Presets a push button: in one build it sets the buttonstyle lookup, and outside the uninstaller
 * build it creates owned zero margins wired to ImageMarginsChange and sets the glyph alignment to
 * None.
 */
#include "support/txvbutton_class.h"

TxvButton::TxvButton(TComponent* AOwner) : TButton(AOwner) {
#ifdef KELVARA_SERVER
    SetStyleLookup(L"buttonstyle");
#endif
#ifndef KELVARA_UNINSTALLER
    FImageMargins = new TBounds(0, 0, 0, 0);
    FImageMargins->OnChange = [this](TObject* sender) { ImageMarginsChange(sender); };
    FImageAlignment = TAlignLayout::None;
#endif
}

TxvButton::~TxvButton() {
#ifndef KELVARA_UNINSTALLER
    delete FImageMargins;
#endif
}

#ifndef KELVARA_UNINSTALLER
void TxvButton::SetImageAlignment(TAlignLayout value) {
    if (value == FImageAlignment) return;
    FImageAlignment = value;
    // When the style has a glyphstyle resource that is a control, it is realigned at once, and
    // then ApplyStyle runs again.
    if (auto* glyph = dynamic_cast<TControl*>(FindStyleResource(L"glyphstyle"))) glyph->SetAlign(value);
    ApplyStyle();
}

void TxvButton::SetImageMargins(TBounds* value) {
    FImageMargins->Assign(value);
    ApplyStyle();
}

void TxvButton::ImageMarginsChange(TObject* /*Sender*/) {}

void TxvButton::ApplyStyle() { TButton::ApplyStyle(); }
#endif

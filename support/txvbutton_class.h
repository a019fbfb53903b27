#pragma once
#include "framework/stdctrls.h"

// The maker's push button. Outside the uninstaller it carries an alignment
// for the glyph of its style and a margins object that nothing reads.
class TxvButton : public TButton {
public:
    explicit TxvButton(TComponent* AOwner);
    ~TxvButton() override;

#ifndef KELVARA_UNINSTALLER
    // The declared default of ImageAlignment (what a form does not store);
    // the constructor itself stores None.
    static constexpr TAlignLayout ImageAlignmentDefault = TAlignLayout::Left;

    TAlignLayout ImageAlignment() const { return FImageAlignment; }
    void SetImageAlignment(TAlignLayout value);
    TBounds* ImageMargins() const { return FImageMargins; }
    // Copies value into the owned margins; value stays the caller's.
    void SetImageMargins(TBounds* value);
    void ImageMarginsChange(TObject* Sender);
    void ApplyStyle() override;

private:
    TBounds* FImageMargins = nullptr;
    TAlignLayout FImageAlignment = TAlignLayout::None;
#endif
};

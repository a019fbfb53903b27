#include "support/txvlabel_class.h"

TxvLabel::TxvLabel(TComponent* AOwner) : TLabel(AOwner) {
#ifdef KELVARA_UNINSTALLER
    // The uninstaller's labels size to their text while being designed.
    if (ComponentState() & csDesigning) {
        SetAutoSize(true);
        TextSettings()->SetWordWrap(false);
    }
#endif
}

TxvLabel::~TxvLabel() = default;

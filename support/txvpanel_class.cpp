/*
 * Presets the panelstyle style lookup at construction; destruction is default.
 */
#include "support/txvpanel_class.h"

TxvPanel::TxvPanel(TComponent* AOwner) : TPanel(AOwner) {
    SetStyleLookup(L"panelstyle");
}

TxvPanel::~TxvPanel() = default;

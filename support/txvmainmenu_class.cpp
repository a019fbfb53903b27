/*
 * Forwards the owner to TMainMenu; nothing else is set or freed.
 */
#include "support/txvmainmenu_class.h"

TxvMainMenu::TxvMainMenu(TComponent* AOwner) : TMainMenu(AOwner) {}

TxvMainMenu::~TxvMainMenu() = default;

#pragma once
#include "support/txvedit_class.h"

// The edit of a folder path.
class TxvEditPath : public TxvEdit {
public:
    explicit TxvEditPath(TComponent* AOwner);
    ~TxvEditPath() override;
};

#pragma once
// TProgressBar: a native progress bar (msctls_progress32) over the range
// Min..Max with the current Value.
#include "framework/controls.h"

enum class TOrientation { Horizontal, Vertical };

class TProgressBar : public TStyledControl {
public:
    explicit TProgressBar(TComponent* AOwner);

    float Min() const { return min_; }
    float Max() const { return max_; }
    float Value() const { return value_; }
    void SetMin(float value);
    void SetMax(float value);
    // Kept inside Min..Max.
    void SetValue(float value);
    TOrientation Orientation() const { return orientation_; }
    void SetOrientation(TOrientation orientation);

protected:
    HWND CreateNativeWindow(HWND parent) override;

private:
    void ClampValue();
    void UpdateWindow();
    float min_ = 0;
    float max_ = 100;
    float value_ = 0;
    TOrientation orientation_ = TOrientation::Horizontal;
};

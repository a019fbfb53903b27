#pragma once
// TTimer: fires OnTimer every Interval milliseconds on the UI thread while
// it is enabled and has a handler. Ticks arrive through the thread's message
// queue, so they come only while a message loop (or ProcessMessages) runs.
#include <windows.h>

#include "framework/component.h"

class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned milliseconds);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);

    TNotifyEvent OnTimer;
    // Sets the handler and starts ticking when enabled.
    void SetOnTimer(TNotifyEvent handler);

    // Framework internals: one tick, as the system timer delivers it.
    void Tick();

private:
    void Update();
    void Stop();
    unsigned interval_ = 1000;
    bool enabled_ = true;
    UINT_PTR id_ = 0;
};

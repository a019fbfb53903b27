#pragma once
// Runs work on the thread that created the dispatcher (the UI thread), in the
// order it was queued, one call at a time. A worker wakes the UI thread with
// a sent (not posted) message to a hidden window, so the work also runs while
// a modal window or message box is open: every message loop dispatches it.
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class UiDispatcher {
public:
    UiDispatcher();   // on the UI thread
    ~UiDispatcher();  // drops what has not run yet
    UiDispatcher(const UiDispatcher&) = delete;
    UiDispatcher& operator=(const UiDispatcher&) = delete;

    bool OnUiThread() const { return GetCurrentThreadId() == uiThread_; }

    // Queues `work`; returns at once.
    void Post(std::function<void()> work);

    // Queues `work` and waits until it has run. Gives up when `abort` becomes
    // true or the deadline passes before that (the result is then not awaited;
    // `work` must own what it writes to) and returns false. Work given up on
    // before it started never runs. On the UI thread it runs `work` at once.
    bool Send(std::function<void()> work, const std::atomic<bool>& abort,
              std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

    // UI thread: runs everything queued so far. Used while the UI thread waits
    // for workers that may be waiting for it.
    void RunPending();

private:
    struct Call;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Enqueue(const std::shared_ptr<Call>& call);

    DWORD uiThread_ = 0;
    HWND window_ = nullptr;
    std::mutex mutex_;
    std::condition_variable finished_;
    std::deque<std::shared_ptr<Call>> queue_;
    bool running_ = false;  // a call is running: nested message loops do not start another
};

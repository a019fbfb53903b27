#include "sftpkit/ui_dispatcher.h"

#include <chrono>
#include <utility>

namespace {

constexpr UINT kRunQueued = WM_APP + 0x4B1;
constexpr wchar_t kWindowClass[] = L"KelvaraUiDispatcher";

}  // namespace

struct UiDispatcher::Call {
    enum class State { Queued, Running, Done, Abandoned };
    explicit Call(std::function<void()> w) : work(std::move(w)) {}
    std::function<void()> work;
    State state = State::Queued;
};

UiDispatcher::UiDispatcher() : uiThread_(GetCurrentThreadId()) {
    static const ATOM windowClass = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &UiDispatcher::WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = kWindowClass;
        return RegisterClassExW(&wc);
    }();
    (void)windowClass;
    // A message-only window: never shown, but every message loop of this thread
    // (including those of modal windows) delivers what is sent to it.
    window_ = CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    if (window_ != nullptr) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
}

UiDispatcher::~UiDispatcher() {
    {
        std::lock_guard lock(mutex_);
        for (auto& call : queue_) {
            call->state = Call::State::Abandoned;
        }
        queue_.clear();
    }
    finished_.notify_all();
    if (window_ != nullptr) {
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

LRESULT CALLBACK UiDispatcher::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kRunQueued) {
        auto* self = reinterpret_cast<UiDispatcher*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr) {
            self->RunPending();
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void UiDispatcher::Enqueue(const std::shared_ptr<Call>& call) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(call);
    }
    if (OnUiThread()) {
        // Sending to our own window would run the work right here, ahead of
        // what is queued: let the message loop come back to it instead.
        PostMessageW(window_, kRunQueued, 0, 0);
    } else {
        // Sent, not posted: delivered by any GetMessage/PeekMessage of the UI
        // thread, ahead of input, and never dropped by a modal loop's filter.
        SendNotifyMessageW(window_, kRunQueued, 0, 0);
    }
}

void UiDispatcher::Post(std::function<void()> work) {
    Enqueue(std::make_shared<Call>(std::move(work)));
}

bool UiDispatcher::Send(std::function<void()> work, const std::atomic<bool>& abort,
                        std::chrono::steady_clock::time_point deadline) {
    if (OnUiThread()) {
        RunPending();  // what was queued before comes first
        work();
        return true;
    }
    auto call = std::make_shared<Call>(std::move(work));
    Enqueue(call);
    std::unique_lock lock(mutex_);
    while (call->state != Call::State::Done) {
        if (abort.load() || std::chrono::steady_clock::now() >= deadline) {
            // A running call is left to finish on its own: the UI thread may be
            // the one that asked us to stop, from inside that very handler.
            if (call->state == Call::State::Queued) {
                call->state = Call::State::Abandoned;
            }
            return false;
        }
        finished_.wait_for(lock, std::chrono::milliseconds(50));
    }
    return true;
}

void UiDispatcher::RunPending() {
    std::unique_lock lock(mutex_);
    if (running_) {
        return;  // a handler opened a message loop: its caller goes on after it
    }
    while (!queue_.empty()) {
        auto call = std::move(queue_.front());
        queue_.pop_front();
        if (call->state == Call::State::Abandoned) {
            continue;
        }
        call->state = Call::State::Running;
        running_ = true;
        lock.unlock();
        try {
            call->work();
        } catch (...) {
            // A handler's failure must not unwind through the message loop;
            // the operation goes on with the results as they stand.
        }
        lock.lock();
        running_ = false;
        call->state = Call::State::Done;
        finished_.notify_all();
    }
}

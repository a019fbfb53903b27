// Events reach the UI thread in order, one at a time, also inside a modal
// dialog's message loop, and a stopping worker never waits for a UI thread
// that does not answer.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/sftpkit/test_support.h"  // first: it brings winsock2.h before windows.h
#include "sftpkit/ui_dispatcher.h"

using namespace std::chrono_literals;

namespace {

struct Journal {
    std::mutex mutex;
    std::vector<std::string> entries;
    void Add(const std::string& entry) {
        std::lock_guard lock(mutex);
        entries.push_back(entry);
    }
    std::vector<std::string> Copy() {
        std::lock_guard lock(mutex);
        return entries;
    }
};

}  // namespace

TEST(UiDispatcher, RunsPostedAndSentWorkOnTheUiThreadInOrder) {
    UiDispatcher dispatcher;
    const DWORD ui = GetCurrentThreadId();
    Journal journal;
    std::atomic<bool> never{false};
    std::atomic<bool> workerDone{false};
    std::atomic<bool> sentOk{false};
    std::thread worker([&] {
        auto record = [&](const std::string& name) {
            return [&, name] { journal.Add(name + (GetCurrentThreadId() == ui ? ":ui" : ":other")); };
        };
        dispatcher.Post(record("first"));
        sentOk = dispatcher.Send(record("second"), never);
        dispatcher.Post(record("third"));
        dispatcher.Post(record("fourth"));
        workerDone = true;
    });
    EXPECT_TRUE(PumpUntil([&] { return workerDone && journal.Copy().size() == 4; }, 5s));
    worker.join();
    EXPECT_TRUE(sentOk);
    EXPECT_EQ(journal.Copy(), (std::vector<std::string>{"first:ui", "second:ui", "third:ui", "fourth:ui"}));
}

namespace {

std::atomic<bool> dialogOpen{false};
std::atomic<bool> ranInsideDialog{false};

INT_PTR CALLBACK EndWhenDelivered(HWND dialog, UINT message, WPARAM timer, LPARAM) {
    if (message == WM_INITDIALOG) {
        dialogOpen = true;
        SetTimer(dialog, 1, 20, nullptr);
        SetTimer(dialog, 2, 10000, nullptr);  // give up eventually
        return TRUE;
    }
    if (message == WM_TIMER) {
        if (ranInsideDialog || timer == 2) {
            dialogOpen = false;
            EndDialog(dialog, 0);
        }
        return TRUE;
    }
    return FALSE;
}

}  // namespace

TEST(UiDispatcher, DeliversWhileAModalDialogRunsItsOwnLoop) {
    UiDispatcher dispatcher;
    std::atomic<bool> never{false};
    std::atomic<bool> answered{false};
    std::thread worker([&] {
        while (!dialogOpen) Sleep(5);
        answered = dispatcher.Send([&] { ranInsideDialog = dialogOpen.load(); }, never);
    });
    struct {
        DLGTEMPLATE dialog;
        WORD menu, windowClass, title;
    } templ{};
    templ.dialog.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME | WS_VISIBLE;
    templ.dialog.cx = 100;
    templ.dialog.cy = 40;
    DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &templ.dialog, nullptr, EndWhenDelivered, 0);
    worker.join();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(ranInsideDialog);
}

TEST(UiDispatcher, AWorkerStopsWaitingWhenAborted) {
    UiDispatcher dispatcher;
    std::atomic<bool> abort{false};
    std::atomic<bool> ran{false};
    bool answered = true;
    std::thread worker([&] { answered = dispatcher.Send([&] { ran = true; }, abort); });
    Sleep(200);  // the UI thread does not pump: the worker waits...
    abort = true;
    worker.join();  // ...until it is told to stop
    EXPECT_FALSE(answered);
    dispatcher.RunPending();
    EXPECT_FALSE(ran) << "an abandoned call must not run later";
}

TEST(UiDispatcher, OneCallAtATimeEvenWhenAHandlerPumpsMessages) {
    UiDispatcher dispatcher;
    Journal journal;
    std::atomic<bool> secondQueued{false};
    dispatcher.Post([&] {
        journal.Add("a-start");
        // A handler that opens a message loop (a message box, say): the next
        // event must wait for it to return.
        PumpUntil([&] { return secondQueued.load(); }, 2s);
        PumpUntil([] { return false; }, 100ms);
        journal.Add("a-end");
    });
    std::thread worker([&] {
        dispatcher.Post([&] { journal.Add("b"); });
        secondQueued = true;
    });
    PumpUntil([&] { return journal.Copy().size() == 3; }, 5s);
    worker.join();
    EXPECT_EQ(journal.Copy(), (std::vector<std::string>{"a-start", "a-end", "b"}));
}

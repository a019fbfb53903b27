#include "framework/clipboard.h"

#include <windows.h>

#include <cstring>

namespace {

// Opens the clipboard for the current scope; another program may hold it
// for a moment, so a few tries are made.
class ClipboardLock {
public:
    ClipboardLock()
    {
        for (int attempt = 0; attempt < 20 && !open_; ++attempt) {
            open_ = OpenClipboard(nullptr) != FALSE;
            if (!open_) Sleep(10);
        }
        if (!open_) throw EClipboardException(L"Cannot open clipboard");
    }
    ~ClipboardLock() { CloseClipboard(); }
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;

private:
    bool open_ = false;
};

class WindowsClipboardService : public IClipboardService {
public:
    void SetClipboard(const String& text) override
    {
        std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        if (!memory) throw EClipboardException(L"Not enough memory for the clipboard");
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        try {
            ClipboardLock lock;
            EmptyClipboard();
            if (!SetClipboardData(CF_UNICODETEXT, memory)) throw EClipboardException(L"Cannot write to clipboard");
        } catch (...) {
            GlobalFree(memory);  // still ours: the clipboard did not take it
            throw;
        }
    }

    String GetClipboard() override
    {
        ClipboardLock lock;
        HANDLE data = GetClipboardData(CF_UNICODETEXT);
        if (!data) return String();
        const auto* chars = static_cast<const wchar_t*>(GlobalLock(data));
        if (!chars) return String();
        // The block may be larger than the text; stop at its terminator.
        std::size_t limit = GlobalSize(data) / sizeof(wchar_t);
        std::size_t length = 0;
        while (length < limit && chars[length]) ++length;
        String text(chars, length);
        GlobalUnlock(data);
        return text;
    }
};

} // namespace

IClipboardService* ClipboardService()
{
    static WindowsClipboardService service;
    return &service;
}

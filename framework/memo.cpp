#include "framework/memo.h"

#include <stdexcept>

#include "framework/win32ui.h"

namespace {

// The edit control needs CR LF line ends.
String ToWindowText(const String& text) {
    String out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r') {
            out += L"\r\n";
            if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else if (c == L'\n') {
            out += L"\r\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<String> SplitLines(const String& text) {
    std::vector<String> lines;
    String current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\r' || c == L'\n') {
            lines.push_back(current);
            current.clear();
            if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

String WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    String text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(hwnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace

// ---- TMemoLines ---------------------------------------------------------------

int TMemoLines::Add(const String& line) {
    memo_.SyncFromWindow();
    memo_.lines_store_.push_back(line);
    if (memo_.WindowHandle() && memo_.updateCount_ == 0) memo_.AppendToWindow(line, memo_.lines_store_.size() == 1);
    return static_cast<int>(memo_.lines_store_.size()) - 1;
}

void TMemoLines::Insert(int index, const String& line) {
    memo_.SyncFromWindow();
    if (index < 0 || index > Count()) throw Exception(L"List index out of bounds (" + std::to_wstring(index) + L")");
    memo_.lines_store_.insert(memo_.lines_store_.begin() + index, line);
    memo_.ShowAllLines();
}

void TMemoLines::Delete(int index) {
    memo_.SyncFromWindow();
    if (index < 0 || index >= Count()) throw Exception(L"List index out of bounds (" + std::to_wstring(index) + L")");
    memo_.lines_store_.erase(memo_.lines_store_.begin() + index);
    memo_.ShowAllLines();
}

void TMemoLines::Clear() {
    memo_.lines_store_.clear();
    memo_.windowChanged_ = false;
    memo_.ShowAllLines();
}

int TMemoLines::Count() const {
    memo_.SyncFromWindow();
    return static_cast<int>(memo_.lines_store_.size());
}

const String& TMemoLines::operator[](int index) const {
    memo_.SyncFromWindow();
    if (index < 0 || index >= static_cast<int>(memo_.lines_store_.size()))
        throw Exception(L"List index out of bounds (" + std::to_wstring(index) + L")");
    return memo_.lines_store_[static_cast<std::size_t>(index)];
}

void TMemoLines::SetStrings(int index, const String& line) {
    memo_.SyncFromWindow();
    if (index < 0 || index >= Count()) throw Exception(L"List index out of bounds (" + std::to_wstring(index) + L")");
    memo_.lines_store_[static_cast<std::size_t>(index)] = line;
    memo_.ShowAllLines();
}

String TMemoLines::Text() const {
    memo_.SyncFromWindow();
    String text;
    for (const String& line : memo_.lines_store_) {
        text += line;
        text += L"\r\n";
    }
    return text;
}

void TMemoLines::SetText(const String& text) {
    memo_.lines_store_ = SplitLines(text);
    memo_.windowChanged_ = false;
    memo_.ShowAllLines();
}

void TMemoLines::BeginUpdate() { ++memo_.updateCount_; }

void TMemoLines::EndUpdate() {
    if (memo_.updateCount_ > 0 && --memo_.updateCount_ == 0) {
        memo_.ShowAllLines();
        memo_.GoToTextEnd();
    }
}

// ---- TMemo ------------------------------------------------------------------------

TMemo::TMemo(TComponent* AOwner) : TTextControl(AOwner), lines_(*this) {
    SetSize(200, 100);
    TextSettings()->InitDefaults(TTextAlign::Leading, TTextAlign::Leading, false);
}

HWND TMemo::CreateNativeWindow(HWND parent) {
    const bool wrap = TextSettings()->WordWrap();
    DWORD style = WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL | WS_VSCROLL | (wrap ? 0 : ES_AUTOHSCROLL | WS_HSCROLL) |
                  (readOnly_ ? ES_READONLY : ES_WANTRETURN);
    HWND hwnd = CreateChildWindow(parent, L"EDIT", L"", style, WS_EX_CLIENTEDGE);
    SendMessageW(hwnd, EM_SETLIMITTEXT, 0, 0);  // no 32K limit
    return hwnd;
}

void TMemo::NativeWindowCreated() {
    ShowAllLines();
    GoToTextEnd();
}

void TMemo::SetText(const String& text) { lines_.SetText(text); }

void TMemo::SetReadOnly(bool value) {
    readOnly_ = value;
    if (!WindowHandle()) return;
    SyncFromWindow();
    RecreateWindow();  // ES_WANTRETURN follows the state
    ShowAllLines();
}

void TMemo::TextSettingsChanged() {
    TTextControl::TextSettingsChanged();
    if (!WindowHandle()) return;
    SyncFromWindow();
    RecreateWindow();  // word wrap is a window style
    ShowAllLines();
}

void TMemo::SelectAll() {
    if (WindowHandle()) SendMessageW(WindowHandle(), EM_SETSEL, 0, -1);
}

void TMemo::CopyToClipboard() {
    if (WindowHandle()) SendMessageW(WindowHandle(), WM_COPY, 0, 0);
}

void TMemo::GoToTextEnd() {
    HWND hwnd = WindowHandle();
    if (!hwnd) return;
    // The caret goes to the start of the last line: at the end of a long line
    // the view would scroll sideways and cut off the start of every line.
    const LRESULT lastLine = SendMessageW(hwnd, EM_GETLINECOUNT, 0, 0) - 1;
    const LRESULT start = SendMessageW(hwnd, EM_LINEINDEX, lastLine, 0);
    SendMessageW(hwnd, EM_SETSEL, start, start);
    SendMessageW(hwnd, EM_SCROLLCARET, 0, 0);
}

void TMemo::HandleCommand(WORD notifyCode) {
    if (notifyCode != EN_CHANGE || writing_) return;
    windowChanged_ = true;
    if (OnChange) OnChange(this);
}

HBRUSH TMemo::HandleCtlColor(UINT /*msg*/, HDC /*dc*/) { return nullptr; }

void TMemo::SyncFromWindow() const {
    if (!windowChanged_ || !WindowHandle()) return;
    windowChanged_ = false;
    lines_store_ = SplitLines(WindowText(WindowHandle()));
}

void TMemo::ShowAllLines() {
    HWND hwnd = WindowHandle();
    if (!hwnd || updateCount_ > 0) return;
    String text;
    for (std::size_t i = 0; i < lines_store_.size(); ++i) {
        if (i) text += L"\r\n";
        text += ToWindowText(lines_store_[i]);
    }
    writing_ = true;
    SetWindowTextW(hwnd, text.c_str());
    writing_ = false;
    windowChanged_ = false;
}

void TMemo::AppendToWindow(const String& line, bool first) {
    HWND hwnd = WindowHandle();
    const int length = GetWindowTextLengthW(hwnd);
    const String chunk = (first ? String() : String(L"\r\n")) + ToWindowText(line);
    writing_ = true;
    SendMessageW(hwnd, EM_SETSEL, length, length);
    SendMessageW(hwnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(chunk.c_str()));
    GoToTextEnd();
    writing_ = false;
}

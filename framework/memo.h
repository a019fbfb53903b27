#pragma once
// TMemo: a multi-line edit (EDIT) with its lines as a list.
#include <vector>

#include "framework/controls.h"

class TMemo;

// The lines of a memo. Add appends at the end, scrolls there and is cheap
// also for many thousand lines.
class TMemoLines {
public:
    explicit TMemoLines(TMemo& memo) : memo_(memo) {}
    int Add(const String& line);
    void Insert(int index, const String& line);
    void Delete(int index);
    void Clear();
    int Count() const;
    const String& operator[](int index) const;
    const String& Strings(int index) const { return (*this)[index]; }
    void SetStrings(int index, const String& line);
    // All lines, each followed by CR LF.
    String Text() const;
    void SetText(const String& text);
    void BeginUpdate();
    void EndUpdate();

private:
    friend class TMemo;
    TMemo& memo_;
};

class TMemo : public TTextControl {
public:
    explicit TMemo(TComponent* AOwner);
    TMemoLines* Lines() { return &lines_; }
    const TMemoLines* Lines() const { return &lines_; }
    void SetText(const String& text) override;  // replaces all lines
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool value);
    void SelectAll();
    void CopyToClipboard();
    void GoToTextEnd();
    TNotifyEvent OnChange;
    bool CanFocus() const override { return true; }
    bool WantsReturnKey() const override { return !readOnly_; }
    void HandleCommand(WORD notifyCode) override;
    HBRUSH HandleCtlColor(UINT msg, HDC dc) override;

protected:
    HWND CreateNativeWindow(HWND parent) override;
    void NativeWindowCreated() override;
    void TextSettingsChanged() override;

private:
    friend class TMemoLines;
    void SyncFromWindow() const;   // after the user typed
    void ShowAllLines();
    void AppendToWindow(const String& line, bool first);
    mutable std::vector<String> lines_store_;
    mutable bool windowChanged_ = false;
    TMemoLines lines_;
    bool readOnly_ = false;
    int updateCount_ = 0;
    bool writing_ = false;
};

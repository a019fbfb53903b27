#pragma once
// The main menu of a form: a real Win32 menu bar built from the items.
// Items are children (SetParent) of the menu or of another item; an item
// with the text "-" is a separator.
#include <windows.h>

#include "framework/component.h"

class TAction;
class TCustomImageList;
class TForm;
class TMainMenu;

class TMenuItem : public TUiObject {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const String& Text() const;        // own text, else the action's
    void SetText(const String& text);
    TAction* Action() const { return action_; }
    void SetAction(TAction* action);
    int ImageIndex() const;            // own index, else the action's
    void SetImageIndex(int index);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    bool Visible() const;
    void SetVisible(bool visible);
    bool IsSeparator() const { return Text() == L"-"; }

    int ItemsCount() const;
    TMenuItem* Items(int index) const;

    TNotifyEvent OnClick;
    virtual void Click();  // runs the action or OnClick

    UINT CommandId() const { return commandId_; }
    TMainMenu* MainMenu() const;

protected:
    void DoAddObject(TUiObject* child) override;
    void DoRemoveObject(TUiObject* child) override;
    void ParentChanged() override;

private:
    void Changed();
    String text_;
    TAction* action_ = nullptr;
    int imageIndex_ = -1;
    bool enabled_ = true;
    bool visible_ = true;
    UINT commandId_ = 0;
};

class TMainMenu : public TUiObject {
public:
    explicit TMainMenu(TComponent* AOwner);
    ~TMainMenu() override;
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);
    int ItemsCount() const;
    TMenuItem* Items(int index) const;
    // True when a visible item of the bar has key (lower case) as its mnemonic.
    bool HasMnemonic(wchar_t key) const;

    // Framework internals.
    HMENU MenuHandle() const { return menu_; }
    void Rebuild();
    TMenuItem* FindItemByCommand(UINT id) const;
    TForm* Form() const;

protected:
    void DoAddObject(TUiObject* child) override;
    void DoRemoveObject(TUiObject* child) override;
    void ParentChanged() override;

private:
    void Detach();
    TCustomImageList* images_ = nullptr;
    HMENU menu_ = nullptr;
    std::vector<HBITMAP> pictures_;
    TForm* attachedTo_ = nullptr;
};

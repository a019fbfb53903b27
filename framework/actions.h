#pragma once
// Actions: a command with text, picture and enabled state shared by the
// menu items and buttons linked to it.
#include <functional>
#include <vector>

#include "framework/component.h"

class TActionList;
class TCustomImageList;

class TAction : public TComponent {
public:
    explicit TAction(TComponent* AOwner);
    ~TAction() override;

    const String& Text() const { return text_; }
    void SetText(const String& text);
    const String& Hint() const { return hint_; }
    void SetHint(const String& hint);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);

    TActionList* ActionList() const { return actionList_; }
    void SetActionList(TActionList* list);
    TCustomImageList* Images() const;  // the action list's images

    TNotifyEvent OnExecute;
    // Runs OnExecute (when enabled and assigned); true when it ran.
    virtual bool Execute();

    // Linked clients are told when text, picture or state change, and when
    // the action goes away (they must drop their pointer then).
    void AddClient(const void* client, std::function<void()> changed, std::function<void()> destroyed);
    void RemoveClient(const void* client);

private:
    friend class TActionList;
    void Changed();
    String text_;
    String hint_;
    int imageIndex_ = -1;
    bool enabled_ = true;
    bool visible_ = true;
    TActionList* actionList_ = nullptr;
    struct Client {
        const void* key;
        std::function<void()> changed;
        std::function<void()> destroyed;
    };
    std::vector<Client> clients_;
};

class TActionList : public TComponent {
public:
    explicit TActionList(TComponent* AOwner);
    ~TActionList() override;
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);
    int ActionCount() const { return static_cast<int>(actions_.size()); }
    TAction* Actions(int index) const;

private:
    friend class TAction;
    TCustomImageList* images_ = nullptr;
    std::vector<TAction*> actions_;
};

#include "framework/actions.h"

#include <algorithm>

#include "framework/imagelist.h"

TAction::TAction(TComponent* AOwner) : TComponent(AOwner) {}

TAction::~TAction() {
    SetActionList(nullptr);
    // Clients drop their link; take a copy since they unregister.
    auto clients = clients_;
    clients_.clear();
    for (auto& client : clients)
        if (client.destroyed) client.destroyed();
}

void TAction::SetText(const String& text) {
    if (text == text_) return;
    text_ = text;
    Changed();
}

void TAction::SetHint(const String& hint) {
    if (hint == hint_) return;
    hint_ = hint;
    Changed();
}

void TAction::SetImageIndex(int index) {
    if (index == imageIndex_) return;
    imageIndex_ = index;
    Changed();
}

void TAction::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Changed();
}

void TAction::SetVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    Changed();
}

void TAction::SetActionList(TActionList* list) {
    if (list == actionList_) return;
    if (actionList_) {
        auto& v = actionList_->actions_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    actionList_ = list;
    if (actionList_) actionList_->actions_.push_back(this);
    Changed();
}

TCustomImageList* TAction::Images() const { return actionList_ ? actionList_->Images() : nullptr; }

bool TAction::Execute() {
    if (!enabled_ || !OnExecute) return false;
    OnExecute(this);
    return true;
}

void TAction::AddClient(const void* client, std::function<void()> changed, std::function<void()> destroyed) {
    RemoveClient(client);
    clients_.push_back(Client{client, std::move(changed), std::move(destroyed)});
}

void TAction::RemoveClient(const void* client) {
    clients_.erase(std::remove_if(clients_.begin(), clients_.end(), [client](const Client& c) { return c.key == client; }),
                   clients_.end());
}

void TAction::Changed() {
    auto clients = clients_;
    for (auto& client : clients)
        if (client.changed) client.changed();
}

TActionList::TActionList(TComponent* AOwner) : TComponent(AOwner) {}

TActionList::~TActionList() {
    SetImages(nullptr);
    auto actions = actions_;
    for (TAction* action : actions) action->SetActionList(nullptr);
}

void TActionList::SetImages(TCustomImageList* images) {
    if (images == images_) return;
    if (images_) images_->RemoveChangeListener(this);
    images_ = images;
    if (images_)
        images_->AddChangeListener(
            this,
            [this] {
                for (TAction* a : actions_) a->Changed();
            },
            [this] {
                images_ = nullptr;
                for (TAction* a : actions_) a->Changed();
            });
    for (TAction* a : actions_) a->Changed();
}

TAction* TActionList::Actions(int index) const {
    if (index < 0 || index >= ActionCount()) return nullptr;
    return actions_[static_cast<std::size_t>(index)];
}

#include "framework/menus.h"

#include "framework/actions.h"
#include "framework/forms.h"
#include "framework/imagelist.h"
#include "framework/win32ui.h"

namespace {
UINT NextCommandId() {
    static UINT next = 0x4000;
    return next++;
}
}  // namespace

// ---- TMenuItem -----------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* AOwner) : TUiObject(AOwner), commandId_(NextCommandId()) {}

TMenuItem::~TMenuItem() {
    SetComponentState(ComponentState() | csDestroying);
    SetAction(nullptr);
    DeleteChildren();
    TMainMenu* menu = MainMenu();
    if (Parent()) Parent()->RemoveObject(this);
    if (menu) menu->Rebuild();
}

const String& TMenuItem::Text() const { return (action_ && text_.empty()) ? action_->Text() : text_; }

void TMenuItem::SetText(const String& text) {
    text_ = text;
    Changed();
}

void TMenuItem::SetAction(TAction* action) {
    if (action == action_) return;
    if (action_) action_->RemoveClient(this);
    action_ = action;
    if (action_)
        action_->AddClient(
            this, [this] { Changed(); },
            [this] {
                action_ = nullptr;
                Changed();
            });
    Changed();
}

int TMenuItem::ImageIndex() const {
    if (imageIndex_ >= 0) return imageIndex_;
    return action_ ? action_->ImageIndex() : -1;
}

void TMenuItem::SetImageIndex(int index) {
    imageIndex_ = index;
    Changed();
}

bool TMenuItem::Enabled() const { return enabled_ && (!action_ || action_->Enabled()); }

void TMenuItem::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Changed();
}

bool TMenuItem::Visible() const { return visible_ && (!action_ || action_->Visible()); }

void TMenuItem::SetVisible(bool visible) {
    visible_ = visible;
    Changed();
}

int TMenuItem::ItemsCount() const {
    int n = 0;
    for (TUiObject* child : ChildList())
        if (dynamic_cast<TMenuItem*>(child)) ++n;
    return n;
}

TMenuItem* TMenuItem::Items(int index) const {
    for (TUiObject* child : ChildList())
        if (auto* item = dynamic_cast<TMenuItem*>(child))
            if (index-- == 0) return item;
    return nullptr;
}

void TMenuItem::Click() {
    if (!Enabled()) return;
    if (OnClick) OnClick(this);
    else if (action_) action_->Execute();
}

TMainMenu* TMenuItem::MainMenu() const {
    for (TUiObject* p = Parent(); p; p = p->Parent())
        if (auto* menu = dynamic_cast<TMainMenu*>(p)) return menu;
    return nullptr;
}

void TMenuItem::DoAddObject(TUiObject*) { Changed(); }
void TMenuItem::DoRemoveObject(TUiObject*) {
    if (!(ComponentState() & csDestroying)) Changed();
}
void TMenuItem::ParentChanged() {}

void TMenuItem::Changed() {
    if (ComponentState() & csDestroying) return;
    if (TMainMenu* menu = MainMenu()) menu->Rebuild();
}

// ---- TMainMenu -------------------------------------------------------------------

TMainMenu::TMainMenu(TComponent* AOwner) : TUiObject(AOwner) {}

TMainMenu::~TMainMenu() {
    SetComponentState(ComponentState() | csDestroying);
    if (images_) images_->RemoveChangeListener(this);
    DeleteChildren();
    Detach();
    for (HBITMAP b : pictures_) DeleteObject(b);
}

void TMainMenu::SetImages(TCustomImageList* images) {
    if (images == images_) return;
    if (images_) images_->RemoveChangeListener(this);
    images_ = images;
    if (images_)
        images_->AddChangeListener(
            this, [this] { Rebuild(); },
            [this] {
                images_ = nullptr;
                Rebuild();
            });
    Rebuild();
}

int TMainMenu::ItemsCount() const {
    int n = 0;
    for (TUiObject* child : ChildList())
        if (dynamic_cast<TMenuItem*>(child)) ++n;
    return n;
}

TMenuItem* TMainMenu::Items(int index) const {
    for (TUiObject* child : ChildList())
        if (auto* item = dynamic_cast<TMenuItem*>(child))
            if (index-- == 0) return item;
    return nullptr;
}

bool TMainMenu::HasMnemonic(wchar_t key) const {
    for (int i = 0; i < ItemsCount(); ++i)
        if (Items(i)->Visible() && win32ui::MnemonicOf(Items(i)->Text()) == key) return true;
    return false;
}

TForm* TMainMenu::Form() const { return dynamic_cast<TForm*>(Parent()); }

void TMainMenu::DoAddObject(TUiObject*) { Rebuild(); }
void TMainMenu::DoRemoveObject(TUiObject*) {
    if (!(ComponentState() & csDestroying)) Rebuild();
}

void TMainMenu::ParentChanged() {
    Detach();
    if (TForm* form = Form()) {
        attachedTo_ = form;
        form->AttachMenu(this);
        Rebuild();
    }
}

void TMainMenu::Detach() {
    if (attachedTo_) {
        TForm* form = attachedTo_;
        attachedTo_ = nullptr;
        form->DetachMenu(this);
    }
    if (menu_) {
        DestroyMenu(menu_);
        menu_ = nullptr;
    }
}

namespace {

void AppendItems(HMENU menu, const TUiObject* parent, TCustomImageList* images, std::vector<HBITMAP>& pictures) {
    const int size = GetSystemMetrics(SM_CXSMICON);
    for (TUiObject* child : parent->ChildList()) {
        auto* item = dynamic_cast<TMenuItem*>(child);
        if (!item || !item->Visible()) continue;
        if (item->IsSeparator()) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STRING | MIIM_ID | MIIM_STATE;
        String text = item->Text();
        info.dwTypeData = text.data();
        info.wID = item->CommandId();
        info.fState = item->Enabled() ? MFS_ENABLED : MFS_DISABLED;
        if (item->ItemsCount() > 0) {
            HMENU sub = CreatePopupMenu();
            AppendItems(sub, item, images, pictures);
            info.fMask |= MIIM_SUBMENU;
            info.hSubMenu = sub;
        }
        if (images && item->ImageIndex() >= 0 && dynamic_cast<const TMenuItem*>(parent)) {
            if (TBitmap* picture = images->Bitmap(TSize{size, size}, item->ImageIndex())) {
                HBITMAP bitmap = picture->CreateHBitmap();
                pictures.push_back(bitmap);
                info.fMask |= MIIM_BITMAP;
                info.hbmpItem = bitmap;
            }
        }
        InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &info);
    }
}

}  // namespace

void TMainMenu::Rebuild() {
    if (ComponentState() & csDestroying) return;
    TForm* form = attachedTo_;
    HMENU fresh = CreateMenu();
    std::vector<HBITMAP> pictures;
    AppendItems(fresh, this, images_, pictures);
    HMENU old = menu_;
    menu_ = fresh;
    if (form && form->WindowHandle()) {
        SetMenu(form->WindowHandle(), menu_);
        DrawMenuBar(form->WindowHandle());
        form->MenuChanged();
    }
    if (old) DestroyMenu(old);
    for (HBITMAP b : pictures_) DeleteObject(b);
    pictures_ = std::move(pictures);
}

static TMenuItem* FindIn(const TUiObject* parent, UINT id) {
    for (TUiObject* child : parent->ChildList())
        if (auto* item = dynamic_cast<TMenuItem*>(child)) {
            if (item->CommandId() == id) return item;
            if (TMenuItem* found = FindIn(item, id)) return found;
        }
    return nullptr;
}

TMenuItem* TMainMenu::FindItemByCommand(UINT id) const { return FindIn(this, id); }

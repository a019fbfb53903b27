#include "framework/imagelist.h"

#include <algorithm>

TCustomImageList::TCustomImageList(TComponent* AOwner) : TComponent(AOwner) {}

TCustomImageList::~TCustomImageList() {
    auto listeners = listeners_;
    listeners_.clear();
    for (auto& l : listeners)
        if (l.destroyed) l.destroyed();
}

int TCustomImageList::Add(const TBitmap& picture) {
    sources_.push_back(picture);
    Changed();
    return Count() - 1;
}

void TCustomImageList::Replace(int index, const TBitmap& picture) {
    if (index < 0 || index >= Count()) return;
    sources_[static_cast<std::size_t>(index)] = picture;
    Changed();
}

void TCustomImageList::Clear() {
    sources_.clear();
    Changed();
}

const TBitmap* TCustomImageList::Source(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return &sources_[static_cast<std::size_t>(index)];
}

TBitmap* TCustomImageList::Bitmap(TSize size, int index) {
    const TBitmap* source = Source(index);
    if (!source || source->IsEmpty() || size.cx <= 0 || size.cy <= 0) return nullptr;
    auto key = std::make_tuple(index, size.cx, size.cy);
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        auto scaled = std::make_unique<TBitmap>(source->Width() == size.cx && source->Height() == size.cy
                                                    ? *source
                                                    : source->Scaled(size.cx, size.cy));
        it = cache_.emplace(key, std::move(scaled)).first;
    }
    return it->second.get();
}

bool TCustomImageList::Draw(HDC dc, const RECT& rect, int index, bool enabled) {
    TBitmap* picture = Bitmap(TSize{rect.right - rect.left, rect.bottom - rect.top}, index);
    if (!picture) return false;
    picture->Draw(dc, rect.left, rect.top, picture->Width(), picture->Height(), !enabled);
    return true;
}

void TCustomImageList::AddChangeListener(const void* key, std::function<void()> changed, std::function<void()> destroyed) {
    RemoveChangeListener(key);
    listeners_.push_back(Listener{key, std::move(changed), std::move(destroyed)});
}

void TCustomImageList::RemoveChangeListener(const void* key) {
    listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(), [key](const Listener& l) { return l.key == key; }),
                     listeners_.end());
}

void TCustomImageList::Changed() {
    cache_.clear();
    auto listeners = listeners_;
    for (auto& l : listeners)
        if (l.changed) l.changed();
}

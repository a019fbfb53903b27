#pragma once
// Image lists: pictures addressed by index, delivered at any size.
#include <functional>
#include <map>
#include <tuple>
#include <memory>
#include <vector>

#include "framework/component.h"
#include "framework/graphics.h"

class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* AOwner);
    ~TCustomImageList() override;

    int Count() const { return static_cast<int>(sources_.size()); }
    int Add(const TBitmap& picture);              // returns the new index
    void Replace(int index, const TBitmap& picture);
    void Clear();
    const TBitmap* Source(int index) const;       // nullptr outside the list

    // The picture at index scaled to size; owned by the list (valid until
    // the list changes). nullptr when the list has no picture there.
    TBitmap* Bitmap(TSize size, int index);
    TBitmap* Bitmap(int width, int height, int index) { return Bitmap(TSize{width, height}, index); }
    // Paints picture index into the rectangle; false when there is none.
    bool Draw(HDC dc, const RECT& rect, int index, bool enabled = true);

    // Clients (glyphs, menus, buttons) are told when pictures change and
    // when the list goes away (they must drop their pointer then).
    void AddChangeListener(const void* key, std::function<void()> changed, std::function<void()> destroyed);
    void RemoveChangeListener(const void* key);

private:
    void Changed();
    std::vector<TBitmap> sources_;
    std::map<std::tuple<int, int, int>, std::unique_ptr<TBitmap>> cache_;
    struct Listener {
        const void* key;
        std::function<void()> changed;
        std::function<void()> destroyed;
    };
    std::vector<Listener> listeners_;
};

class TImageList : public TCustomImageList {
public:
    explicit TImageList(TComponent* AOwner) : TCustomImageList(AOwner) {}
};

#include "framework/alignment.h"

#include <algorithm>

namespace {

bool Is(TAlignLayout a, std::initializer_list<TAlignLayout> set) {
    return std::find(set.begin(), set.end(), a) != set.end();
}

}  // namespace

void AlignChildren(const std::vector<TUiObject*>& children, TRect area, const TBounds& padding) {
    area.Left += padding.Left();
    area.Top += padding.Top();
    area.Right -= padding.Right();
    area.Bottom -= padding.Bottom();
    const TRect full = area;
    std::vector<TControl*> controls;
    for (TUiObject* child : children)
        if (auto* c = dynamic_cast<TControl*>(child); c && c->Visible() && c->Align() != TAlignLayout::None) controls.push_back(c);

    auto pass = [&](std::initializer_list<TAlignLayout> kinds) {
        for (TControl* c : controls) {
            if (!Is(c->Align(), kinds)) continue;
            const TBounds& m = *c->Margins();
            const int w = c->Width(), h = c->Height();
            const int innerW = area.Width() - m.Left() - m.Right();
            const int innerH = area.Height() - m.Top() - m.Bottom();
            switch (c->Align()) {
            case TAlignLayout::Top:
            case TAlignLayout::MostTop:
                c->SetBounds(area.Left + m.Left(), area.Top + m.Top(), innerW, h);
                area.Top += h + m.Top() + m.Bottom();
                break;
            case TAlignLayout::Bottom:
            case TAlignLayout::MostBottom:
                c->SetBounds(area.Left + m.Left(), area.Bottom - m.Bottom() - h, innerW, h);
                area.Bottom -= h + m.Top() + m.Bottom();
                break;
            case TAlignLayout::Left:
            case TAlignLayout::MostLeft:
                c->SetBounds(area.Left + m.Left(), area.Top + m.Top(), w, innerH);
                area.Left += w + m.Left() + m.Right();
                break;
            case TAlignLayout::Right:
            case TAlignLayout::MostRight:
                c->SetBounds(area.Right - m.Right() - w, area.Top + m.Top(), w, innerH);
                area.Right -= w + m.Left() + m.Right();
                break;
            case TAlignLayout::Client:
                c->SetBounds(area.Left + m.Left(), area.Top + m.Top(), innerW, innerH);
                break;
            case TAlignLayout::Contents:
                c->SetBounds(full.Left + m.Left(), full.Top + m.Top(), full.Width() - m.Left() - m.Right(),
                             full.Height() - m.Top() - m.Bottom());
                break;
            case TAlignLayout::Center:
                c->SetBounds(area.Left + (area.Width() - w) / 2, area.Top + (area.Height() - h) / 2, w, h);
                break;
            case TAlignLayout::VertCenter:
                c->SetBounds(area.Left + m.Left(), area.Top + (area.Height() - h) / 2, innerW, h);
                break;
            case TAlignLayout::HorzCenter:
                c->SetBounds(area.Left + (area.Width() - w) / 2, area.Top + m.Top(), w, innerH);
                break;
            case TAlignLayout::Horizontal:
                c->SetBounds(area.Left + m.Left(), c->Position()->Y(), innerW, h);
                break;
            case TAlignLayout::Vertical:
                c->SetBounds(c->Position()->X(), area.Top + m.Top(), w, innerH);
                break;
            default:
                break;
            }
        }
    };
    pass({TAlignLayout::MostTop, TAlignLayout::MostBottom});
    pass({TAlignLayout::MostLeft, TAlignLayout::MostRight});
    pass({TAlignLayout::Top, TAlignLayout::Bottom});
    pass({TAlignLayout::Left, TAlignLayout::Right});
    pass({TAlignLayout::Client, TAlignLayout::Contents});
    pass({TAlignLayout::Center, TAlignLayout::VertCenter, TAlignLayout::HorzCenter, TAlignLayout::Horizontal,
          TAlignLayout::Vertical});
}

std::vector<TControl*> TabChildren(const TUiObject* parent) {
    std::vector<TControl*> list;
    for (TUiObject* child : parent->ChildList())
        if (auto* c = dynamic_cast<TControl*>(child); c && c->TabOrder() >= 0) list.push_back(c);
    std::stable_sort(list.begin(), list.end(), [](TControl* a, TControl* b) { return a->TabOrder() < b->TabOrder(); });
    return list;
}

void RenumberTabOrders(TUiObject* parent, TControl* moved, int newOrder) {
    std::vector<TControl*> list = TabChildren(parent);
    if (moved) {
        list.erase(std::remove(list.begin(), list.end(), moved), list.end());
        newOrder = std::clamp(newOrder, 0, static_cast<int>(list.size()));
        list.insert(list.begin() + newOrder, moved);
    }
    for (std::size_t i = 0; i < list.size(); ++i) list[i]->tabOrder_ = static_cast<int>(i);
}

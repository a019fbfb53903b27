#include "support/linkedlist.h"

#include <cstdint>
#include <cstdio>
#include <utility>

TLinkedList::~TLinkedList()
{
    FreeChain(head_);
}

// ---- chain helpers -------------------------------------------------------------

TListNode* TLinkedList::Step(TListNode* node, int steps)
{
    for (; steps > 0; --steps) node = node->Next;
    for (; steps < 0; ++steps) node = node->Prev;
    return node;
}

TListNode* TLinkedList::Walk(int i) const
{
    return Step(cursor_.Node, i - cursor_.Index);
}

void TLinkedList::LinkChainBefore(TListNode* first, TListNode* last, TListNode* before)
{
    TListNode* after = before;
    TListNode* prev = before != nullptr ? before->Prev : tail_;
    first->Prev = prev;
    last->Next = after;
    if (prev != nullptr) prev->Next = first;
    else head_ = first;
    if (after != nullptr) after->Prev = last;
    else tail_ = last;
}

void TLinkedList::UnlinkChain(TListNode* first, TListNode* last)
{
    if (first->Prev != nullptr) first->Prev->Next = last->Next;
    else head_ = last->Next;
    if (last->Next != nullptr) last->Next->Prev = first->Prev;
    else tail_ = first->Prev;
    first->Prev = nullptr;
    last->Next = nullptr;
}

void TLinkedList::FreeChain(TListNode* first)
{
    while (first != nullptr) {
        TListNode* next = first->Next;
        delete first;
        first = next;
    }
}

void TLinkedList::Reset()
{
    head_ = tail_ = nullptr;
    count_ = 0;
    cursor_ = TListCursor{};
}

// Frees node i; the cursor keeps its index when it stood on the node (or
// steps back from a removed last node) and otherwise follows its node.
void TLinkedList::RemoveNode(int i, TListNode* node)
{
    if (node == cursor_.Node) {
        if (node->Next != nullptr) cursor_.Node = node->Next;
        else cursor_ = {i - 1, node->Prev};
    } else if (i < cursor_.Index) {
        --cursor_.Index;
    }
    UnlinkChain(node, node);
    delete node;
    if (--count_ == 0) cursor_ = TListCursor{};
}

void TLinkedList::RemoveRun(int a, int n, bool headOnEnd)
{
    int b = a + n - 1;
    TListNode* first = Walk(a);
    TListNode* last = Step(first, n - 1);
    TListNode* following = last->Next;
    int k = cursor_.Index;
    UnlinkChain(first, last);
    FreeChain(first);
    count_ -= n;
    if (count_ == 0) cursor_ = TListCursor{};
    else if (k > b) cursor_.Index -= n;
    else if (k >= a) {
        if (following != nullptr) cursor_ = {a, following};
        else if (headOnEnd) cursor_ = {0, head_};
        else cursor_ = {a - 1, tail_};
    }
}

// Detaches other's whole chain, leaving it empty.
void TLinkedList::TakeAll(TLinkedList& other, int& otherCount, TListNode*& first, TListNode*& last)
{
    otherCount = other.count_;
    first = other.head_;
    last = other.tail_;
    other.Reset();
}

// ---- whole list ----------------------------------------------------------------

int TLinkedList::Clear()
{
    FreeChain(head_);
    Reset();
    return 0;
}

int TLinkedList::CountNodes() const
{
    int n = 0;
    for (const TListNode* node = head_; node != nullptr; node = node->Next) ++n;
    return n;
}

int TLinkedList::CountFrom(const TListNode* node, const TListNode* stop)
{
    if (node == nullptr) return 0;
    int steps = 0;
    do {
        ++steps;
        node = node->Next;
    } while (node != nullptr && node != stop);
    return steps;
}

int TLinkedList::Dump()
{
    std::printf("- pointers to objects in the list ----------\n");
    for (int i = 0; i < count_; ++i) std::printf("List->ItemByPos(%i):%p\n", i, ItemByPos(i));
    std::fflush(stdout);
    return 0;
}

// ---- adding --------------------------------------------------------------------

int TLinkedList::Add(void* item)
{
    auto* node = new TListNode{nullptr, nullptr, item};
    LinkChainBefore(node, node, nullptr);
    if (count_++ == 0) cursor_ = {0, node};
    return 0;
}

int TLinkedList::AddFirst(void* item)
{
    auto* node = new TListNode{nullptr, nullptr, item};
    LinkChainBefore(node, node, head_);
    if (count_++ == 0 || cursor_.Index == 0) cursor_ = {0, node};
    else ++cursor_.Index;
    return 0;
}

int TLinkedList::Insert(int i, void* item)
{
    if (!InRange(i)) return -1;
    TListNode* at = Walk(i);
    auto* node = new TListNode{nullptr, nullptr, item};
    LinkChainBefore(node, node, at);
    ++count_;
    if (i == cursor_.Index) cursor_.Node = node;
    else if (i < cursor_.Index) ++cursor_.Index;
    return 0;
}

#ifndef KELVARA_UNINSTALLER
int TLinkedList::SetItemByPos(int i, void* item)
{
    if (!InRange(i)) return -1;
    Walk(i)->Data = item;
    return 0;
}
#endif

// ---- reading ---------------------------------------------------------------

void* TLinkedList::ItemByPos(int i)
{
    if (!InRange(i)) return nullptr;
    TListNode* node = Walk(i);
#ifdef KELVARA_UNINSTALLER
    cursor_ = {i, node};
#endif
    return node->Data;
}

TListNode* TLinkedList::NodeByPos(int i) const
{
    return InRange(i) ? Walk(i) : nullptr;
}

void* TLinkedList::PeekFirst() const
{
    return head_ != nullptr ? head_->Data : nullptr;
}

void* TLinkedList::PeekLast() const
{
    return tail_ != nullptr ? tail_->Data : nullptr;
}

int TLinkedList::IndexOf(const void* item) const
{
    if (count_ == 0) return -1;
    if (cursor_.Node->Data == item) return cursor_.Index;
    int i = 0;
    for (const TListNode* node = head_; node != nullptr; node = node->Next, ++i)
        if (node->Data == item) return i;
    return -1;
}

// ---- removing ----------------------------------------------------------------

void* TLinkedList::RemoveFirst()
{
    if (count_ == 0) return nullptr;
    void* item = head_->Data;
    RemoveNode(0, head_);
    return item;
}

void* TLinkedList::RemoveLast()
{
    if (count_ == 0) return nullptr;
    void* item = tail_->Data;
    RemoveNode(count_ - 1, tail_);
    return item;
}

int TLinkedList::DeleteFirst()
{
    if (count_ == 0) return -1;
    RemoveNode(0, head_);
    return 0;
}

int TLinkedList::DeleteLast()
{
    if (count_ == 0) return -1;
    RemoveNode(count_ - 1, tail_);
    return 0;
}

int TLinkedList::Delete(int i)
{
    if (!InRange(i)) return -1;
    RemoveNode(i, Walk(i));
    return 0;
}

int TLinkedList::DeleteFrom(int a)
{
    if (!InRange(a)) return -1;
    RemoveRun(a, count_ - a, false);
    return 0;
}

int TLinkedList::DeleteThrough(int a)
{
    if (!InRange(a)) return -1;
    int k = cursor_.Index;
    TListNode* last = Walk(a);
    TListNode* first = head_;
    UnlinkChain(first, last);
    FreeChain(first);
    count_ -= a + 1;
    if (count_ == 0) cursor_ = TListCursor{};
    else if (k <= a) cursor_ = {0, head_};
    else cursor_.Index -= a + 1;
    return 0;
}

int TLinkedList::DeleteRange(int a, int b)
{
    if (a > b) return -1;
    if (a == b) return InRange(a) ? Delete(a) : -2;
    if (!InRange(a) || !InRange(b)) return -3;
    RemoveRun(a, b - a + 1, true);
    return 0;
}

int TLinkedList::DeleteCount(int a, int n)
{
    // Refused before anything changes, a count beyond the list included.
    if (!InRange(a) || n <= 0 || std::int64_t{a} + n > count_) return -1;
    RemoveRun(a, n, false);
    return 0;
}

int TLinkedList::DeleteCountClamped(int a, int n)
{
    if (!InRange(a) || n <= 0) return -1;
    RemoveRun(a, n < count_ - a ? n : count_ - a, false);
    return 0;
}

#ifndef KELVARA_UNINSTALLER
int TLinkedList::SetCount(int n)
{
    if (n <= 0) return Clear();
    while (count_ < n) Add(nullptr);
    if (n < count_) DeleteFrom(n);
    return 0;
}
#endif

int TLinkedList::Pack()
{
    bool removed = false;
    TListNode* node = head_;
    int i = 0;
    while (node != nullptr) {
        TListNode* next = node->Next;
        if (node->Data == nullptr) {
            RemoveNode(i, node);
            removed = true;
        } else {
            ++i;
        }
        node = next;
    }
    return removed ? 0 : 1;
}

// ---- reordering ----------------------------------------------------------------

int TLinkedList::Exchange(int a, int b)
{
    if (!InRange(a) || !InRange(b)) return -1;
    if (a == b) return -2;
    if (a > b) std::swap(a, b);
    TListNode* x = Walk(a);
    TListNode* y = Walk(b);
    // y before x, then x where y was; also right for neighbours.
    TListNode* afterY = y->Next;
    UnlinkChain(y, y);
    LinkChainBefore(y, y, x);
    UnlinkChain(x, x);
    LinkChainBefore(x, x, afterY);
    if (cursor_.Index == a) cursor_.Node = y;
    else if (cursor_.Index == b) cursor_.Node = x;
    return 0;
}

int TLinkedList::Move(int a, int b)
{
    if (!InRange(a)) return -1;
    if (a == b) return -2;
    if (!InRange(b)) return -3;
    TListNode* node = Walk(a);
    TListNode* target = Walk(b);
    TListNode* before = b > a ? target->Next : target;
    UnlinkChain(node, node);
    LinkChainBefore(node, node, before);
    // The cursor keeps its index: find the node now there from the moved one.
    int k = cursor_.Index;
    if (k >= (a < b ? a : b) && k <= (a < b ? b : a)) cursor_.Node = Step(node, k - b);
    return 0;
}

int TLinkedList::MoveRange(int a, int b, int c)
{
    if (!InRange(a) || !InRange(b)) return -1;
    if (b < a) return -2;
    if (!InRange(c)) return -3;
    if (c >= a && c <= b) return -4;
    if (c == b + 1) return 0;
    int n = b - a + 1;
    TListNode* first = Walk(a);
    TListNode* last = Step(first, n - 1);
    TListNode* target = Walk(c);
    UnlinkChain(first, last);
    LinkChainBefore(first, last, target);
    int& k = cursor_.Index;
    if (c < a) {
        if (k == c) cursor_.Node = first;
        else if (k >= a && k <= b) k -= a - c;
        else if (k > c && k < a) k += n;
    } else {
        if (k >= a && k <= b) k += c - n - a;
        else if (k > b && k < c) k -= n;
    }
    return 0;
}

int TLinkedList::ExchangeRanges(int a, int b, int c, int d)
{
    if (a < 0 || c < 0 || b >= count_ || d >= count_ || a > b || c > d) return -1;
    if (c < a) {
        std::swap(a, c);
        std::swap(b, d);
    }
    if (b >= c) return -1;  // overlapping blocks
    TListNode* firstA = Walk(a);
    TListNode* lastA = Step(firstA, b - a);
    TListNode* firstC = Walk(c);
    TListNode* lastC = Step(firstC, d - c);
    TListNode* afterC = lastC->Next;
    UnlinkChain(firstC, lastC);
    LinkChainBefore(firstC, lastC, firstA);
    UnlinkChain(firstA, lastA);
    LinkChainBefore(firstA, lastA, afterC);
    int k = cursor_.Index;
    if (k >= a && k <= d) cursor_.Node = Step(firstC, k - a);
    return 0;
}

int TLinkedList::Reverse()
{
    if (count_ == 0) return -1;
    int k = cursor_.Index;
    TListNode* mirror = Step(cursor_.Node, count_ - 1 - 2 * k);
    for (TListNode* node = head_; node != nullptr; node = node->Prev) std::swap(node->Next, node->Prev);
    std::swap(head_, tail_);
    cursor_.Node = mirror;
    return 0;
}

// ---- between lists -----------------------------------------------------------

int TLinkedList::AppendList(TLinkedList* other)
{
    if (other == nullptr || other == this) return -1;
    if (other->count_ == 0) return 0;
    TListCursor otherCursor = other->cursor_;
    int n;
    TListNode *first, *last;
    TakeAll(*other, n, first, last);
    if (count_ == 0) cursor_ = otherCursor;
    LinkChainBefore(first, last, nullptr);
    count_ += n;
    return 0;
}

int TLinkedList::PrependList(TLinkedList* other)
{
    if (other == nullptr || other == this) return -1;
    if (other->count_ == 0) return 0;
    TListCursor otherCursor = other->cursor_;
    int n;
    TListNode *first, *last;
    TakeAll(*other, n, first, last);
    if (count_ == 0) cursor_ = otherCursor;
    else cursor_.Index += n;
    LinkChainBefore(first, last, head_);
    count_ += n;
    return 0;
}

int TLinkedList::InsertList(int i, TLinkedList* other)
{
    if (other == nullptr || other == this || !InRange(i)) return -1;
    if (other->count_ == 0) return 0;
    TListNode* at = Walk(i);
    int n;
    TListNode *first, *last;
    TakeAll(*other, n, first, last);
    LinkChainBefore(first, last, at);
    count_ += n;
    if (cursor_.Index >= i) cursor_.Index += n;
    return 0;
}

int TLinkedList::MoveRangeFrom(int a, TLinkedList* other, int b, int c)
{
    if (other == nullptr || other == this || !InRange(a)) return -1;
    if (b < 0 || c >= other->count_) return -2;
    if (c < b) return -3;
    int n = c - b + 1;
    TListNode* at = Walk(a);
    TListNode* first = other->Walk(b);
    TListNode* last = Step(first, n - 1);
    // Other loses the run as a counted delete would, without freeing it.
    TListNode* following = last->Next;
    int k = other->cursor_.Index;
    other->UnlinkChain(first, last);
    other->count_ -= n;
    if (other->count_ == 0) other->cursor_ = TListCursor{};
    else if (k > c) other->cursor_.Index -= n;
    else if (k >= b) other->cursor_ = following != nullptr ? TListCursor{b, following} : TListCursor{b - 1, other->tail_};

    LinkChainBefore(first, last, at);
    count_ += n;
    if (cursor_.Index == a) cursor_.Node = first;
    else if (cursor_.Index > a) cursor_.Index += n;
    return 0;
}

int TLinkedList::MoveFrom(TLinkedList* other)
{
    if (other == nullptr || other == this) return -1;
    Clear();
    TListCursor otherCursor = other->cursor_;
    TListNode *first, *last;
    TakeAll(*other, count_, first, last);
    head_ = first;
    tail_ = last;
    cursor_ = otherCursor;
    return 0;
}

int TLinkedList::AppendCopy(const TLinkedList* other)
{
    if (other == nullptr) return -1;
    // Counted first: copying the list onto itself appends each item once.
    int n = other->count_;
    const TListNode* node = other->head_;
    for (int i = 0; i < n; ++i, node = node->Next) Add(node->Data);
    return 0;
}

std::unique_ptr<TLinkedList> TLinkedList::ExtractRange(int a, int b)
{
    auto result = std::make_unique<TLinkedList>();
    if (a < 0 || b < a || b >= count_) return result;
    int n = b - a + 1;
    TListNode* first = Walk(a);
    TListNode* last = Step(first, n - 1);
    int k = cursor_.Index;
    bool cursorInside = k >= a && k <= b;
    TListNode* cursorNode = cursor_.Node;
    UnlinkChain(first, last);
    count_ -= n;

    result->head_ = first;
    result->tail_ = last;
    result->count_ = n;
    result->cursor_ = cursorInside ? TListCursor{k - a, cursorNode} : TListCursor{0, first};

    if (count_ == 0) cursor_ = TListCursor{};
    else if (cursorInside) cursor_ = {0, head_};
    else if (k > b) cursor_.Index -= n;
    return result;
}

std::unique_ptr<TLinkedList> TLinkedList::CopyItem(int a) const
{
    auto result = std::make_unique<TLinkedList>();
    if (InRange(a)) result->Add(Walk(a)->Data);
    return result;
}

std::unique_ptr<TLinkedList> TLinkedList::CopyRange(int a, int b) const
{
    if (a < 0 || b < a || a >= count_ || b >= count_) return nullptr;
    auto result = std::make_unique<TLinkedList>();
    const TListNode* node = Walk(a);
    for (int i = a; i <= b; ++i, node = node->Next) result->Add(node->Data);
    return result;
}

std::unique_ptr<TLinkedList> TLinkedList::Clone() const
{
    auto result = std::make_unique<TLinkedList>();
    for (const TListNode* node = head_; node != nullptr; node = node->Next) {
        result->Add(node->Data);
        if (node == cursor_.Node) result->cursor_ = {cursor_.Index, result->tail_};
    }
    return result;
}

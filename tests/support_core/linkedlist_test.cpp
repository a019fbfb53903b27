// Built into the server's and the uninstaller's test programs: the
// uninstaller's list moves its cursor on ItemByPos and lacks SetCount and
// SetItemByPos; everything else must behave the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "support/linkedlist.h"

#ifdef KELVARA_UNINSTALLER
// The suite takes the list's name for the build, so results from the server's and the
// uninstaller's test programs can be told apart while the same tests run against TLinkedList.
#define LINKED_LIST UninstallerLinkedList
#else
#define LINKED_LIST LinkedList
#endif

namespace {

// Items are addresses into this array, so two items are equal only when they name the same letter;
// the list stores nothing but these pointers.
char pool[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Maps a layout letter from 'A' to 'Z' to its fixed address in pool, and '.' to a null item.
void* I(char letter)
{
    return letter == '.' ? nullptr : &pool[letter - 'A'];
}

// The reverse of I: reads the letter an item points at, or gives '.' for null.
char Letter(const void* item)
{
    return item == nullptr ? '.' : *static_cast<const char*>(item);
}

// Builds a list from letters ('.' a null item) with the cursor on the
// letter in brackets (default: the first), using only public operations.
void Build(TLinkedList& list, const std::string& layout)
{
    // For "A[B]C" the letters are "ABC" with cursor 1; without brackets the cursor stays at 0.
    std::string letters;
    int cursor = 0;
    for (char c : layout) {
        if (c == '[') cursor = static_cast<int>(letters.size());
        else if (c != ']') letters += c;
    }
    // The letters from the cursor on go in first, so the first Add on the empty list puts the
    // cursor on the bracketed letter. For "A[B]C" the list holds B, C with the cursor on B.
    for (std::size_t i = static_cast<std::size_t>(cursor); i < letters.size(); ++i) list.Add(I(letters[i]));
    TLinkedList front;
    for (int i = 0; i < cursor; ++i) front.Add(I(letters[static_cast<std::size_t>(i)]));
    // The earlier letters go in front, and PrependList keeps the target's cursor on its node, so
    // "A[B]C" ends with the cursor on B at index 1. With the cursor at 0, front stays empty and
    // prepending it changes nothing.
    list.PrependList(&front);
}

// The list as letters with the cursor's letter in brackets, after checking
// every link, the count and that the cursor's node really stands at its index.
std::string Show(const TLinkedList& list)
{
    // An empty list must agree on every view: cursor index -1, no nodes, no first item.
    int n = list.GetCount();
    int k = list.GetCursorIndex();
    if (n == 0) {
        bool clean = k == -1 && list.CountNodes() == 0 && list.PeekFirst() == nullptr && list.IsEmpty();
        return clean ? "" : "BROKEN empty list";
    }
    if (k < 0 || k >= n) return "BROKEN cursor index " + std::to_string(k);
    TListNode* head = list.NodeByPos(k);  // zero steps: the cursor's own node
    // Walks back from the cursor's node as many steps as its index. Reaching a null Prev too
    // early, or missing it at the end, means the node is not where the index says.
    for (int i = 0; i < k; ++i) {
        if (head->Prev == nullptr) return "BROKEN cursor node is not at its index";
        head = head->Prev;
    }
    if (head->Prev != nullptr) return "BROKEN cursor node is not at its index";
    std::string text;
    const TListNode* prev = nullptr;
    int i = 0;
    // The forward walk checks each back link, stops once it passes Count in case the links run on,
    // and brackets the letter at the cursor index.
    for (const TListNode* node = head; node != nullptr; prev = node, node = node->Next, ++i) {
        if (node->Prev != prev) return "BROKEN back link";
        if (i > n) return "BROKEN more nodes than Count";
        char c = Letter(node->Data);
        text += i == k ? std::string("[") + c + "]" : std::string(1, c);
    }
    // Count, the nodes reached by walking and CountNodes must agree, and the last node and the
    // first and last items must match what the walk found.
    if (i != n || list.CountNodes() != n) return "BROKEN Count";
    if (list.NodeByPos(n - 1) != prev || list.PeekLast() != prev->Data || list.PeekFirst() != head->Data)
        return "BROKEN tail";
    return text;
}

// One cursor-aware case: the layout before, the operation with its expected return code, and the
// layout after, all in Build's notation.
struct Case {
    const char* name;
    const char* before;
    std::function<int(TLinkedList&)> op;
    int code;
    const char* after;
};

void RunCases(const std::vector<Case>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLinkedList list;
        Build(list, c.before);
        // Confirms Build gave the intended layout, so a failure after the operation points at the
        // operation and not at the setup.
        ASSERT_EQ(Show(list), c.before);
        EXPECT_EQ(c.op(list), c.code);
        EXPECT_EQ(Show(list), c.after);
    }
}

} // namespace

// Failing operations on an empty list give -1 or null. Pack answers 1, as it does whenever there
// is nothing to remove, and Clear answers 0.
TEST(LINKED_LIST, NewListIsEmptyEverywhere)
{
    TLinkedList list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetCursorIndex(), -1);
    EXPECT_EQ(list.ItemByPos(0), nullptr);
    EXPECT_EQ(list.NodeByPos(0), nullptr);
    EXPECT_EQ(list.PeekFirst(), nullptr);
    EXPECT_EQ(list.PeekLast(), nullptr);
    EXPECT_EQ(list.RemoveFirst(), nullptr);
    EXPECT_EQ(list.RemoveLast(), nullptr);
    EXPECT_EQ(list.DeleteFirst(), -1);
    EXPECT_EQ(list.DeleteLast(), -1);
    EXPECT_EQ(list.Reverse(), -1);
    EXPECT_EQ(list.Pack(), 1);
    EXPECT_EQ(list.IndexOf(I('A')), -1);
    EXPECT_EQ(list.Clear(), 0);
    EXPECT_EQ(Show(list), "");
}

TEST(LINKED_LIST, AddingAndInserting)
{
    // Add, AddLast and AddEmpty append and leave the cursor alone, except that the first node of
    // an empty list takes the cursor. AddFirst and Insert keep the cursor's index: a new node
    // landing at that index takes the cursor, and otherwise the cursor stays with its node. Insert
    // only works before an existing node; at Count or in an empty list it returns -1.
    RunCases({
        {"Add to empty", "", [](TLinkedList& l) { return l.Add(I('G')); }, 0, "[G]"},
        {"Add keeps the cursor", "A[B]C", [](TLinkedList& l) { return l.Add(I('G')); }, 0, "A[B]CG"},
        {"AddLast", "[A]", [](TLinkedList& l) { return l.AddLast(I('G')); }, 0, "[A]G"},
        {"AddEmpty", "[A]", [](TLinkedList& l) { return l.AddEmpty(); }, 0, "[A]."},
        {"AddFirst to empty", "", [](TLinkedList& l) { return l.AddFirst(I('G')); }, 0, "[G]"},
        {"AddFirst, cursor at 0 takes the new head", "[A]B", [](TLinkedList& l) { return l.AddFirst(I('G')); }, 0,
         "[G]AB"},
        {"AddFirst, cursor follows", "A[B]", [](TLinkedList& l) { return l.AddFirst(I('G')); }, 0, "GA[B]"},
        {"Insert at the cursor takes the new node", "A[B]C", [](TLinkedList& l) { return l.Insert(1, I('G')); }, 0,
         "A[G]BC"},
        {"Insert below the cursor", "A[B]C", [](TLinkedList& l) { return l.Insert(0, I('G')); }, 0, "GA[B]C"},
        {"Insert above the cursor", "A[B]C", [](TLinkedList& l) { return l.Insert(2, I('G')); }, 0, "A[B]GC"},
        {"Insert at Count cannot append", "A[B]C", [](TLinkedList& l) { return l.Insert(3, I('G')); }, -1, "A[B]C"},
        {"Insert into an empty list", "", [](TLinkedList& l) { return l.Insert(0, I('G')); }, -1, ""},
        {"Insert at -1", "[A]", [](TLinkedList& l) { return l.Insert(-1, I('G')); }, -1, "[A]"},
    });
}

TEST(LINKED_LIST, RemovingSingleNodes)
{
    // Deleting the cursor's node moves the cursor to the following node, or back to the previous
    // one when it was the last. Deleting elsewhere leaves the cursor on its node. RemoveFirst and
    // RemoveLast return the removed item, checked here through its letter.
    RunCases({
        {"Delete the cursor's node takes the following", "A[B]C", [](TLinkedList& l) { return l.Delete(1); }, 0,
         "A[C]"},
        {"Delete the cursor's last node steps back", "AB[C]", [](TLinkedList& l) { return l.Delete(2); }, 0, "A[B]"},
        {"Delete below the cursor", "A[B]C", [](TLinkedList& l) { return l.Delete(0); }, 0, "[B]C"},
        {"Delete above the cursor", "A[B]C", [](TLinkedList& l) { return l.Delete(2); }, 0, "A[B]"},
        {"Delete the only node", "[A]", [](TLinkedList& l) { return l.Delete(0); }, 0, ""},
        {"Delete at Count", "A[B]C", [](TLinkedList& l) { return l.Delete(3); }, -1, "A[B]C"},
        {"Delete at -1", "A[B]C", [](TLinkedList& l) { return l.Delete(-1); }, -1, "A[B]C"},
        {"DeleteFirst, cursor at 0", "[A]BC", [](TLinkedList& l) { return l.DeleteFirst(); }, 0, "[B]C"},
        {"DeleteFirst, cursor follows", "A[B]C", [](TLinkedList& l) { return l.DeleteFirst(); }, 0, "[B]C"},
        {"DeleteLast on the cursor", "AB[C]", [](TLinkedList& l) { return l.DeleteLast(); }, 0, "A[B]"},
        {"DeleteLast elsewhere", "A[B]C", [](TLinkedList& l) { return l.DeleteLast(); }, 0, "A[B]"},
        {"RemoveFirst gives the item", "A[B]", [](TLinkedList& l) { return int{Letter(l.RemoveFirst())}; }, 'A',
         "[B]"},
        {"RemoveLast gives the item", "A[B]", [](TLinkedList& l) { return int{Letter(l.RemoveLast())}; }, 'B', "[A]"},
    });
}

// DeleteCountClamped stops at the end instead of refusing a count that runs past it, but it still
// refuses n = 0 or a start at Count. DeleteCount must refuse n = 0x7FFFFFFF from index 1, where a
// + n exceeds the largest int.
TEST(LINKED_LIST, RemovingRuns)
{
    // DeleteFrom(a) deletes from a to the end, DeleteThrough(a) from the head through a,
    // DeleteRange(a, b) from a through b inclusive, and DeleteCount(a, n) n nodes from a. A bad
    // index or count refuses the whole call and nothing is lost. When the cursor's node goes, the
    // cursor moves to the first node after the run, or to the new last node when none follows.
    RunCases({
        {"DeleteFrom 0 empties", "A[B]C", [](TLinkedList& l) { return l.DeleteFrom(0); }, 0, ""},
        {"DeleteFrom, cursor at a", "AB[C]D", [](TLinkedList& l) { return l.DeleteFrom(2); }, 0, "A[B]"},
        {"DeleteFrom, cursor beyond a", "ABC[D]", [](TLinkedList& l) { return l.DeleteFrom(1); }, 0, "[A]"},
        {"DeleteFrom, cursor below a", "[A]BCD", [](TLinkedList& l) { return l.DeleteFrom(2); }, 0, "[A]B"},
        {"DeleteFrom Count", "[A]BCD", [](TLinkedList& l) { return l.DeleteFrom(4); }, -1, "[A]BCD"},
        {"DeleteThrough, cursor beyond a", "AB[C]D", [](TLinkedList& l) { return l.DeleteThrough(1); }, 0, "[C]D"},
        {"DeleteThrough, cursor within", "A[B]CD", [](TLinkedList& l) { return l.DeleteThrough(2); }, 0, "[D]"},
        {"DeleteThrough the last", "A[B]CD", [](TLinkedList& l) { return l.DeleteThrough(3); }, 0, ""},
        {"DeleteThrough -1", "A[B]CD", [](TLinkedList& l) { return l.DeleteThrough(-1); }, -1, "A[B]CD"},

        {"DeleteRange(-1, -1)", "A[B]CD", [](TLinkedList& l) { return l.DeleteRange(-1, -1); }, -2, "A[B]CD"},
        {"DeleteRange(-1, 0)", "A[B]CD", [](TLinkedList& l) { return l.DeleteRange(-1, 0); }, -3, "A[B]CD"},
        {"DeleteRange(1, 0)", "A[B]CD", [](TLinkedList& l) { return l.DeleteRange(1, 0); }, -1, "A[B]CD"},
        {"DeleteRange(Count, Count)", "A[B]CD", [](TLinkedList& l) { return l.DeleteRange(4, 4); }, -2, "A[B]CD"},
        {"DeleteRange past the end", "A[B]CD", [](TLinkedList& l) { return l.DeleteRange(2, 4); }, -3, "A[B]CD"},
        {"DeleteRange(a, a) is Delete", "A[B]C", [](TLinkedList& l) { return l.DeleteRange(1, 1); }, 0, "A[C]"},
        {"DeleteRange, cursor inside", "A[B]CD", [](TLinkedList& l) { return l.DeleteRange(1, 2); }, 0, "A[D]"},
        {"DeleteRange, cursor beyond", "ABC[D]E", [](TLinkedList& l) { return l.DeleteRange(1, 2); }, 0, "A[D]E"},
        {"DeleteRange, cursor below", "[A]BCD", [](TLinkedList& l) { return l.DeleteRange(1, 2); }, 0, "[A]D"},
        {"DeleteRange to the end with the cursor", "ABC[D]", [](TLinkedList& l) { return l.DeleteRange(2, 3); }, 0,
         "[A]B"},

        {"DeleteCount(0, Count + 1) refused, nothing lost", "A[B]CD",
         [](TLinkedList& l) { return l.DeleteCount(0, 5); }, -1, "A[B]CD"},
        {"DeleteCount(1, Count)", "A[B]CD", [](TLinkedList& l) { return l.DeleteCount(1, 4); }, -1, "A[B]CD"},
        {"DeleteCount n = 0", "A[B]CD", [](TLinkedList& l) { return l.DeleteCount(1, 0); }, -1, "A[B]CD"},
        {"DeleteCount a = Count", "A[B]CD", [](TLinkedList& l) { return l.DeleteCount(4, 1); }, -1, "A[B]CD"},
        {"DeleteCount huge n", "A[B]CD", [](TLinkedList& l) { return l.DeleteCount(1, 0x7FFFFFFF); }, -1, "A[B]CD"},
        {"DeleteCount, cursor beyond", "ABC[D]", [](TLinkedList& l) { return l.DeleteCount(1, 2); }, 0, "A[D]"},
        {"DeleteCount to the end with the cursor", "ABC[D]", [](TLinkedList& l) { return l.DeleteCount(2, 2); }, 0,
         "A[B]"},
        {"DeleteCount everything", "A[B]CD", [](TLinkedList& l) { return l.DeleteCount(0, 4); }, 0, ""},
        {"DeleteCountClamped runs to the end", "A[B]CD", [](TLinkedList& l) { return l.DeleteCountClamped(2, 9); },
         0, "A[B]"},
        {"DeleteCountClamped with the cursor", "AB[C]D", [](TLinkedList& l) { return l.DeleteCountClamped(1, 9); },
         0, "[A]"},
        {"DeleteCountClamped inside", "A[B]CD", [](TLinkedList& l) { return l.DeleteCountClamped(1, 2); }, 0,
         "A[D]"},
        {"DeleteCountClamped n = 0", "A[B]CD", [](TLinkedList& l) { return l.DeleteCountClamped(1, 0); }, -1,
         "A[B]CD"},
        {"DeleteCountClamped a = Count", "A[B]CD", [](TLinkedList& l) { return l.DeleteCountClamped(4, 1); }, -1,
         "A[B]CD"},
    });
}

// Pack drops every null item. A cursor on a removed null moves to the next live node, or to the
// previous one when none follows, and the list empties when only nulls remain. Pack returns 0
// after removing something and 1 otherwise.
TEST(LINKED_LIST, PackRemovesNullItemsAndKeepsTheCursorLive)
{
    RunCases({
        {"cursor on a leading null", "[.]A.B", [](TLinkedList& l) { return l.Pack(); }, 0, "[A]B"},
        {"cursor on an inner null", ".A[.]B", [](TLinkedList& l) { return l.Pack(); }, 0, "A[B]"},
        {"cursor on a live node", ".A.[B]", [](TLinkedList& l) { return l.Pack(); }, 0, "A[B]"},
        {"cursor on a trailing null", ".A[.]", [](TLinkedList& l) { return l.Pack(); }, 0, "[A]"},
        {"only nulls", ".[.].", [](TLinkedList& l) { return l.Pack(); }, 0, ""},
        {"nothing to remove", "A[B]", [](TLinkedList& l) { return l.Pack(); }, 1, "A[B]"},
    });
}

#ifndef KELVARA_UNINSTALLER
// SetCount cuts nodes from the end, moving a cursor that falls off onto the new last node. It
// grows the list by appending null items, and zero or a negative count empties it. SetItemByPos
// replaces one item in place and refuses an index at Count.
TEST(LINKED_LIST, SetCountAndSetItemByPos)
{
    RunCases({
        {"shrink by one", "A[B]C", [](TLinkedList& l) { return l.SetCount(2); }, 0, "A[B]"},
        {"shrink below the cursor", "AB[C]", [](TLinkedList& l) { return l.SetCount(2); }, 0, "A[B]"},
        {"grow by two", "A[B]C", [](TLinkedList& l) { return l.SetCount(5); }, 0, "A[B]C.."},
        {"grow an empty list", "", [](TLinkedList& l) { return l.SetCount(2); }, 0, "[.]."},
        {"same count", "A[B]C", [](TLinkedList& l) { return l.SetCount(3); }, 0, "A[B]C"},
        {"zero empties", "A[B]C", [](TLinkedList& l) { return l.SetCount(0); }, 0, ""},
        {"negative empties", "A[B]C", [](TLinkedList& l) { return l.SetCount(-1); }, 0, ""},
        {"SetItemByPos", "A[B]C", [](TLinkedList& l) { return l.SetItemByPos(2, I('G')); }, 0, "A[B]G"},
        {"SetItemByPos at Count", "A[B]C", [](TLinkedList& l) { return l.SetItemByPos(3, I('G')); }, -1, "A[B]C"},
    });
}
#endif

// Exchange keeps the cursor's index, so the cursor ends on whichever item moved into that
// position. Exchange(3, 3) gives -1, not the -2 that equal indices give, so the range check runs
// before the equality check.
TEST(LINKED_LIST, ExchangeAndMove)
{
    // Move(from, to) takes out the node at from and reinserts it at index to. Like Exchange, it
    // rejects an out-of-range from before equal indices, and a to at Count gives -3. In every case
    // the cursor keeps its index, so the item under it can change.
    RunCases({
        {"Exchange(i, i)", "A[B]C", [](TLinkedList& l) { return l.Exchange(1, 1); }, -2, "A[B]C"},
        {"Exchange(Count, Count)", "A[B]C", [](TLinkedList& l) { return l.Exchange(3, 3); }, -1, "A[B]C"},
        {"Exchange(-1, 0)", "A[B]C", [](TLinkedList& l) { return l.Exchange(-1, 0); }, -1, "A[B]C"},
        {"Exchange(0, Count)", "A[B]C", [](TLinkedList& l) { return l.Exchange(0, 3); }, -1, "A[B]C"},
        {"Exchange neighbours at the head", "[A]BC", [](TLinkedList& l) { return l.Exchange(0, 1); }, 0, "[B]AC"},
        {"Exchange neighbours given backwards", "A[B]C", [](TLinkedList& l) { return l.Exchange(2, 1); }, 0,
         "A[C]B"},
        {"Exchange head and tail", "A[B]C", [](TLinkedList& l) { return l.Exchange(0, 2); }, 0, "C[B]A"},
        {"Exchange apart, cursor on one", "ABC[D]", [](TLinkedList& l) { return l.Exchange(3, 0); }, 0, "DBC[A]"},

        {"Move(Count, Count)", "A[B]C", [](TLinkedList& l) { return l.Move(3, 3); }, -1, "A[B]C"},
        {"Move(i, i)", "A[B]C", [](TLinkedList& l) { return l.Move(1, 1); }, -2, "A[B]C"},
        {"Move to Count", "A[B]C", [](TLinkedList& l) { return l.Move(1, 3); }, -3, "A[B]C"},
        {"Move forward, cursor keeps index", "[A]BCD", [](TLinkedList& l) { return l.Move(0, 2); }, 0, "[B]CAD"},
        {"Move to the head", "AB[C]D", [](TLinkedList& l) { return l.Move(3, 0); }, 0, "DA[B]C"},
        {"Move to the tail", "A[B]CD", [](TLinkedList& l) { return l.Move(1, 3); }, 0, "A[C]DB"},
    });
}

// MoveRange(a, b, c) moves the block a..b to stand before the node at index c, which must lie
// outside the block and below Count. With c = b + 1 the list stays as it was. A cursor at c keeps
// its index and so lands on the block's first node; a cursor anywhere else stays with its node.
TEST(LINKED_LIST, MoveRangeExchangeRangesAndReverse)
{
    // ExchangeRanges swaps two disjoint blocks, given in either order and even of unequal length,
    // and keeps the cursor's index. Overlapping blocks, a > b, an index at Count or a negative
    // index give -1. Reverse also keeps the cursor's index: A[B]CD becomes D[C]BA.
    RunCases({
        {"MoveRange before the next node does nothing", "A[B]CDE",
         [](TLinkedList& l) { return l.MoveRange(1, 2, 3); }, 0, "A[B]CDE"},
        {"MoveRange(1, 1, 0)", "AB[C]", [](TLinkedList& l) { return l.MoveRange(1, 1, 0); }, 0, "BA[C]"},
        {"MoveRange, cursor at c takes the block's first", "A[B]CDE",
         [](TLinkedList& l) { return l.MoveRange(3, 4, 1); }, 0, "A[D]EBC"},
        {"MoveRange back, cursor between follows", "AB[C]DE", [](TLinkedList& l) { return l.MoveRange(3, 4, 1); },
         0, "ADEB[C]"},
        {"MoveRange forward, cursor in the block", "[A]BCDE", [](TLinkedList& l) { return l.MoveRange(0, 1, 3); },
         0, "C[A]BDE"},
        {"MoveRange forward, cursor between", "AB[C]DE", [](TLinkedList& l) { return l.MoveRange(0, 1, 3); }, 0,
         "[C]ABDE"},
        {"MoveRange a out of range", "A[B]C", [](TLinkedList& l) { return l.MoveRange(-1, 0, 2); }, -1, "A[B]C"},
        {"MoveRange b < a", "A[B]C", [](TLinkedList& l) { return l.MoveRange(2, 1, 0); }, -2, "A[B]C"},
        {"MoveRange c at Count", "A[B]C", [](TLinkedList& l) { return l.MoveRange(0, 0, 3); }, -3, "A[B]C"},
        {"MoveRange c inside", "A[B]C", [](TLinkedList& l) { return l.MoveRange(0, 2, 1); }, -4, "A[B]C"},

        {"ExchangeRanges apart", "AB[C]DE", [](TLinkedList& l) { return l.ExchangeRanges(0, 1, 3, 4); }, 0,
         "DE[C]AB"},
        {"ExchangeRanges second block first", "AB[C]DE", [](TLinkedList& l) { return l.ExchangeRanges(3, 4, 0, 1); },
         0, "DE[C]AB"},
        {"ExchangeRanges of unequal neighbours", "[A]BCD", [](TLinkedList& l) { return l.ExchangeRanges(0, 1, 2, 2); },
         0, "[C]ABD"},
        {"ExchangeRanges, cursor keeps its index", "[A]BCDE",
         [](TLinkedList& l) { return l.ExchangeRanges(0, 1, 3, 4); }, 0, "[D]ECAB"},
        {"ExchangeRanges overlapping", "A[B]CD", [](TLinkedList& l) { return l.ExchangeRanges(0, 2, 2, 3); }, -1,
         "A[B]CD"},
        {"ExchangeRanges a > b", "A[B]CD", [](TLinkedList& l) { return l.ExchangeRanges(1, 0, 2, 3); }, -1,
         "A[B]CD"},
        {"ExchangeRanges d at Count", "A[B]CD", [](TLinkedList& l) { return l.ExchangeRanges(0, 0, 2, 4); }, -1,
         "A[B]CD"},
        {"ExchangeRanges negative", "A[B]CD", [](TLinkedList& l) { return l.ExchangeRanges(0, 0, -1, 1); }, -1,
         "A[B]CD"},

        {"Reverse keeps the cursor's index", "A[B]CD", [](TLinkedList& l) { return l.Reverse(); }, 0, "D[C]BA"},
        {"Reverse one node", "[A]", [](TLinkedList& l) { return l.Reverse(); }, 0, "[A]"},
    });
}

// The reorderings relink nodes rather than swap their Data, so a node pointer taken before them
// still holds B and is the node at B's new index.
TEST(LINKED_LIST, NodesKeepTheirItemsWhenReordered)
{
    TLinkedList list;
    Build(list, "A[B]CDE");
    TListNode* b = list.NodeByPos(1);
    list.Exchange(1, 3);
    list.Move(3, 0);
    list.MoveRange(0, 0, 4);
    list.ExchangeRanges(0, 0, 2, 3);
    list.Reverse();
    EXPECT_EQ(b->Data, I('B'));
    EXPECT_EQ(list.NodeByPos(list.IndexOf(I('B'))), b);
}

// IndexOf checks the cursor's item first and only then searches from the head. With the cursor on
// the second A it answers 2; with the cursor elsewhere, it finds the first A at 0.
TEST(LINKED_LIST, IndexOfPrefersTheCursor)
{
    TLinkedList list;
    Build(list, "AB[A]");
    EXPECT_EQ(list.IndexOf(I('A')), 2);
    TLinkedList other;
    Build(other, "A[B]A");
    EXPECT_EQ(other.IndexOf(I('A')), 0);
    EXPECT_EQ(other.IndexOf(I('Z')), -1);
}

// CountFrom counts nodes along Next from a start node up to, but not including, the stop node, or
// to the end when the stop is null. From a to c that is 2 (A and B); from null it is 0.
TEST(LINKED_LIST, CountingNodes)
{
    TLinkedList list;
    Build(list, "A[B]CD");
    TListNode* a = list.NodeByPos(0);
    TListNode* c = list.NodeByPos(2);
    EXPECT_EQ(list.CountNodes(), 4);
    EXPECT_EQ(TLinkedList::CountFrom(a, nullptr), 4);
    EXPECT_EQ(TLinkedList::CountFrom(a, c), 2);
    EXPECT_EQ(TLinkedList::CountFrom(c, c), 2);  // a stop equal to the node counts to the end
    EXPECT_EQ(TLinkedList::CountFrom(nullptr, c), 0);
}

// Splices move nodes, so the other list ends empty unless the call fails. The target's cursor
// stays on its node, and an empty target takes the other's cursor. Unlike Insert, InsertList at
// the cursor's index leaves the cursor on B.
TEST(LINKED_LIST, SplicingMovesNodesAndEmptiesTheOther)
{
    struct Splice {
        const char* name;
        const char* target;
        const char* other;
        std::function<int(TLinkedList&, TLinkedList&)> op;
        int code;
        const char* targetAfter;
        const char* otherAfter;
    };
    // MoveRangeFrom(a, other, b, c) moves the other list's b..c before the target's index a. A
    // target cursor at a lands on the run's first node; the other's cursor, if inside the run,
    // moves to the next node, or back when none follows. MoveFrom replaces the target's contents.
    // AppendCopy copies instead, leaving the other unchanged and putting an empty target's cursor
    // on its first node.
    const Splice cases[] = {
        {"AppendList", "A[B]", "C[D]", [](TLinkedList& t, TLinkedList& o) { return t.AppendList(&o); }, 0, "A[B]CD",
         ""},
        {"AppendList into empty takes the other's cursor", "", "C[D]",
         [](TLinkedList& t, TLinkedList& o) { return t.AppendList(&o); }, 0, "C[D]", ""},
        {"AppendList of empty", "A[B]", "", [](TLinkedList& t, TLinkedList& o) { return t.AppendList(&o); }, 0,
         "A[B]", ""},
        {"PrependList", "A[B]", "C[D]", [](TLinkedList& t, TLinkedList& o) { return t.PrependList(&o); }, 0,
         "CDA[B]", ""},
        {"PrependList into empty", "", "C[D]", [](TLinkedList& t, TLinkedList& o) { return t.PrependList(&o); }, 0,
         "C[D]", ""},
        {"PrependList of empty changes nothing", "A[B]", "",
         [](TLinkedList& t, TLinkedList& o) { return t.PrependList(&o); }, 0, "A[B]", ""},
        {"InsertList at the cursor", "A[B]C", "[D]E", [](TLinkedList& t, TLinkedList& o) { return t.InsertList(1, &o); },
         0, "ADE[B]C", ""},
        {"InsertList above the cursor", "A[B]C", "[D]E",
         [](TLinkedList& t, TLinkedList& o) { return t.InsertList(2, &o); }, 0, "A[B]DEC", ""},
        {"InsertList at Count", "A[B]C", "[D]E", [](TLinkedList& t, TLinkedList& o) { return t.InsertList(3, &o); },
         -1, "A[B]C", "[D]E"},
        {"InsertList of empty", "A[B]C", "", [](TLinkedList& t, TLinkedList& o) { return t.InsertList(1, &o); }, 0,
         "A[B]C", ""},
        {"MoveRangeFrom, cursors at a and inside the run", "A[B]C", "DE[F]G",
         [](TLinkedList& t, TLinkedList& o) { return t.MoveRangeFrom(1, &o, 1, 2); }, 0, "A[E]FBC", "D[G]"},
        {"MoveRangeFrom the other's tail with its cursor", "A[B]C", "DE[F]",
         [](TLinkedList& t, TLinkedList& o) { return t.MoveRangeFrom(0, &o, 1, 2); }, 0, "EFA[B]C", "[D]"},
        {"MoveRangeFrom above this cursor, beyond the other's", "[A]B", "[D]EF",
         [](TLinkedList& t, TLinkedList& o) { return t.MoveRangeFrom(1, &o, 1, 2); }, 0, "[A]EFB", "[D]"},
        {"MoveRangeFrom everything", "[A]B", "D[E]",
         [](TLinkedList& t, TLinkedList& o) { return t.MoveRangeFrom(1, &o, 0, 1); }, 0, "[A]DEB", ""},
        {"MoveRangeFrom a out of range", "[A]B", "[D]E",
         [](TLinkedList& t, TLinkedList& o) { return t.MoveRangeFrom(2, &o, 0, 0); }, -1, "[A]B", "[D]E"},
        {"MoveRangeFrom c beyond the other", "[A]B", "[D]E",
         [](TLinkedList& t, TLinkedList& o) { return t.MoveRangeFrom(0, &o, 0, 2); }, -2, "[A]B", "[D]E"},
        {"MoveRangeFrom c < b", "[A]B", "[D]E",
         [](TLinkedList& t, TLinkedList& o) { return t.MoveRangeFrom(0, &o, 1, 0); }, -3, "[A]B", "[D]E"},
        {"MoveFrom", "A[B]", "CD[E]", [](TLinkedList& t, TLinkedList& o) { return t.MoveFrom(&o); }, 0, "CD[E]", ""},
        {"MoveFrom an empty list", "A[B]", "", [](TLinkedList& t, TLinkedList& o) { return t.MoveFrom(&o); }, 0, "",
         ""},
        {"AppendCopy", "A[B]", "C[D]", [](TLinkedList& t, TLinkedList& o) { return t.AppendCopy(&o); }, 0, "A[B]CD",
         "C[D]"},
        {"AppendCopy into empty", "", "C[D]", [](TLinkedList& t, TLinkedList& o) { return t.AppendCopy(&o); }, 0,
         "[C]D", "C[D]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TLinkedList target, other;
        Build(target, c.target);
        Build(other, c.other);
        EXPECT_EQ(c.op(target, other), c.code);
        EXPECT_EQ(Show(target), c.targetAfter);
        EXPECT_EQ(Show(other), c.otherAfter);
        // Both stay usable.
        other.Add(I('Z'));
        target.Add(I('Z'));
        EXPECT_EQ(other.PeekLast(), I('Z'));
        EXPECT_EQ(target.PeekLast(), I('Z'));
    }
}

TEST(LINKED_LIST, SplicingAListWithItselfIsRefused)
{
    // Splicing a list into itself, or from null, returns -1 and leaves the list exactly as it was,
    // which Show checks through every link.
    const std::function<int(TLinkedList&)> selfSplices[] = {
        [](TLinkedList& l) { return l.AppendList(&l); },
        [](TLinkedList& l) { return l.PrependList(&l); },
        [](TLinkedList& l) { return l.InsertList(1, &l); },
        [](TLinkedList& l) { return l.MoveFrom(&l); },
        [](TLinkedList& l) { return l.MoveRangeFrom(0, &l, 1, 2); },
        [](TLinkedList& l) { return l.AppendList(nullptr); },
        [](TLinkedList& l) { return l.PrependList(nullptr); },
        [](TLinkedList& l) { return l.InsertList(0, nullptr); },
        [](TLinkedList& l) { return l.MoveFrom(nullptr); },
        [](TLinkedList& l) { return l.MoveRangeFrom(0, nullptr, 0, 0); },
        [](TLinkedList& l) { return l.AppendCopy(nullptr); },
    };
    int n = 0;
    for (const auto& op : selfSplices) {
        SCOPED_TRACE(n++);
        TLinkedList list;
        Build(list, "A[B]C");
        EXPECT_EQ(op(list), -1);
        EXPECT_EQ(Show(list), "A[B]C");
    }
    // Copying a list onto itself is sound: each item once more.
    TLinkedList list;
    Build(list, "A[B]");
    EXPECT_EQ(list.AppendCopy(&list), 0);
    EXPECT_EQ(Show(list), "A[B]AB");
}

// ExtractRange, CopyItem, CopyRange and Clone return new lists that the caller holds and frees.
TEST(LINKED_LIST, NewListsBelongToTheCaller)
{
    TLinkedList list;
    Build(list, "A[B]CD");

    // ExtractRange takes the nodes out, and the new list's cursor is on its first node. Here the
    // cursor was on B inside the range and ends on A; in the second list, a cursor beyond the
    // range stays on D.
    auto inside = list.ExtractRange(1, 2);
    EXPECT_EQ(Show(*inside), "[B]C");
    EXPECT_EQ(Show(list), "[A]D");

    TLinkedList second;
    Build(second, "ABC[D]");
    auto before = second.ExtractRange(0, 1);
    EXPECT_EQ(Show(*before), "[A]B");
    EXPECT_EQ(Show(second), "C[D]");
    // Bad ranges (a negative start, b < a, b at Count) still return a list, only an empty one, and
    // leave the source alone. CopyRange below returns null instead.
    for (auto bad : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, 2}}) {
        auto none = second.ExtractRange(bad.first, bad.second);
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(Show(*none), "");
    }
    EXPECT_EQ(Show(second), "C[D]");

    // CopyItem copies one item into a new one-node list; an index at Count gives an empty list.
    EXPECT_EQ(Show(*list.CopyItem(1)), "[D]");
    EXPECT_EQ(Show(*list.CopyItem(2)), "");
    EXPECT_EQ(Show(*second.CopyRange(0, 1)), "[C]D");
    EXPECT_EQ(second.CopyRange(0, 2), nullptr);
    EXPECT_EQ(second.CopyRange(1, 0), nullptr);
    EXPECT_EQ(Show(second), "C[D]");

    auto source = std::make_unique<TLinkedList>();
    Build(*source, "A[B]C");
    auto clone = source->Clone();
    // Destroying the source before the clone is used shows the two share no nodes; the clone also
    // copies the cursor's index.
    source.reset();  // the clone has its own nodes and cursor
    EXPECT_EQ(Show(*clone), "A[B]C");
    clone->Delete(1);
    EXPECT_EQ(Show(*clone), "A[C]");
    EXPECT_EQ(Show(*TLinkedList().Clone()), "");
}

TEST(LINKED_LIST, DumpPrintsEveryItemPointer)
{
    TLinkedList list;
    Build(list, "[A].");
    testing::internal::CaptureStdout();
    EXPECT_EQ(list.Dump(), 0);
    std::string out = testing::internal::GetCapturedStdout();
    char line0[64], line1[64];
    // The expected lines are built with the same %p format as Dump, so they match however the
    // library prints pointers, null included.
    std::snprintf(line0, sizeof line0, "List->ItemByPos(%i):%p\n", 0, I('A'));
    std::snprintf(line1, sizeof line1, "List->ItemByPos(%i):%p\n", 1, static_cast<void*>(nullptr));
    EXPECT_EQ(out, std::string("- pointers to objects in the list ----------\n") + line0 + line1);

    TLinkedList empty;
    testing::internal::CaptureStdout();
    empty.Dump();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "- pointers to objects in the list ----------\n");
#ifdef KELVARA_UNINSTALLER
    EXPECT_EQ(list.GetCursorIndex(), 1);  // its reads move the cursor
#else
    EXPECT_EQ(list.GetCursorIndex(), 0);
#endif
}

TEST(LINKED_LIST, ItemByPosMovesTheCursorOnlyInTheUninstaller)
{
    TLinkedList list;
    Build(list, "[A]BCDE");
    // In the uninstaller's build, reading an item moves the cursor onto it; in the server's build
    // the cursor stays put.
    EXPECT_EQ(list.ItemByPos(2), I('C'));
#ifdef KELVARA_UNINSTALLER
    EXPECT_EQ(Show(list), "AB[C]DE");
#else
    EXPECT_EQ(Show(list), "[A]BCDE");
#endif
    // Indices at Count or below zero give null. The final read at 0 brings the uninstaller's
    // cursor back to the head, so both builds end with the same layout.
    EXPECT_EQ(list.ItemByPos(5), nullptr);
    EXPECT_EQ(list.ItemByPos(-1), nullptr);
    EXPECT_EQ(list.ItemByPos(4), I('E'));
    EXPECT_EQ(list.ItemByPos(0), I('A'));
    EXPECT_EQ(Show(list), "[A]BCDE");
}

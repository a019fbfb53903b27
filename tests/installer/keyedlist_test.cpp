// The keyed list: order, lookups, sorting and moving entries between lists.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "installer/keyedlist.h"

namespace {

int objects[8];

std::vector<String> Keys(const TKeyedList& list) {
    std::vector<String> keys;
    for (int i = 0; i < list.GetCount(); ++i) keys.push_back(list.GetKey(i));
    return keys;
}

void Fill(TKeyedList& list, const std::vector<String>& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) list.Add(keys[i], static_cast<std::uint8_t>(i), &objects[i]);
}

struct ListCase {
    const char* name;
    std::vector<String> start;
    std::function<int(TKeyedList&)> operation;
    int result;
    std::vector<String> after;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class KeyedListCase : public ::testing::TestWithParam<ListCase> {};

TEST_P(KeyedListCase, ResultAndKeys) {
    TKeyedList list;
    Fill(list, GetParam().start);
    EXPECT_EQ(GetParam().operation(list), GetParam().result);
    EXPECT_EQ(Keys(list), GetParam().after);
}

using L = TKeyedList;
INSTANTIATE_TEST_SUITE_P(
    Operations, KeyedListCase,
    ::testing::Values(
        ListCase{"AddKeepsDuplicates", {L"A"}, [](L& l) { return l.Add(L"A", 0, nullptr); }, 0, {L"A", L"A"}},
        ListCase{"IndexOfKeyFindsTheFirst", {L"B", L"A", L"A"}, [](L& l) { return l.IndexOfKey(L"A"); }, 1,
                 {L"B", L"A", L"A"}},
        ListCase{"IndexOfKeyIsCaseSensitive", {L"abc"}, [](L& l) { return l.IndexOfKey(L"ABC"); }, -1, {L"abc"}},
        ListCase{"IndexOfKeyOnEmpty", {}, [](L& l) { return l.IndexOfKey(L""); }, -1, {}},
        ListCase{"InsertAtZero", {L"A"}, [](L& l) { return l.Insert(0, L"B", 0, nullptr); }, 0, {L"B", L"A"}},
        ListCase{"InsertAtCountRefused", {L"A"}, [](L& l) { return l.Insert(1, L"B", 0, nullptr); }, -1, {L"A"}},
        ListCase{"InsertIntoEmptyRefused", {}, [](L& l) { return l.Insert(0, L"B", 0, nullptr); }, -1, {}},
        ListCase{"DeleteMiddle", {L"A", L"B", L"C"}, [](L& l) { return l.Delete(1); }, 0, {L"A", L"C"}},
        ListCase{"DeleteMinusOneRefused", {L"A"}, [](L& l) { return l.Delete(-1); }, -1, {L"A"}},
        ListCase{"DeleteAtCountRefused", {L"A"}, [](L& l) { return l.Delete(1); }, -1, {L"A"}},
        ListCase{"Exchange", {L"A", L"B"}, [](L& l) { return l.Exchange(0, 1); }, 0, {L"B", L"A"}},
        ListCase{"ExchangeSameIndex", {L"A", L"B"}, [](L& l) { return l.Exchange(1, 1); }, -2, {L"A", L"B"}},
        ListCase{"ExchangeOutOfRange", {L"A", L"B"}, [](L& l) { return l.Exchange(0, 2); }, -1, {L"A", L"B"}},
        ListCase{"SortByKey",
                 {L"RESOURCE", L"LNKFILE", L"RESOURCEICON", L"LNKFILE"},
                 [](L& l) { return l.SortByKey(); },
                 0,
                 {L"LNKFILE", L"LNKFILE", L"RESOURCE", L"RESOURCEICON"}},
        ListCase{"SortEmptyKeyFirst", {L"b", L"", L"a"}, [](L& l) { return l.SortByKey(); }, 0, {L"", L"a", L"b"}},
        ListCase{"SortOneEntry", {L"A"}, [](L& l) { return l.SortByKey(); }, 0, {L"A"}},
        ListCase{"Clear", {L"A", L"B"}, [](L& l) { return l.Clear(); }, 0, {}},
        ListCase{"MoveFromItselfRefused", {L"A", L"B"}, [](L& l) { return l.MoveFrom(&l); }, -1, {L"A", L"B"}},
        ListCase{"AppendFromItselfRefused", {L"A"}, [](L& l) { return l.AppendFrom(&l); }, -1, {L"A"}},
        ListCase{"MoveFromNullRefused", {L"A"}, [](L& l) { return l.MoveFrom(nullptr); }, -1, {L"A"}}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return std::string(info.param.name); });

TEST(KeyedList, OutOfRangeReadsGiveEmptyValues) {
    TKeyedList list(L"A", 7, &objects[0]);
    EXPECT_EQ(list.GetKey(0), L"A");
    EXPECT_EQ(list.GetFlag(0), 7);
    EXPECT_EQ(list.GetObject(0), &objects[0]);
    for (int index : {-1, 1, 100}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(list.GetKey(index), L"");
        EXPECT_EQ(list.GetFlag(index), 0);
        EXPECT_EQ(list.GetObject(index), nullptr);
    }
}

TEST(KeyedList, MoveAndAppendTakeTheOtherListsEntries) {
    TKeyedList target, source;
    Fill(target, {L"T1", L"T2"});
    Fill(source, {L"S1", L"S2"});
    EXPECT_EQ(target.AppendFrom(&source), 0);
    EXPECT_EQ(Keys(target), (std::vector<String>{L"T1", L"T2", L"S1", L"S2"}));
    EXPECT_TRUE(source.IsEmpty());

    Fill(source, {L"N"});
    EXPECT_EQ(target.MoveFrom(&source), 0);
    EXPECT_EQ(Keys(target), (std::vector<String>{L"N"}));
    EXPECT_EQ(target.GetObject(0), &objects[0]);
    EXPECT_TRUE(source.IsEmpty());

    TKeyedList empty;
    EXPECT_EQ(target.MoveFrom(&empty), 0);
    EXPECT_TRUE(target.IsEmpty());
}

TEST(KeyedList, CloneSharesObjectsButNotEntries) {
    TKeyedList list;
    Fill(list, {L"A", L"B", L"C"});
    std::unique_ptr<TKeyedList> clone(list.Clone());
    ASSERT_EQ(Keys(*clone), Keys(list));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(clone->GetObject(i), list.GetObject(i));
        EXPECT_EQ(clone->GetFlag(i), list.GetFlag(i));
    }
    clone->Clear();
    EXPECT_EQ(Keys(list), (std::vector<String>{L"A", L"B", L"C"}));
    EXPECT_EQ(list.GetObject(2), &objects[2]);
}

}  // namespace

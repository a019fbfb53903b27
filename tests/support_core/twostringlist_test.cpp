// Built into the server's and the uninstaller's test programs (the
// uninstaller's list walks with a moving cursor; results must not differ).
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/classes.h"
#include "support/twostringlist.h"

#include "twostringlist_suite.h"

namespace {

using Pairs = std::vector<std::pair<String, String>>;

// Reads every pair back by index through GetCount, GetKey and GetValue, so a test can compare a
// whole list in one check.
Pairs PairsOf(const TPkTwoStringList& list)
{
    Pairs pairs;
    for (int i = 0; i < list.GetCount(); ++i) pairs.emplace_back(list.GetKey(i), list.GetValue(i));
    return pairs;
}

// Feeds the lines to TPkTwoStringList::FromStrings through a TStringList; the separator defaults
// to '='.
std::unique_ptr<TPkTwoStringList> FromLines(const std::vector<String>& lines, wchar_t separator = L'=')
{
    TStringList list;
    for (const auto& line : lines) list.Add(line);
    return TPkTwoStringList::FromStrings(list, separator);
}

} // namespace

TEST(TWO_STRING_LIST, FromStringsSplitsEveryLineAtItsFirstSeparator)
{
    // Covers a line with no separator (all of it becomes the key) and an empty line (empty key and
    // value). "D=E=F" keeps "E=F" as its value, and spaces stay on both sides.
    auto list = FromLines({L"A=1", L"B", L"=2", L"=", L"C=", L"", L"D=E=F", L" G = H "});
    EXPECT_EQ(PairsOf(*list), (Pairs{
                                  {L"A", L"1"},
                                  {L"B", L""},
                                  {L"", L"2"},
                                  {L"", L""},
                                  {L"C", L""},  // the trailing separator is not part of the key
                                  {L"", L""},
                                  {L"D", L"E=F"},
                                  {L" G ", L" H "},
                              }));
}

TEST(TWO_STRING_LIST, TrailingSeparatorGivesTheBareKey)
{
    struct Case {
        const wchar_t* line;
        const wchar_t* key;
        const wchar_t* value;
    };
    const Case cases[] = {
        {L"NAME=", L"NAME", L""},
        {L"REGKEYHOME=", L"REGKEYHOME", L""},
        {L"N=", L"N", L""},
        {L"INSTALLDIRECTORY=C:\\a=b", L"INSTALLDIRECTORY", L"C:\\a=b"},
        {L"K==", L"K", L"="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(String(c.line)));
        auto list = FromLines({c.line});
        EXPECT_EQ(PairsOf(*list), (Pairs{{c.key, c.value}}));
    }
    // The separator is a parameter, and the same rule holds with ';': "a;b;c" splits only at its
    // first ';'.
    auto semicolons = FromLines({L"a;b;c", L"x;"}, L';');
    EXPECT_EQ(PairsOf(*semicolons), (Pairs{{L"a", L"b;c"}, {L"x", L""}}));
    // An empty string list gives a list with no pairs.
    EXPECT_EQ(FromLines({})->GetCount(), 0);
}

TEST(TWO_STRING_LIST, LookupsAreCaseSensitiveAndFindTheFirst)
{
    // "A" appears at 0 and at 2, so the lookup must return the first. The empty key is a real key
    // and is found at index 1.
    auto list = FromLines({L"A=1", L"=empty key", L"A=2", L"b=x"});
    EXPECT_EQ(list->IndexOfKey(L"A"), 0);
    EXPECT_EQ(list->IndexOfKey(L"a"), -1);
    EXPECT_EQ(list->IndexOfKey(L""), 1);
    EXPECT_EQ(list->IndexOfKey(L"B"), -1);
    EXPECT_EQ(list->IndexOfValue(L"2"), 2);
    EXPECT_EQ(list->IndexOfValue(L"X"), -1);
    // Kind 1 searches the values, so "x" is found at the pair "b=x".
    EXPECT_EQ(list->IndexOf(1, L"x"), 3);
    EXPECT_EQ(list->IndexOf(5, L"b"), 3);  // any kind but 1 means the key
    // A list with no pairs finds nothing, not even the empty key.
    EXPECT_EQ(TPkTwoStringList().IndexOfKey(L""), -1);
}

TEST(TWO_STRING_LIST, GettersByKindAndOutOfRange)
{
    // The constructor taking a key and a value makes a list of exactly one pair, so index 1 is
    // already out of range.
    TPkTwoStringList list(L"key", L"value");
    EXPECT_EQ(list.GetString(1, 0), L"value");
    EXPECT_EQ(list.GetString(0, 0), L"key");
    EXPECT_EQ(list.GetString(7, 0), L"key");
    // Every index outside 0 to count-1 yields an empty string instead of failing.
    for (int bad : {-1, 1, 100}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(list.GetKey(bad), L"");
        EXPECT_EQ(list.GetValue(bad), L"");
        EXPECT_EQ(list.GetString(1, bad), L"");
    }
}

TEST(TWO_STRING_LIST, SortsInLocaleOrder)
{
    auto keys = FromLines({L"b=1", L"a=2", L"c=3", L"a=4"});
    // SortByKey returns 0 and keeps duplicate keys, so both "a" pairs remain.
    EXPECT_EQ(keys->SortByKey(), 0);
    std::vector<String> sorted;
    for (int i = 0; i < keys->GetCount(); ++i) sorted.push_back(keys->GetKey(i));
    EXPECT_EQ(sorted, (std::vector<String>{L"a", L"a", L"b", L"c"}));

    // Locale order, not code-unit order: "a" before "B", "" before all.
    auto mixed = FromLines({L"B=", L"a=", L"=", L"\u00E9=", L"f="});
    mixed->SortByKey();
    EXPECT_EQ(PairsOf(*mixed), (Pairs{{L"", L""}, {L"a", L""}, {L"B", L""}, {L"\u00E9", L""}, {L"f", L""}}));

    auto values = FromLines({L"x=2", L"y=1"});
    // SortByValue orders the pairs by value and carries each key along with its value.
    values->SortByValue();
    EXPECT_EQ(PairsOf(*values), (Pairs{{L"y", L"1"}, {L"x", L"2"}}));

    TPkTwoStringList one(L"k", L"v");
    // A single pair sorts to itself and still returns 0.
    EXPECT_EQ(one.SortByKey(), 0);
    EXPECT_EQ(PairsOf(one), (Pairs{{L"k", L"v"}}));
}

TEST(TWO_STRING_LIST, EditingCodes)
{
    TPkTwoStringList list;
    // Insert accepts only the index of an existing pair, so on an empty list even index 0 is
    // refused. Add is the only way to append.
    EXPECT_EQ(list.Insert(0, L"x", L"y"), -1);  // cannot append
    // Add returns 0 on success, not the index of the new pair.
    EXPECT_EQ(list.Add(L"a", L"1"), 0);
    EXPECT_EQ(list.Add(L"c", L"3"), 0);
    // Inserting at 1 puts "b" before "c", giving a, b, c.
    EXPECT_EQ(list.Insert(1, L"b", L"2"), 0);
    EXPECT_EQ(list.Insert(3, L"d", L"4"), -1);
    EXPECT_EQ(list.Delete(-1), -1);
    EXPECT_EQ(list.Delete(3), -1);
    // Exchanging a pair with itself gives -2, a different code from the -1 for an index out of
    // range.
    EXPECT_EQ(list.Exchange(0, 0), -2);
    EXPECT_EQ(list.Exchange(0, 3), -1);
    EXPECT_EQ(list.Exchange(0, 2), 0);
    EXPECT_EQ(PairsOf(list), (Pairs{{L"c", L"3"}, {L"b", L"2"}, {L"a", L"1"}}));
    EXPECT_EQ(list.Delete(1), 0);
    EXPECT_EQ(PairsOf(list), (Pairs{{L"c", L"3"}, {L"a", L"1"}}));
    EXPECT_EQ(list.Clear(), 0);
    EXPECT_TRUE(list.IsEmpty());
    // FillNumbered(3) makes pairs whose key and value are both the index as text, from 0 to 2.
    EXPECT_EQ(list.FillNumbered(3), 0);
    EXPECT_EQ(PairsOf(list), (Pairs{{L"0", L"0"}, {L"1", L"1"}, {L"2", L"2"}}));
    // A negative count returns 0 and leaves the three existing pairs alone.
    EXPECT_EQ(list.FillNumbered(-2), 0);
    EXPECT_EQ(list.GetCount(), 3);
}

TEST(TWO_STRING_LIST, MovingPairsBetweenLists)
{
    // The uninstaller's way of filling its records.
    auto parsed = FromLines({L"A=1", L"B=2"});
    TPkTwoStringList records(L"old", L"x");
    // Clear drops the pair given to the constructor, so only the appended pairs remain.
    records.Clear();
    // The clone is a temporary that dies after this statement, and parsed is then cleared and
    // freed, so records must hold pairs of its own.
    EXPECT_EQ(records.AppendFrom(parsed->Clone().get()), 0);
    parsed->Clear();
    parsed.reset();
    EXPECT_EQ(PairsOf(records), (Pairs{{L"A", L"1"}, {L"B", L"2"}}));

    TPkTwoStringList other(L"C", L"3");
    EXPECT_EQ(records.AppendFrom(&other), 0);
    // AppendFrom empties its source, and the source stays usable afterwards.
    EXPECT_EQ(other.GetCount(), 0);
    other.Add(L"again", L"usable");
    EXPECT_EQ(PairsOf(other), (Pairs{{L"again", L"usable"}}));

    // MoveFrom replaces the target's pairs: A, B and C are gone and only the moved pair is left.
    EXPECT_EQ(records.MoveFrom(&other), 0);
    EXPECT_EQ(PairsOf(records), (Pairs{{L"again", L"usable"}}));
    EXPECT_TRUE(other.IsEmpty());

    // The list itself, or none, is refused and nothing is lost.
    EXPECT_EQ(records.MoveFrom(&records), -1);
    EXPECT_EQ(records.AppendFrom(&records), -1);
    EXPECT_EQ(records.MoveFrom(nullptr), -1);
    EXPECT_EQ(records.AppendFrom(nullptr), -1);
    EXPECT_EQ(PairsOf(records), (Pairs{{L"again", L"usable"}}));
}

TEST(TWO_STRING_LIST, CloneIsIndependent)
{
    auto source = FromLines({L"A=1", L"B=2"});
    auto clone = source->Clone();
    // Deleting from, adding to and freeing the source after cloning must not reach the clone.
    source->Delete(0);
    source->Add(L"Z", L"9");
    source.reset();
    EXPECT_EQ(PairsOf(*clone), (Pairs{{L"A", L"1"}, {L"B", L"2"}}));
}

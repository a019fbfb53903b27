/*
 * Checks the free text helpers. They cover position-based inserts, deletes, overwrites and block
 * moves using 1-based positions counted from the start or from the end, and spacing around a
 * chosen character. They also cover case tests and transforms, presence checks, padding and
 * formatting, and bounded random numbers. Editing helpers return 0 with their output written on
 * success, and -1 otherwise. RunEdit preloads the output with "<untouched>" so RunEdits can
 * confirm that a refused call leaves it alone. The random-case tests feed scripted values, then
 * compare against rand() reseeded the same way.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <vector>

#include "support/texthelpers.h"

namespace {

// An editing call: its code and what it left in an output that held "<untouched>".
struct Edit {
    // 0 for a successful edit and -1 for a refused one; no other code appears in these cases.
    int code;
    // Whatever the helper left in the output string, which starts as "<untouched>".
    String output;
};

// Each call gets a fresh output, so one case's result cannot leak into the next.
Edit RunEdit(const std::function<int(String&)>& call)
{
    String output = L"<untouched>";
    int code = call(output);
    return {code, output};
}

struct EditCase {
    const char* name;
    std::function<int(String&)> call;
    // Expected return code; -1 switches RunEdits to the untouched check.
    int code;
    const wchar_t* output;  // for -1 always "<untouched>"
};

// When -1 is expected, the case's output field is ignored and the output must still read
// "<untouched>". A refusing helper that clears or partly writes its output therefore fails.
void RunEdits(const std::vector<EditCase>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Edit edit = RunEdit(c.call);
        EXPECT_EQ(edit.code, c.code);
        EXPECT_EQ(edit.output, c.code == -1 ? String(L"<untouched>") : String(c.output));
    }
}

} // namespace

// MoveTextBlock takes a block's start and count, and a target counted in the text without the
// block. Moving "bc" out of "abcdef" leaves "adef", and target 4 puts the block after "ade",
// giving "adebcf". Blocks or targets beyond the text are refused, and so is an INT_MAX count or
// target, leaving the output untouched. PrependText refuses an empty base and AppendText an empty
// addition.
TEST(TextHelpers, EditingAtPositions)
{
    // Positions count from 1. InsertAt accepts 1 to length+1. The FromEnd forms count back, with 1
    // meaning after the last character, so InsertAtFromEnd("abcd", 2) lands before "d". Empty text
    // or an empty insert is refused. DeleteAt clamps a count that runs past the end, but refuses a
    // zero count, a start past the end, or a delete that would leave nothing. OverwriteAt may run
    // past the end and grow the text. OverwriteAtFromEnd drops insert characters that fall before
    // the start: position 6 of "abcdef" with "XY" keeps only "Y".
    RunEdits({
        {"InsertAt end", [](String& o) { return InsertAt(L"abc", 4, L"X", o); }, 0, L"abcX"},
        {"InsertAt start", [](String& o) { return InsertAt(L"abc", 1, L"X", o); }, 0, L"Xabc"},
        {"InsertAt past end", [](String& o) { return InsertAt(L"abc", 5, L"X", o); }, -1, L""},
        {"InsertAt 0", [](String& o) { return InsertAt(L"abc", 0, L"X", o); }, -1, L""},
        {"InsertAt empty text", [](String& o) { return InsertAt(L"", 1, L"X", o); }, -1, L""},
        {"InsertAt empty insert", [](String& o) { return InsertAt(L"abc", 1, L"", o); }, -1, L""},
        {"InsertAtFromEnd 2", [](String& o) { return InsertAtFromEnd(L"abcd", 2, L"X", o); }, 0, L"abcXd"},
        {"InsertAtFromEnd 1", [](String& o) { return InsertAtFromEnd(L"abcd", 1, L"X", o); }, 0, L"abcdX"},
        {"InsertAtFromEnd len+1", [](String& o) { return InsertAtFromEnd(L"abcd", 5, L"X", o); }, 0, L"Xabcd"},
        {"InsertAtFromEnd len+2", [](String& o) { return InsertAtFromEnd(L"abcd", 6, L"X", o); }, -1, L""},

        {"DeleteAt", [](String& o) { return DeleteAt(L"abcdef", 2, 3, o); }, 0, L"aef"},
        {"DeleteAt runs past the end", [](String& o) { return DeleteAt(L"abc", 2, 10, o); }, 0, L"a"},
        {"DeleteAt everything", [](String& o) { return DeleteAt(L"abc", 1, 3, o); }, -1, L""},
        {"DeleteAt count 0", [](String& o) { return DeleteAt(L"abc", 1, 0, o); }, -1, L""},
        {"DeleteAt past end", [](String& o) { return DeleteAt(L"abc", 4, 1, o); }, -1, L""},
        {"DeleteAtFromEnd", [](String& o) { return DeleteAtFromEnd(L"abcdef", 2, 3, o); }, 0, L"abf"},
        {"DeleteAtFromEnd runs past the start", [](String& o) { return DeleteAtFromEnd(L"abcdef", 5, 9, o); }, 0,
         L"cdef"},
        {"DeleteAtFromEnd everything", [](String& o) { return DeleteAtFromEnd(L"abc", 1, 3, o); }, -1, L""},

        {"OverwriteAt grows", [](String& o) { return OverwriteAt(L"abcdef", 5, L"XYZ", o); }, 0, L"abcdXYZ"},
        {"OverwriteAt appends", [](String& o) { return OverwriteAt(L"abc", 4, L"XY", o); }, 0, L"abcXY"},
        {"OverwriteAt inside", [](String& o) { return OverwriteAt(L"abcdef", 2, L"XY", o); }, 0, L"aXYdef"},
        {"OverwriteAt past end", [](String& o) { return OverwriteAt(L"abc", 5, L"XY", o); }, -1, L""},
        {"OverwriteAtFromEnd", [](String& o) { return OverwriteAtFromEnd(L"abcdef", 2, L"XY", o); }, 0, L"abcXYf"},
        {"OverwriteAtFromEnd clips the insert", [](String& o) { return OverwriteAtFromEnd(L"abcdef", 6, L"XY", o); },
         0, L"Ybcdef"},
        {"OverwriteAtFromEnd past start", [](String& o) { return OverwriteAtFromEnd(L"abc", 4, L"X", o); }, -1, L""},
        {"OverwriteAtFromEnd empty text", [](String& o) { return OverwriteAtFromEnd(L"", 1, L"X", o); }, -1, L""},

        {"MoveTextBlock forward", [](String& o) { return MoveTextBlock(L"abcdef", 2, 2, 4, o); }, 0, L"adebcf"},
        {"MoveTextBlock to start", [](String& o) { return MoveTextBlock(L"abcdef", 2, 2, 1, o); }, 0, L"bcadef"},
        {"MoveTextBlock block past end", [](String& o) { return MoveTextBlock(L"abcdef", 5, 3, 1, o); }, -1, L""},
        {"MoveTextBlock target past end", [](String& o) { return MoveTextBlock(L"abcdef", 1, 2, 6, o); }, -1, L""},
        {"MoveTextBlock largest count", [](String& o) { return MoveTextBlock(L"abcd", 2, INT_MAX, 4, o); }, -1, L""},
        {"MoveTextBlock largest count, target inside",
         [](String& o) { return MoveTextBlock(L"abc", 2, INT_MAX, 2, o); }, -1, L""},
        {"MoveTextBlock largest count at start", [](String& o) { return MoveTextBlock(L"abc", 1, INT_MAX, 1, o); },
         -1, L""},
        {"MoveTextBlock largest target", [](String& o) { return MoveTextBlock(L"abc", 1, 2, INT_MAX, o); }, -1, L""},
        {"MoveTextBlockFromEnd", [](String& o) { return MoveTextBlockFromEnd(L"abcdef", 1, 2, 3, o); }, 0,
         L"abefcd"},
        {"MoveTextBlockFromEnd block past start", [](String& o) { return MoveTextBlockFromEnd(L"abcdef", 5, 3, 1, o); },
         -1, L""},
        {"MoveTextBlockFromEnd largest count",
         [](String& o) { return MoveTextBlockFromEnd(L"abc", 1, INT_MAX, 1, o); }, -1, L""},
        {"MoveTextBlockFromEnd largest target",
         [](String& o) { return MoveTextBlockFromEnd(L"abc", 1, 2, INT_MAX, o); }, -1, L""},

        {"PrependText", [](String& o) { return PrependText(L"b", L"a", o); }, 0, L"ab"},
        {"PrependText empty", [](String& o) { return PrependText(L"", L"a", o); }, -1, L""},
        {"AppendText", [](String& o) { return AppendText(L"a", L"b", o); }, 0, L"ab"},
        {"AppendText empty", [](String& o) { return AppendText(L"a", L"", o); }, -1, L""},
    });
}

TEST(TextHelpers, SpacesAroundACharacter)
{
    // A space is added before, or after, each occurrence, so a run of commas gets one per comma.
    // Input that already has a spaced occurrence, such as "a ,,b", is refused as a whole, even
    // though its second comma has no space. An occurrence only at the start, or only at the end
    // for the After form, is refused. SpaceBeforeChar takes the fill character explicitly. Runs of
    // any length collapse to one space. TrimRightText also strips the CR, LF and \x01, and an
    // all-blank trim counts as an edit that yields an empty string.
    RunEdits({
        {"SpaceBeforeChar", [](String& o) { return AddSpaceBeforeChar(L"a,b", L',', o); }, 0, L"a ,b"},
        {"SpaceBeforeChar run", [](String& o) { return AddSpaceBeforeChar(L"a,,b", L',', o); }, 0, L"a , ,b"},
        {"SpaceBeforeChar covered", [](String& o) { return AddSpaceBeforeChar(L"a ,,b", L',', o); }, -1, L""},
        {"SpaceBeforeChar at start", [](String& o) { return AddSpaceBeforeChar(L",a", L',', o); }, -1, L""},
        {"SpaceBeforeChar fill", [](String& o) { return SpaceBeforeChar(L"a;b", L'_', L';', o); }, 0, L"a_;b"},
        {"SpaceBeforeChar empty", [](String& o) { return AddSpaceBeforeChar(L"", L',', o); }, -1, L""},
        {"SpaceAfterChar", [](String& o) { return AddSpaceAfterChar(L"a,b", L',', o); }, 0, L"a, b"},
        {"SpaceAfterChar run", [](String& o) { return AddSpaceAfterChar(L"a,,b", L',', o); }, 0, L"a, , b"},
        {"SpaceAfterChar covered", [](String& o) { return AddSpaceAfterChar(L"a, b", L',', o); }, -1, L""},
        {"SpaceAfterChar at end", [](String& o) { return AddSpaceAfterChar(L"a,", L',', o); }, -1, L""},
        {"CollapseDoubleSpaces", [](String& o) { return CollapseDoubleSpaces(L"a    b  c", o); }, 0, L"a b c"},
        {"CollapseDoubleSpaces odd run", [](String& o) { return CollapseDoubleSpaces(L"a   b", o); }, 0, L"a b"},
        {"TrimLeftText", [](String& o) { return TrimLeftText(L"\t ab ", o); }, 0, L"ab "},
        {"TrimRightText", [](String& o) { return TrimRightText(L" ab \r\n\x01", o); }, 0, L" ab"},
        {"TrimLeftText all blank", [](String& o) { return TrimLeftText(L" \t", o); }, 0, L""},
    });
    // CollapseDoubleSpaces writes its output even when it has nothing to do.
    Edit none = RunEdit([](String& o) { return CollapseDoubleSpaces(L"a b", o); });
    // This helper returns -1 yet still fills the output, so it is checked outside RunEdits, whose
    // rule would expect "<untouched>".
    EXPECT_EQ(none.code, -1);
    EXPECT_EQ(none.output, L"a b");

    // Both commas lack a space before them, so the count is 2; an empty text counts none.
    EXPECT_EQ(CountCharWithoutSpaceBefore(L"a,,b", L' ', L','), 2);
    EXPECT_EQ(CountCharWithoutSpaceBefore(L"", L' ', L','), 0);
    EXPECT_EQ(CountCharWithoutSpaceAfter(L"a,,b", L' ', L','), 2);
    EXPECT_TRUE(HasSpaceBeforeChar(L"a ,b", L','));
    EXPECT_FALSE(HasSpaceBeforeChar(L"a,b", L','));
    // A double space does not count as a space before a space.
    EXPECT_FALSE(HasSpaceBeforeChar(L"a  b", L' '));
    EXPECT_TRUE(HasSpaceAfterChar(L"a, b", L','));
    EXPECT_FALSE(HasSpaceAfterChar(L"a,b", L','));
    EXPECT_FALSE(HasSpaceAfterChar(L"a  b", L' '));
    EXPECT_TRUE(StartsWithSpace(L" a"));
    EXPECT_FALSE(StartsWithSpace(L""));
    EXPECT_TRUE(EndsWithSpace(L"a "));
    // A tab at the end is not treated as a space.
    EXPECT_FALSE(EndsWithSpace(L"a\t"));
    EXPECT_TRUE(HasDoubleSpace(L"a  b"));
    EXPECT_FALSE(HasDoubleSpace(L"a b"));
}

TEST(TextHelpers, CaseTestsAndTransforms)
{
    // CapitalizeFirst lowers everything after the first character.
    EXPECT_EQ(CapitalizeFirst(L"hELLO wORLD"), L"Hello world");
    EXPECT_EQ(ToTitleCase(L"hello-world foo"), L"Hello-World Foo");
    // ToTitleCase uppercases each letter that follows a non-letter, including a digit, hence
    // "1St".
    EXPECT_EQ(ToTitleCase(L"1st place"), L"1St Place");
    EXPECT_EQ(SwapCase(L"aBc1"), L"AbC1");
    EXPECT_EQ(CapitalizeFirst(L""), L"");
    EXPECT_TRUE(IsUpperChar(L"A"));
    // IsUpperChar needs exactly one character, so a two-letter string fails even when both letters
    // are upper case.
    EXPECT_FALSE(IsUpperChar(L"AB"));
    EXPECT_FALSE(IsUpperChar(L"a"));
    EXPECT_TRUE(HasUpperCase(L"abC"));
    EXPECT_FALSE(HasUpperCase(L""));
    EXPECT_TRUE(HasLowerCase(L"ABc"));
    EXPECT_FALSE(HasLowerCase(L"AB1"));

}

TEST(TextHelpers, ToRandomCaseTakesOneValuePerLetterEvenGivesUpperCase)
{
    // Values in the order the letters ask for them; other characters take none.
    std::vector<int> values = {2, 7, 0, -3, 4, 9};
    std::size_t used = 0;
    auto next = [&] { return values.at(used++); };
    // Each letter draws one value and becomes upper case when it is even. a takes 2 and becomes A,
    // b takes 7, c takes 0 and becomes C, D takes -3 and becomes d, e takes 4 and becomes E, and f
    // takes 9. The characters '-', '1' and ' ' draw nothing, so there are six draws.
    EXPECT_EQ(ToRandomCase(L"abc-D1e f", next), L"AbC-d1E f");
    EXPECT_EQ(used, 6u);
    used = 0;
    // Empty text draws no value at all.
    EXPECT_EQ(ToRandomCase(L"", next), L"");
    EXPECT_EQ(used, 0u);

    // Without a source the values are rand()'s, in the same order.
    std::srand(7);
    values.clear();
    // Twenty values cover exactly the twenty letters of the text, so at() does not run out.
    for (int i = 0; i < 20; ++i) values.push_back(std::rand());
    used = 0;
    const String text = L"Hello, World! abcdefghij";
    const String expected = ToRandomCase(text, next);
    // Reseeding with 7 makes the default source repeat the same sequence, so its result must match
    // the scripted one.
    std::srand(7);
    EXPECT_EQ(ToRandomCase(text), expected);
}

TEST(TextHelpers, CodeUnitsAbove255HaveNoClassAndKeepTheirCase)
{
    // Greek and Cyrillic letters: outside the narrow tests, so untouched.
    const String wide = L"\u03B1\u0416\u0101";
    // Code units above 255 count as neither upper nor lower case.
    EXPECT_FALSE(HasUpperCase(wide));
    EXPECT_FALSE(HasLowerCase(wide));
    EXPECT_FALSE(IsUpperChar(L"\u0416"));
    // Only the narrow letters are flipped; the wide ones pass through unchanged.
    EXPECT_EQ(SwapCase(L"a\u03B1B\u0416"), L"A\u03B1b\u0416");
    // The wide first character stays as it is, while the letters after it are still lowered.
    EXPECT_EQ(CapitalizeFirst(L"\u03B1BC"), L"\u03B1bc");
    EXPECT_EQ(ToTitleCase(L"\u03B1bc \u0416xy"), L"\u03B1Bc \u0416Xy");  // not letters, not separators
    // The wide characters keep their case whatever values rand() supplies.
    EXPECT_EQ(ToRandomCase(wide), wide);
}

TEST(TextHelpers, PresenceAssemblyAndFormatting)
{
    EXPECT_TRUE(ContainsUnderscore(L"a_b"));
    EXPECT_FALSE(ContainsDot(L""));
    EXPECT_TRUE(ContainsDot(L"a.b"));
    EXPECT_TRUE(ContainsChar(L"abc", L'c'));
    EXPECT_EQ(PrefixText(L"b", L"a"), L"ab");
    EXPECT_EQ(SuffixText(L"a", L"b"), L"ab");
    EXPECT_TRUE(IsEmptyText(L""));
    // Only the length is fixed; the content is not checked.
    EXPECT_EQ(TextOfLength(3).size(), 3u);
    // A negative length gives an empty string.
    EXPECT_EQ(TextOfLength(-2), L"");
    EXPECT_EQ(BoolToYesNo(true), L"Yes");
    EXPECT_EQ(BoolToYesNo(false), L"No");
    EXPECT_EQ(TextStubZero(), 0);

    struct Fit {
        const wchar_t* text;
        int length;
        const wchar_t* fill;
        const wchar_t* result;
    };
    // Longer text is cut to the length. Shorter text gets the fill prepended once per missing
    // character, so "7" with "ab" to length 3 becomes "abab7", five long. An empty fill leaves the
    // text as it is, and length 0 gives an empty string.
    const Fit fits[] = {
        {L"abcdef", 3, L"0", L"abc"}, {L"7", 3, L"0", L"007"}, {L"7", 3, L"ab", L"abab7"},
        {L"7", 3, L"", L"7"},         {L"abc", 0, L"0", L""},  {L"abc", 3, L"0", L"abc"},
    };
    for (const auto& f : fits) EXPECT_EQ(FitToLength(f.text, f.length, f.fill), f.result) << f.text << " " << f.length;

    // The layout is two characters, dot, three, dot, three, dash, then the rest from the tenth
    // character on. The ninth character is always dropped, whether it is '-', '9' or 'I'. Short
    // input leaves parts empty, as "1..-" shows.
    EXPECT_EQ(FormatDottedNumber(L"12345678-9"), L"12.345.678-9");
    EXPECT_EQ(FormatDottedNumber(L"123456789"), L"12.345.678-");
    EXPECT_EQ(FormatDottedNumber(L"ABCDEFGHIJK"), L"AB.CDE.FGH-JK");
    EXPECT_EQ(FormatDottedNumber(L"1"), L"1..-");

    // Always eight binary digits, most significant first, padded with zeros.
    EXPECT_EQ(ByteToBinary(5), L"00000101");
    EXPECT_EQ(ByteToBinary(0), L"00000000");
    EXPECT_EQ(ByteToBinary(255), L"11111111");
    EXPECT_EQ(ByteToBinary(128), L"10000000");
}

TEST(TextHelpers, RandomHelpersStayInRangeAndNeverDivideByZero)
{
    // The results are random, so 200 rounds give each range check many chances to fail.
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(RandomBelow(1), 0);
        // RandomBetween's second argument acts as a width, so width 1 leaves only the start, 5;
        // RandomBelow(1) likewise leaves only 0.
        EXPECT_EQ(RandomBetween(5, 1), 5);
        // A negative bound behaves like its magnitude, so results fall in 0 to 3.
        int below = RandomBelow(-4);
        EXPECT_TRUE(below >= 0 && below < 4) << below;
        int between = RandomBetween(10, 3);
        // A start of 10 with width 3 gives 10, 11 or 12.
        EXPECT_TRUE(between >= 10 && between < 13) << between;
    }
    // A zero bound returns 0 and a zero width returns the start, -7, with no modulo by zero.
    EXPECT_EQ(RandomBelow(0), 0);
    EXPECT_EQ(RandomBetween(-7, 0), -7);
}

/*
 * Wide-text helpers in four groups: case changes, edits at 1-based positions counted from the
 * start or the end, spacing around a chosen character, and small presence, formatting and random
 * helpers. Character classes come from the C library and apply only to code units up to 0xFF. Most
 * edits return 0 with the result moved into output, or -1 with output untouched;
 * CollapseDoubleSpaces fills output before it decides.
 */
#include "support/texthelpers.h"

#include <cctype>
#include <cstdlib>
#include <cwctype>

namespace {

// The C library's narrow tests are defined for 0-255 only; above that a
// code unit is of no class.
bool IsNarrow(wchar_t c) { return static_cast<unsigned>(c) <= 0xFF; }
bool IsUpper(wchar_t c) { return IsNarrow(c) && std::isupper(static_cast<int>(c)); }
bool IsLower(wchar_t c) { return IsNarrow(c) && std::islower(static_cast<int>(c)); }
bool IsLetter(wchar_t c) { return IsNarrow(c) && std::isalpha(static_cast<int>(c)); }
bool IsWhite(wchar_t c) { return IsNarrow(c) && std::isspace(static_cast<int>(c)); }
bool IsPunct(wchar_t c) { return IsNarrow(c) && std::ispunct(static_cast<int>(c)); }
// Case is mapped only for units up to 0xFF; a letter above that, such as Greek or Cyrillic, comes
// back as it was.
wchar_t ToUpper(wchar_t c) { return IsNarrow(c) ? static_cast<wchar_t>(std::towupper(c)) : c; }
wchar_t ToLower(wchar_t c) { return IsNarrow(c) ? static_cast<wchar_t>(std::towlower(c)) : c; }

int Length(const String& text) { return static_cast<int>(text.size()); }

// Characters first..first+count-1 (0-based), cut to what the text holds.
String Slice(const String& text, std::size_t first, std::size_t count)
{
    // substr throws when first is past the end; the check turns that, and first equal to the size,
    // into an empty text.
    return first < text.size() ? text.substr(first, count) : String();
}

int Deliver(String result, String& output)
{
    output = std::move(result);
    return 0;
}

// Fills SpaceBeforeChar would put, and the result when wanted.
int FillBefore(const String& text, wchar_t fill, wchar_t character, String* result)
{
    int count = 0;
    bool afterFill = false;  // the last character that was not `character` is a fill
    for (std::size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        // Each copy of the character in a run gets its own fill, since only other characters
        // update afterFill: "a::" with ' ' and ':' gives "a : :", count 2, while "a :b" gets none.
        if (c == character) {
            if (i > 0 && !afterFill) {
                ++count;
                if (result) result->push_back(fill);
            }
        } else {
            afterFill = c == fill;
        }
        if (result) result->push_back(c);
    }
    return count;
}

// Fills SpaceAfterChar would put, and the result when wanted.
int FillAfter(const String& text, wchar_t fill, wchar_t character, String* result)
{
    int count = 0;
    bool afterCharacter = false;
    for (wchar_t c : text) {
        // A fill goes before whatever follows the character unless it is already the fill: "a,,b"
        // with ' ' and ',' gives "a, , b", count 2; a final character gets none.
        if (afterCharacter && (c == character || c != fill)) {
            ++count;
            if (result) result->push_back(fill);
        }
        if (result) result->push_back(c);
        afterCharacter = c == character;
    }
    return count;
}

} // namespace

// ---- case ------------------------------------------------------------------------

bool HasUpperCase(const String& text)
{
    for (wchar_t c : text)
        if (IsUpper(c)) return true;
    return false;
}

bool HasLowerCase(const String& text)
{
    for (wchar_t c : text)
        if (IsLower(c)) return true;
    return false;
}

bool IsUpperChar(const String& text)
{
    return text.size() == 1 && IsUpper(text[0]);
}

String CapitalizeFirst(const String& text)
{
    String result = text;
    for (std::size_t i = 0; i < result.size(); ++i) {
        // The first character is raised and every later one lowered: "hELLO wORLD" gives "Hello
        // world".
        if (i == 0 && IsLower(result[i])) result[i] = ToUpper(result[i]);
        else if (i > 0 && IsUpper(result[i])) result[i] = ToLower(result[i]);
    }
    return result;
}

String ToTitleCase(const String& text)
{
    String result = text;
    bool startWord = true;
    for (wchar_t& c : result) {
        // Whitespace and punctuation start a word, so "o'neil smith" gives "O'Neil Smith"; digits
        // and other units leave the state as it is.
        if (IsLetter(c)) {
            c = startWord ? ToUpper(c) : ToLower(c);
            startWord = false;
        } else if (IsWhite(c) || IsPunct(c)) {
            startWord = true;
        }
    }
    return result;
}

String ToRandomCase(const String& text)
{
    return ToRandomCase(text, [] { return std::rand(); });
}

String ToRandomCase(const String& text, const std::function<int()>& random)
{
    String result = text;
    for (wchar_t& c : result)
        if (IsLetter(c)) c = random() % 2 == 0 ? ToUpper(c) : ToLower(c);
    return result;
}

String SwapCase(const String& text)
{
    String result = text;
    for (wchar_t& c : result) {
        if (IsUpper(c)) c = ToLower(c);
        else if (IsLetter(c)) c = ToUpper(c);
    }
    return result;
}

int TextStubZero()
{
    return 0;
}

// ---- editing at positions ----------------------------------------------------------

int InsertAt(const String& text, int position, const String& insert, String& output)
{
    int len = Length(text);
    // Position 1 inserts before the first character and len + 1 appends: "abc" at 2 with "X" gives
    // "aXbc"; an empty text or insert is rejected.
    if (text.empty() || insert.empty() || position < 1 || position > len + 1) return -1;
    String result = text;
    result.insert(static_cast<std::size_t>(position - 1), insert);
    return Deliver(std::move(result), output);
}

int InsertAtFromEnd(const String& text, int positionFromEnd, const String& insert, String& output)
{
    int len = Length(text);
    if (text.empty() || insert.empty() || positionFromEnd < 1 || positionFromEnd > len + 1) return -1;
    // From the end, 1 means after the last character and len + 1 before the first: "abc" with 2
    // maps to position 3, giving "abXc".
    return InsertAt(text, len - positionFromEnd + 2, insert, output);
}

int DeleteAt(const String& text, int position, int count, String& output)
{
    int len = Length(text);
    if (text.empty() || position < 1 || position > len || count < 1) return -1;
    // A count past the end is cut: "abcde" at 4 with count 10 removes 2 and leaves "abc".
    int removed = count < len - position + 1 ? count : len - position + 1;
    if (removed == len) return -1;  // nothing would remain
    String result = text;
    result.erase(static_cast<std::size_t>(position - 1), static_cast<std::size_t>(removed));
    return Deliver(std::move(result), output);
}

int DeleteAtFromEnd(const String& text, int positionFromEnd, int count, String& output)
{
    int len = Length(text);
    if (text.empty() || positionFromEnd < 1 || positionFromEnd > len || count < 1) return -1;
    int last = len - positionFromEnd;  // 0-based index of the run's last character
    // The run ends at the given position and reaches back at most to the start: "abcde" with 2 and
    // count 3 has last 3 and first 1, removes "bcd" and gives "ae".
    int first = last - count + 1 > 0 ? last - count + 1 : 0;
    return DeleteAt(text, first + 1, last - first + 1, output);
}

int OverwriteAt(const String& text, int position, const String& insert, String& output)
{
    int len = Length(text);
    if (text.empty() || insert.empty() || position < 1 || position > len + 1) return -1;
    std::size_t start = static_cast<std::size_t>(position - 1);
    // The insert covers as many characters as it is long and may run past the end: "abcde" at 4
    // with "XYZ" gives "abcXYZ".
    return Deliver(text.substr(0, start) + insert + Slice(text, start + insert.size(), String::npos), output);
}

int OverwriteAtFromEnd(const String& text, int positionFromEnd, const String& insert, String& output)
{
    int len = Length(text);
    if (insert.empty() || positionFromEnd < 1 || positionFromEnd > len) return -1;
    std::size_t room = static_cast<std::size_t>(len - positionFromEnd + 1);
    // room counts characters up to and including the position; the insert ends there and keeps
    // only its last room characters: "abcde" with 2 gives "abXYe" for "XY" and "XYZVe" for
    // "WXYZV".
    String used = insert.size() > room ? insert.substr(insert.size() - room) : insert;
    String result = text;
    result.replace(room - used.size(), used.size(), used);
    return Deliver(std::move(result), output);
}

int MoveTextBlock(const String& text, int blockStart, int count, int target, String& output)
{
    int len = Length(text);
    // Rooms compared with count, not start + count: a count near the largest
    // int must not wrap.
    if (text.empty() || blockStart < 1 || blockStart > len || count < 1 || count > len - blockStart + 1 ||
        target < 1 || count > len - target + 1)
        return -1;
    // target indexes the text with the block removed, so it is where the block's first character
    // lands: "abcdef" moving 2 from 2 to 4 gives "adebcf".
    String block = text.substr(static_cast<std::size_t>(blockStart - 1), static_cast<std::size_t>(count));
    String rest = text;
    rest.erase(static_cast<std::size_t>(blockStart - 1), static_cast<std::size_t>(count));
    rest.insert(static_cast<std::size_t>(target - 1), block);
    return Deliver(std::move(rest), output);
}

int MoveTextBlockFromEnd(const String& text, int blockEndFromEnd, int count, int targetEndFromEnd,
                         String& output)
{
    int len = Length(text);
    if (text.empty() || blockEndFromEnd < 1 || blockEndFromEnd > len || count < 1 ||
        count > len - blockEndFromEnd + 1 || targetEndFromEnd < 1 || targetEndFromEnd > len ||
        targetEndFromEnd + count - 1 > len)
        return -1;
    // The same move counted from the start: the block's first character and
    // the position its first character takes in the result.
    int blockStart = len - blockEndFromEnd - count + 2;
    int target = len - targetEndFromEnd - count + 2;
    // "abcdef" with blockEndFromEnd 1, count 2 and targetEndFromEnd 5 gives blockStart 5 and
    // target 1, so "ef" moves to the front: "efabcd".
    return MoveTextBlock(text, blockStart, count, target, output);
}

int PrependText(const String& text, const String& added, String& output)
{
    if (text.empty() || added.empty()) return -1;
    return Deliver(added + text, output);
}

int AppendText(const String& text, const String& added, String& output)
{
    if (text.empty() || added.empty()) return -1;
    return Deliver(text + added, output);
}

// ---- spaces around a character -----------------------------------------------------

int CollapseDoubleSpaces(const String& text, String& output)
{
    // Copied before the check, so output holds the text even when -1 reports no double space.
    output = text;
    if (output.find(L"  ") == String::npos) return -1;
    // Each pass merges every pair of spaces, so runs halve until none is left: five spaces become
    // three, then two, then one.
    while (output.find(L"  ") != String::npos) {
        String collapsed;
        for (std::size_t i = 0; i < output.size(); ++i) {
            collapsed.push_back(output[i]);
            if (output[i] == L' ' && i + 1 < output.size() && output[i + 1] == L' ') ++i;
        }
        output = std::move(collapsed);
    }
    return 0;
}

int SpaceBeforeChar(const String& text, wchar_t fill, wchar_t character, String& output)
{
    // The first FillBefore pass only counts, so output stays untouched when there is nothing to
    // add; the second builds the text.
    if (text.empty() || FillBefore(text, fill, character, nullptr) == 0) return -1;
    String result;
    FillBefore(text, fill, character, &result);
    return Deliver(std::move(result), output);
}

int AddSpaceBeforeChar(const String& text, wchar_t character, String& output)
{
    return SpaceBeforeChar(text, L' ', character, output);
}

int CountCharWithoutSpaceBefore(const String& text, wchar_t fill, wchar_t character)
{
    return FillBefore(text, fill, character, nullptr);
}

int SpaceAfterChar(const String& text, wchar_t fill, wchar_t character, String& output)
{
    if (text.empty() || FillAfter(text, fill, character, nullptr) == 0) return -1;
    String result;
    FillAfter(text, fill, character, &result);
    return Deliver(std::move(result), output);
}

int AddSpaceAfterChar(const String& text, wchar_t character, String& output)
{
    return SpaceAfterChar(text, L' ', character, output);
}

int CountCharWithoutSpaceAfter(const String& text, wchar_t fill, wchar_t character)
{
    return FillAfter(text, fill, character, nullptr);
}

bool HasSpaceBeforeChar(const String& text, wchar_t character)
{
    // A space is never reported as the character, and only a plain space counts before it.
    if (character == L' ') return false;
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] == character && text[i - 1] == L' ') return true;
    return false;
}

bool HasSpaceAfterChar(const String& text, wchar_t character)
{
    if (character == L' ') return false;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == character && text[i + 1] == L' ') return true;
    return false;
}

bool StartsWithSpace(const String& text)
{
    return !text.empty() && text.front() == L' ';
}

bool EndsWithSpace(const String& text)
{
    return !text.empty() && text.back() == L' ';
}

bool HasDoubleSpace(const String& text)
{
    return text.find(L"  ") != String::npos;
}

int TrimLeftText(const String& text, String& output)
{
    std::size_t first = 0;
    while (first < text.size() && text[first] <= L' ') ++first;
    // Every unit up to the space code, tab and line breaks included, is dropped; an all-blank text
    // gives an empty result.
    return Deliver(text.substr(first), output);
}

int TrimRightText(const String& text, String& output)
{
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] <= L' ') --end;
    return Deliver(text.substr(0, end), output);
}

// ---- presence, assembly and formatting ---------------------------------------------

bool ContainsChar(const String& text, wchar_t character)
{
    return text.find(character) != String::npos;
}

bool ContainsUnderscore(const String& text)
{
    return ContainsChar(text, L'_');
}

bool ContainsDot(const String& text)
{
    return ContainsChar(text, L'.');
}

#ifndef KELVARA_UNINSTALLER
String PrefixText(const String& text, const String& prefix)
{
    return prefix + text;
}

String SuffixText(const String& text, const String& suffix)
{
    return text + suffix;
}
#endif

bool IsEmptyText(const String& text)
{
    return text.empty();
}

String TextOfLength(int length)
{
    // A length of 0 or below gives an empty text rather than a wrapped size_t.
    return length > 0 ? String(static_cast<std::size_t>(length), L' ') : String();
}

String FitToLength(const String& text, int length, const String& fill)
{
    int len = Length(text);
    // A longer text keeps its first length characters: "abcdef" fit to 3 gives "abc".
    if (len > length) return length > 0 ? text.substr(0, static_cast<std::size_t>(length)) : String();
    String result;
    // fill goes in front once per missing character: "42" fit to 5 with "0" gives "00042"; a
    // longer fill overshoots length.
    for (int missing = length - len; missing > 0; --missing) result += fill;
    return result + text;
}

String FormatDottedNumber(const String& text)
{
    // Slices at indexes 0-1, 2-4, 5-7 and 9-10 are joined and index 8 is not copied: "12345678901"
    // gives "12.345.678-01", and "" gives "..-".
    return Slice(text, 0, 2) + L"." + Slice(text, 2, 3) + L"." + Slice(text, 5, 3) + L"-" + Slice(text, 9, 2);
}

String ByteToBinary(std::uint8_t value)
{
    String digits;
    for (int bit = 7; bit >= 0; --bit) digits.push_back((value >> bit) & 1 ? L'1' : L'0');
    return digits;
}

String BoolToYesNo(bool flag)
{
    return flag ? L"Yes" : L"No";
}

// For a positive range the result runs from base to base + range - 1: base 10, range 3 gives 10,
// 11 or 12.
int RandomBetween(int base, int range)
{
    // A range of 0 has nothing to add: the base itself, never a division by 0.
    return range == 0 ? base : base + std::rand() % range;
}

int RandomBelow(int limit)
{
    // 0 to limit - 1 for a positive limit; a limit of 0 returns 0 rather than dividing by 0.
    return limit == 0 ? 0 : std::rand() % limit;
}

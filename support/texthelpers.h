#pragma once
// Small text helpers on UTF-16 texts, one code unit per character.
// Positions are 1-based; a position "from the end" is 1 for the last
// character. Editing functions write their result to output and return 0,
// or return -1 and leave output untouched when they refuse.
// Letters and case follow the C library's tests in the current C locale for
// code units 0-255; code units above 255 are of no class and keep their case.
#include <cstdint>
#include <functional>

#include "framework/sysutils.h"

// Case tests and transforms.
bool HasUpperCase(const String& text);
bool HasLowerCase(const String& text);
bool IsUpperChar(const String& text);
String CapitalizeFirst(const String& text);
String ToTitleCase(const String& text);
// One rand() per letter: an even value gives upper case, an odd one lower.
String ToRandomCase(const String& text);
// The same with another source of values in place of rand().
String ToRandomCase(const String& text, const std::function<int()>& random);
String SwapCase(const String& text);
int TextStubZero();

// Editing at positions.
int InsertAt(const String& text, int position, const String& insert, String& output);
int InsertAtFromEnd(const String& text, int positionFromEnd, const String& insert, String& output);
int DeleteAt(const String& text, int position, int count, String& output);
int DeleteAtFromEnd(const String& text, int positionFromEnd, int count, String& output);
int OverwriteAt(const String& text, int position, const String& insert, String& output);
int OverwriteAtFromEnd(const String& text, int positionFromEnd, const String& insert, String& output);
int MoveTextBlock(const String& text, int blockStart, int count, int target, String& output);
int MoveTextBlockFromEnd(const String& text, int blockEndFromEnd, int count, int targetEndFromEnd,
                         String& output);
int PrependText(const String& text, const String& added, String& output);
int AppendText(const String& text, const String& added, String& output);

// Spaces around a character. CollapseDoubleSpaces always writes output and
// returns 0 when it shortened something, -1 when there was nothing to do.
int CollapseDoubleSpaces(const String& text, String& output);
int SpaceBeforeChar(const String& text, wchar_t fill, wchar_t character, String& output);
int AddSpaceBeforeChar(const String& text, wchar_t character, String& output);
int CountCharWithoutSpaceBefore(const String& text, wchar_t fill, wchar_t character);
int SpaceAfterChar(const String& text, wchar_t fill, wchar_t character, String& output);
int AddSpaceAfterChar(const String& text, wchar_t character, String& output);
int CountCharWithoutSpaceAfter(const String& text, wchar_t fill, wchar_t character);
bool HasSpaceBeforeChar(const String& text, wchar_t character);
bool HasSpaceAfterChar(const String& text, wchar_t character);
bool StartsWithSpace(const String& text);
bool EndsWithSpace(const String& text);
bool HasDoubleSpace(const String& text);
int TrimLeftText(const String& text, String& output);
int TrimRightText(const String& text, String& output);

// Presence, assembly and formatting.
bool ContainsChar(const String& text, wchar_t character);
bool ContainsUnderscore(const String& text);
bool ContainsDot(const String& text);
#ifndef KELVARA_UNINSTALLER
String PrefixText(const String& text, const String& prefix);
String SuffixText(const String& text, const String& suffix);
#endif
bool IsEmptyText(const String& text);
String TextOfLength(int length);
String FitToLength(const String& text, int length, const String& fill);
String FormatDottedNumber(const String& text);
String ByteToBinary(std::uint8_t value);
String BoolToYesNo(bool flag);
// base + rand() % range (0 .. |range|-1 added); a range of 0 gives base.
int RandomBetween(int base, int range);
// rand() % limit (0 .. |limit|-1); a limit of 0 gives 0.
int RandomBelow(int limit);

#pragma once
// File-name masks: '*' matches any run of characters, '?' any one
// character, '[abc]' / '[a-z]' one character of a set and '[!a-z]' one
// character outside it. Everything else matches itself.
#include <vector>

#include "framework/sysutils.h"

// Raised for a mask whose '[' set is never closed.
class EMaskException : public Exception {
public:
    using Exception::Exception;
};

class TMask {
public:
    explicit TMask(const String& mask, bool caseSensitive = false);
    bool Matches(const String& fileName) const;

private:
    enum class Kind { Literal, AnyOne, AnyRun, Set };
    struct Token {
        explicit Token(Kind k) : kind(k) {}
        Kind kind;
        wchar_t literal = 0;
        bool negated = false;
        std::vector<std::pair<wchar_t, wchar_t>> ranges;  // inclusive
    };

    bool MatchesChar(const Token& token, wchar_t c) const;
    wchar_t Fold(wchar_t c) const;

    std::vector<Token> tokens_;
    bool caseSensitive_;
};

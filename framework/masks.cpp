#include "framework/masks.h"

#include <windows.h>

TMask::TMask(const String& mask, bool caseSensitive) : caseSensitive_(caseSensitive)
{
    for (std::size_t i = 0; i < mask.size(); ++i) {
        wchar_t c = mask[i];
        if (c == L'*') {
            if (tokens_.empty() || tokens_.back().kind != Kind::AnyRun) tokens_.emplace_back(Kind::AnyRun);
        } else if (c == L'?') {
            tokens_.emplace_back(Kind::AnyOne);
        } else if (c == L'[') {
            Token set(Kind::Set);
            std::size_t j = i + 1;
            if (j < mask.size() && mask[j] == L'!') {
                set.negated = true;
                ++j;
            }
            while (j < mask.size() && mask[j] != L']') {
                wchar_t low = Fold(mask[j]);
                wchar_t high = low;
                if (j + 2 < mask.size() && mask[j + 1] == L'-' && mask[j + 2] != L']') {
                    high = Fold(mask[j + 2]);
                    j += 2;
                }
                set.ranges.emplace_back(low, high);
                ++j;
            }
            if (j >= mask.size())
                throw EMaskException(L"'" + mask + L"' is an invalid mask at (" + std::to_wstring(i + 1) + L")");
            tokens_.push_back(std::move(set));
            i = j;
        } else {
            Token literal(Kind::Literal);
            literal.literal = Fold(c);
            tokens_.push_back(std::move(literal));
        }
    }
}

wchar_t TMask::Fold(wchar_t c) const
{
    if (caseSensitive_) return c;
    wchar_t folded = c;
    CharUpperBuffW(&folded, 1);
    return folded;
}

bool TMask::MatchesChar(const Token& token, wchar_t c) const
{
    switch (token.kind) {
    case Kind::Literal:
        return token.literal == c;
    case Kind::AnyOne:
        return true;
    case Kind::Set: {
        bool inSet = false;
        for (auto [low, high] : token.ranges)
            if (c >= low && c <= high) inSet = true;
        return inSet != token.negated;
    }
    case Kind::AnyRun:
        break;
    }
    return false;
}

bool TMask::Matches(const String& fileName) const
{
    String name = fileName;
    for (wchar_t& c : name) c = Fold(c);

    // Greedy walk that backs up to the last '*' on a mismatch.
    std::size_t t = 0, n = 0;
    std::size_t starToken = String::npos, starName = 0;
    while (n < name.size()) {
        if (t < tokens_.size() && tokens_[t].kind == Kind::AnyRun) {
            starToken = t++;
            starName = n;
        } else if (t < tokens_.size() && MatchesChar(tokens_[t], name[n])) {
            ++t;
            ++n;
        } else if (starToken != String::npos) {
            t = starToken + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (t < tokens_.size() && tokens_[t].kind == Kind::AnyRun) ++t;
    return t == tokens_.size();
}

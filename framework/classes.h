#pragma once
// String lists of the run-time library. TStrings is the abstract list that
// controls (memo lines) and TStringList share; loading and saving text with
// its encoding and byte-order mark lives here.
#include <vector>

#include "framework/encoding.h"
#include "framework/streams.h"
#include "framework/sysutils.h"

// A bad index: "List index out of bounds (<index>)".
class EStringListError : public Exception {
public:
    using Exception::Exception;
};

class TStrings {
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;
    virtual ~TStrings() = default;

    virtual int Count() const = 0;
    virtual String Get(int index) const = 0;
    virtual void Put(int index, const String& text) = 0;
    // 0 <= index <= Count(); index Count() appends.
    virtual void Insert(int index, const String& text) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    // Appends; returns the new line's index.
    virtual int Add(const String& text);

    String Strings(int index) const { return Get(index); }
    void SetStrings(int index, const String& text) { Put(index, text); }
    String operator[](int index) const { return Get(index); }
    void AddStrings(const TStrings& lines);

    // Every line followed by CR LF ("" for no lines).
    String Text() const;
    // Replaces the lines: the text is cut at CR LF, LF or CR; a line break at
    // the very end adds no empty line.
    void SetText(const String& text);

    // Index of the first line equal to text ignoring letter case, compared in
    // the user's default locale as the framework's lists do; -1 when none.
    int IndexOf(const String& text) const;

    // Whether SaveToStream writes the encoding's byte-order mark (default true).
    bool WriteBOM() const { return writeBOM_; }
    void SetWriteBOM(bool value) { writeBOM_ = value; }

    // Reads from the stream's position to its end and replaces the lines.
    // Without an encoding a byte-order mark selects UTF-8 / UTF-16 and is
    // skipped; without a mark the ANSI code page applies. With an encoding
    // the text is decoded in it and its own mark, if present, is skipped.
    void LoadFromStream(TStream& stream, const TEncoding* encoding = nullptr);
    // The encoding's mark (when WriteBOM), then Text(); a null encoding means
    // the ANSI code page (which has no mark).
    void SaveToStream(TStream& stream, const TEncoding* encoding = nullptr) const;
    // EFOpenError / EFCreateError when the file cannot be opened or created.
    void LoadFromFile(const String& fileName, const TEncoding* encoding = nullptr);
    void SaveToFile(const String& fileName, const TEncoding* encoding = nullptr) const;

protected:
    // For subclasses: raises EStringListError for an index outside 0..limit-1.
    static void CheckIndex(int index, int limit);

private:
    bool writeBOM_ = true;
};

// The plain list: unsorted, duplicates kept, lines in insertion order.
class TStringList : public TStrings {
public:
    TStringList() = default;

    int Count() const override { return static_cast<int>(lines_.size()); }
    String Get(int index) const override;
    void Put(int index, const String& text) override;
    void Insert(int index, const String& text) override;
    void Delete(int index) override;
    void Clear() override { lines_.clear(); }

private:
    std::vector<String> lines_;
};

#pragma once
// A fresh folder under the user's temporary folder for one test; removed
// with everything in it when the test ends.
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "framework/ioutils.h"

class TempFolder {
public:
    TempFolder()
    {
        static std::atomic<int> counter{0};
        path_ = TPath::GetTempPath() + L"kv-supb-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                std::to_wstring(counter++) + L"-" + std::to_wstring(GetTickCount64());
        TDirectory::CreateDirectory(path_);
    }
    ~TempFolder()
    {
        try {
            if (DirectoryExists(path_)) TDirectory::Delete(path_, true);
        } catch (const Exception&) {
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const String& Path() const { return path_; }
    String operator/(const String& name) const { return path_ + L"\\" + name; }

    // Writes the bytes to a file in the folder and returns its path.
    String Write(const String& name, const std::vector<unsigned char>& bytes) const
    {
        String file = *this / name;
        TFile::WriteAllBytes(file, bytes.data(), bytes.size());
        return file;
    }
    String Write(const String& name, const std::string& bytes) const
    {
        return Write(name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }

private:
    String path_;
};

// A character the given code page has no equivalent for, so a path holding
// it cannot be written in that code page.
inline wchar_t CharMissingFrom(UINT codePage)
{
    for (wchar_t c : {L'\x4E2D', L'\x0436', L'\x03A9', L'\x05D0', L'\x0E01'}) {
        BOOL usedDefault = FALSE;
        char out[8];
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &c, 1, out, sizeof out, nullptr, &usedDefault);
        if (usedDefault) return c;
    }
    return 0;
}

// A non-ASCII letter the code page can write.
inline wchar_t NonAsciiLetterIn(UINT codePage)
{
    for (wchar_t c : {L'\x00E9', L'\x00FC', L'\x00F1', L'\x0436', L'\x03B1'}) {
        BOOL usedDefault = FALSE;
        char out[8];
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &c, 1, out, sizeof out, nullptr, &usedDefault);
        if (!usedDefault) return c;
    }
    return 0;
}

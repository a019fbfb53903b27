#pragma once
// A fresh folder under the temporary folder for one test, removed with
// everything in it when the test ends.
#include <windows.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        wchar_t base[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, base);
        for (;;) {
            path_ = std::wstring(base) + L"kelvara-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(++counter) + L"-" + std::to_wstring(GetTickCount64() % 1000000);
            if (CreateDirectoryW(path_.c_str(), nullptr)) return;
            if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot create a temporary folder");
        }
    }
    ~TempFolder() { RemoveTree(path_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& Path() const { return path_; }
    // Folder + "\" + name.
    std::wstring File(const std::wstring& name) const { return path_ + L"\\" + name; }
    std::wstring operator/(const std::wstring& name) const { return File(name); }

    // Writes the bytes to a file in the folder and returns its path.
    std::wstring Write(const std::wstring& name, const std::vector<unsigned char>& bytes) const {
        const std::wstring file = File(name);
        HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create a test file");
        DWORD written = 0;
        const BOOL ok = bytes.empty() ||
                        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(h);
        if (!ok || written != bytes.size()) throw std::runtime_error("cannot write a test file");
        return file;
    }
    std::wstring Write(const std::wstring& name, const std::string& bytes) const {
        return Write(name, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    }

private:
    // Read-only files are cleared first; links are removed, never followed.
    static void RemoveTree(const std::wstring& folder) {
        WIN32_FIND_DATAW entry;
        HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring child = folder + L"\\" + name;
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                const bool isFolder = entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
                const bool isLink = entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT;
                if (isFolder && !isLink) RemoveTree(child);
                else if (isFolder) RemoveDirectoryW(child.c_str());
                else DeleteFileW(child.c_str());
            } while (FindNextFileW(find, &entry));
            FindClose(find);
        }
        SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
        RemoveDirectoryW(folder.c_str());
    }

    std::wstring path_;
};

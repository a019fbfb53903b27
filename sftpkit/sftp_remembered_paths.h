#pragma once
// A set of client paths bounded in count and in bytes: a client cannot make
// the session's bookkeeping grow without end with many or very long paths.
#include <cstddef>
#include <set>
#include <string>

namespace sftp {

class RememberedPaths {
public:
    static constexpr size_t kMaxPaths = 4096;
    static constexpr size_t kMaxBytes = 1024 * 1024;

    // False (nothing kept) once either bound would be passed.
    bool insert(const std::wstring& path) {
        if (paths_.count(path) != 0) return true;
        const size_t size = Bytes(path);
        if (paths_.size() >= kMaxPaths || bytes_ + size > kMaxBytes) return false;
        paths_.insert(path);
        bytes_ += size;
        return true;
    }
    size_t erase(const std::wstring& path) {
        if (paths_.erase(path) == 0) return 0;
        bytes_ -= Bytes(path);
        return 1;
    }
    size_t count(const std::wstring& path) const { return paths_.count(path); }
    size_t size() const { return paths_.size(); }
    size_t bytes() const { return bytes_; }

private:
    static size_t Bytes(const std::wstring& path) { return (path.size() + 1) * sizeof(wchar_t); }
    std::set<std::wstring> paths_;
    size_t bytes_ = 0;
};

}  // namespace sftp

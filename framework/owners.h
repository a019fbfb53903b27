#pragma once
// Owners of what Windows hands out: a kernel handle, memory from LocalAlloc.
#include <windows.h>

// A kernel handle, closed with its owner. INVALID_HANDLE_VALUE counts as none.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : h_(other.Release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            h_ = other.Release();
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    HANDLE Release() {
        HANDLE h = h_;
        h_ = nullptr;
        return h;
    }
    // Closes now and reports whether the close succeeded.
    bool Close() {
        bool ok = h_ == nullptr || CloseHandle(h_) != 0;
        h_ = nullptr;
        return ok;
    }
    void Reset() { Close(); }

private:
    HANDLE h_ = nullptr;
};

// Memory the system allocated for the caller (descriptors, SID texts).
class LocalMemory {
public:
    explicit LocalMemory(void* p = nullptr) : p_(p) {}
    LocalMemory(LocalMemory&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    LocalMemory& operator=(LocalMemory&& other) noexcept {
        if (this != &other) {
            if (p_) LocalFree(p_);
            p_ = other.p_;
            other.p_ = nullptr;
        }
        return *this;
    }
    LocalMemory(const LocalMemory&) = delete;
    LocalMemory& operator=(const LocalMemory&) = delete;
    ~LocalMemory() {
        if (p_) LocalFree(p_);
    }
    void* get() const { return p_; }

private:
    void* p_;
};

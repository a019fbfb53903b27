#pragma once
// Base exception of the run-time library: every failure that a window or a
// component reports to the user carries one of these.
#include <exception>
#include <string>

using String = std::wstring;

class Exception : public std::exception {
public:
    explicit Exception(String message) : message_(std::move(message)) {
        // what() names the failure too (in plain ASCII) for logs and test reports.
        for (wchar_t c : message_) what_ += c >= 32 && c < 127 ? static_cast<char>(c) : '?';
    }
    const String& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    String message_;
    std::string what_;
};

#pragma once
// Base exception of the run-time library: every failure that a window or a
// component reports to the user carries one of these.
#include <exception>
#include <string>

using String = std::wstring;

class Exception : public std::exception {
public:
    explicit Exception(String message) : message_(std::move(message)) {}
    const String& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return "Exception"; }

private:
    String message_;
};

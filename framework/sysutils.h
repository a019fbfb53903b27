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

// The message of the exception being handled, whatever was thrown: the
// framework's own text, a standard exception's what(), empty for any other
// value. Call it only inside a catch block.
inline String CurrentExceptionMessage() {
    try {
        throw;
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        String text;
        for (const char* p = e.what(); *p; ++p) text += static_cast<wchar_t>(static_cast<unsigned char>(*p));
        return text;
    } catch (...) {
        return String();
    }
}

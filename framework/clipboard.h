#pragma once
// The clipboard service: plain text to and from the system clipboard.
#include "framework/sysutils.h"

// The clipboard could not be opened (another program holds it) or written.
class EClipboardException : public Exception {
public:
    using Exception::Exception;
};

class IClipboardService {
public:
    virtual ~IClipboardService() = default;
    // Replaces the clipboard's content with the text; EClipboardException
    // when that fails.
    virtual void SetClipboard(const String& text) = 0;
    // The clipboard's text; empty when it holds none.
    virtual String GetClipboard() = 0;
};

// The platform's clipboard service; nullptr on a platform without one.
// The service lives as long as the process.
IClipboardService* ClipboardService();

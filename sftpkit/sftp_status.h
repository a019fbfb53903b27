#pragma once
// The one place where outcomes become SFTP status codes and their texts.
#include <cstdint>

#include "sftpkit/sftp_engine.h"

namespace sftp {

// Text sent with a STATUS reply.
const char* StatusMessage(int status);
// A Win32 error (GetLastError) as the status the client sees.
int StatusFromWin32(uint32_t error);

}  // namespace sftp

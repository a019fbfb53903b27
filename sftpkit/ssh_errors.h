#pragma once
// ErrorCode / StatusCode values of the server's Error and Disconnected events.
enum SshErrorCode : int {
    SshErrorSetup = 1001,         // host key, options or resources
    SshErrorKeyExchange = 1002,   // the client and we found no common ground
    SshErrorLoginTimeout = 1003,  // no SFTP session within the login time
    SshErrorAuthLimit = 1004,     // too many authentication requests
    SshErrorTransport = 1005,     // the connection broke
    SshErrorProtocol = 1006,      // the client broke the SFTP protocol
    SshErrorNoAnswer = 1007,      // the program did not answer a new connection in time
    SshErrorFlood = 1008,         // too many refused requests, or events the program has not taken yet
};

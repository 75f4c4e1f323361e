// One command to the vendor stand-in's control port and the first line of its answer, for the
// tests and benchmarks that drive the stand-in. The caller starts Winsock.
#pragma once
#include <winsock2.h>
#include <ws2tcpip.h>

#include <string>

namespace vendor_control {

constexpr u_short kControlPort = 10090;

// The answer without its line end ("ok ..." or "error ..."), or "" when nothing answers.
//
// Each command takes a connection of its own, and the tests send thousands of them. A connection
// that this side closes in the ordinary way waits 60 s in TIME_WAIT, and all of them share the
// tests' network namespace with the program under test: every connection pass of Torvane reads
// the whole TCP table, which under Wine costs about a millisecond per row, so a few thousand
// left-over rows stall its worker for seconds. The answer is in hand when the socket closes, so
// the close is abortive (a reset) and leaves no row behind.
inline std::string Line(const std::string& command, u_short port = kControlPort) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return "";
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        const std::string request = command + "\n";
        send(s, request.data(), static_cast<int>(request.size()), 0);
        char buffer[4096];
        int got;
        while (answer.find('\n') == std::string::npos && (got = recv(s, buffer, sizeof(buffer), 0)) > 0)
            answer.append(buffer, got);
    }
    const linger abort = {1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abort), sizeof(abort));
    closesocket(s);
    return answer.substr(0, answer.find_first_of("\r\n"));
}

}  // namespace vendor_control

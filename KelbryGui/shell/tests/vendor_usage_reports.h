// Reads what the vendor stand-in recorded of the usage reports, over its control port (one
// text line per command and per answer). The caller starts Winsock.
#pragma once
#include <winsock2.h>
#include <ws2tcpip.h>

#include <map>
#include <sstream>
#include <string>

// One line to the control port and the first line of its answer ("" when nothing answers).
inline std::string Control(const std::string& line) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(10090);
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    std::string answer;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
        std::string request = line + "\n";
        send(s, request.data(), static_cast<int>(request.size()), 0);
        char buffer[4096];
        int got;
        while (answer.find('\n') == std::string::npos && (got = recv(s, buffer, sizeof(buffer), 0)) > 0)
            answer.append(buffer, got);
    }
    closesocket(s);
    return answer.substr(0, answer.find_first_of("\r\n"));
}

// "ok key=value ..." as a map.
inline std::map<std::string, std::string> Fields(const std::string& answer) {
    std::map<std::string, std::string> fields;
    std::istringstream words(answer);
    std::string word;
    while (words >> word) {
        size_t equals = word.find('=');
        if (equals != std::string::npos) fields[word.substr(0, equals)] = word.substr(equals + 1);
    }
    return fields;
}

// How many usage reports the stand-in has recorded; -1 when it does not answer.
inline int CountUsage() {
    std::string answer = Control("count usage");
    size_t digits = answer.find_first_of("0123456789");
    return digits == std::string::npos ? -1 : std::stoi(answer.substr(digits));
}

// Winsock and the stand-in for one test: told "reset" when the session starts and "clear" when
// it ends.
class VendorSession {
public:
    VendorSession() {
        WSADATA wsa;
        WSAStartup(MAKEWORD(2, 2), &wsa);
        ready_ = Control("reset").substr(0, 2) == "ok";
    }
    ~VendorSession() {
        Control("clear");
        WSACleanup();
    }
    VendorSession(const VendorSession&) = delete;
    VendorSession& operator=(const VendorSession&) = delete;
    // Whether the stand-in answered the reset.
    bool Ready() const { return ready_; }

private:
    bool ready_ = false;
};

// Reads what the vendor stand-in recorded of the usage reports, over its control port (one
// text line per command and per answer). The caller starts Winsock.
#pragma once
#include "vendor_control_line.h"

#include <map>
#include <sstream>
#include <string>

// One line to the control port and the first line of its answer ("" when nothing answers).
inline std::string Control(const std::string& line) { return vendor_control::Line(line); }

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

// Talks to the vendor stand-in's control port (one text line per command and per answer).
#pragma once
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "vendor_control_line.h"

#include <map>
#include <sstream>
#include <string>

class VendorControl {
public:
    static constexpr u_short kPort = vendor_control::kControlPort;

    // The whole answer line ("ok ..." or "error ..."), or "" when the stand-in is unreachable.
    static std::string Run(const std::string& command) { return vendor_control::Line(command, kPort); }

    // The key=value words of an "ok" answer.
    static std::map<std::string, std::string> Fields(const std::string& command) {
        std::map<std::string, std::string> out;
        std::istringstream words(Run(command));
        std::string word;
        while (words >> word) {
            size_t eq = word.find('=');
            if (eq != std::string::npos) out[word.substr(0, eq)] = word.substr(eq + 1);
        }
        return out;
    }

    static long Count(const std::string& what) {
        std::string answer = Run("count " + what);
        return answer.rfind("ok ", 0) == 0 ? std::stol(answer.substr(3)) : -1;
    }

    static std::string Hex(const unsigned char* data, size_t size) {
        static const char digits[] = "0123456789abcdef";
        std::string out;
        for (size_t k = 0; k < size; ++k) {
            out += digits[data[k] >> 4];
            out += digits[data[k] & 15];
        }
        return out;
    }
};

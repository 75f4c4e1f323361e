// Turns the image path a service or driver is configured with into the path of its file.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace kc {

struct ImagePathContext {
    std::wstring WindowsDirectory;                        // e.g. "C:\windows", no trailing backslash
    std::function<bool(const std::wstring&)> FileExists;  // to cut arguments off unquoted paths
};

// raw: the configured path ("\SystemRoot\system32\drivers\x.sys", "system32\drivers\x.sys",
// "\??\C:\x.sys", "\"C:\Program Files\x.exe\" -arg", "%SystemRoot%\...", ...). Drivers with no
// configured path load "<windows>\System32\drivers\<service name>.sys". Environment variables
// other than SystemRoot and windir must be expanded before. "" when nothing can be made of it.
std::wstring NormalizeImagePath(std::wstring_view raw, bool isDriver, std::wstring_view serviceName,
                                const ImagePathContext& context);

}  // namespace kc

// The path hand-over between a second start ("Torvane.exe open <path>") and the running
// instance: a named, page-file-backed mapping of 8000 bytes that holds one UTF-16 path.
#pragma once
#include <windows.h>
#include <string>

constexpr wchar_t kHandOverMappingName[] = L"6C3F2B71-E4D5-4e8b-9C52-1D0F7B3C2E68";
constexpr DWORD kHandOverMappingBytes = 8000;
constexpr wchar_t kMainWindowClass[] = L"TorvaneMainWnd";

// Sender side: writes `path` into the mapping and sends UM_HANDOVER_PATH to the running main
// window. Returns false when no main window exists (nothing is sent). Every path is handed
// over, so that the running instance answers it (a path too long to scan with its message);
// one longer than the mapping holds (3999 units) keeps its last 3999 units. The mapping stays
// open until the process ends, so that the receiver finds it while the sender waits.
bool SendPathToRunningInstance(const wchar_t* path);

// Receiver side: the path in the mapping, read within the mapping's size and terminated here;
// an empty text when the mapping cannot be opened or holds no terminated path.
std::wstring ReceiveHandedOverPath();

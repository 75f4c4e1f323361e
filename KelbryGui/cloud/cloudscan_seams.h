// What the cloud-scan pages ask of the outside world: the file dialog, the browser, Explorer
// and the clock. The real ones are the common dialog, Kelbrycore's shell helpers and the system
// clock; tests answer them through SetCloudscanSeams. Questions and reports go through the
// action prompts (app/action_prompts.h).
#pragma once
#include <windows.h>

#include <string>

struct CloudscanSeams {
    // The open-file dialog: true and the chosen path, false when the user cancels.
    bool (*chooseFile)(HWND owner, std::wstring* path);
    // Opens an address in the browser.
    void (*openAddress)(LPCWSTR address);
    // Opens the folder of a file with the file selected.
    void (*exploreFile)(HWND owner, LPCWSTR path);
    // Seconds since 1970, UTC.
    UINT64 (*now)();
};

const CloudscanSeams& CurrentCloudscanSeams();
// Replaces the seams (NULL restores the real ones). Returns the previous ones.
CloudscanSeams SetCloudscanSeams(const CloudscanSeams* seams);

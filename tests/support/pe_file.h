// What the tests read of a Windows binary on disk: the link's time stamp and the image size from
// its headers, and where the build keeps its debug information.
#pragma once
#include <windows.h>

#include <program_folder.h>

#include <string>

struct PeStamp {
    bool read = false;
    DWORD timeDateStamp = 0;
    DWORD sizeOfImage = 0;
};

inline PeStamp ReadPeStamp(const std::wstring& path) {
    PeStamp stamp;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return stamp;
    IMAGE_DOS_HEADER dos = {};
    IMAGE_NT_HEADERS64 nt = {};
    DWORD got = 0;
    bool ok = ReadFile(file, &dos, sizeof(dos), &got, nullptr) && got == sizeof(dos) &&
              dos.e_magic == IMAGE_DOS_SIGNATURE &&
              SetFilePointer(file, dos.e_lfanew, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
              ReadFile(file, &nt, sizeof(nt), &got, nullptr) && got == sizeof(nt) && nt.Signature == IMAGE_NT_SIGNATURE;
    CloseHandle(file);
    if (!ok) return stamp;
    stamp.read = true;
    stamp.timeDateStamp = nt.FileHeader.TimeDateStamp;
    stamp.sizeOfImage = nt.OptionalHeader.SizeOfImage;
    return stamp;
}

// The build keeps each binary's debug information beside bin/, in debug/<file name>.debug.
inline std::wstring DebugFileOf(const std::wstring& fileName) {
    return ProgramFolder() + L"..\\debug\\" + fileName + L".debug";
}

// Every DLL of the build loads from the bin folder and resolves one export by its plain name.
#include <gtest/gtest.h>
#include <windows.h>

namespace {

struct DllExport {
    const wchar_t* dll;
    const char* symbol;
};

const DllExport kExports[] = {
    {L"Mobrelix.dll", "rtlInitializeBaseLibrary"},
    {L"Kelbrycore.dll", "coreInitializeCoreLibrary"},
    {L"Kelbrynet.dll", "net_init_networklibrary"},
    {L"Brannock.dll", "schedStartupLibrary"},
};

TEST(SmokeLoadDlls, EveryDllResolvesItsExport) {
    for (const DllExport& e : kExports) {
        HMODULE module = LoadLibraryW(e.dll);
        ASSERT_NE(module, nullptr) << "cannot load DLL #" << (&e - kExports) << ", error " << GetLastError();
        EXPECT_NE(GetProcAddress(module, e.symbol), nullptr) << e.symbol;
        FreeLibrary(module);
    }
}

}  // namespace

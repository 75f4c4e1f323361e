#include "shell/startup_options.h"

#include "shell/path_handover.h"

#include <shellapi.h>
#include <cwchar>

StartupOptions g_startupOptions;

namespace {

struct OptionEffect {
    const wchar_t* name;
    void (*apply)(StartupOptions*);
};

const OptionEffect kOptions[] = {
    {L"debug",
     [](StartupOptions* o) {
         o->gui = 0;
         o->statisticsMode = 0;
     }},
    {L"Gui",
     [](StartupOptions* o) {
         o->gui = 1;
         o->statisticsMode = 0;
     }},
    {L"StatInstall",
     [](StartupOptions* o) {
         o->statisticsMode = 1;
         o->gui = 0;
         o->statisticsAction = kStatisticsInstall;
     }},
    {L"StatUninstall",
     [](StartupOptions* o) {
         o->statisticsMode = 1;
         o->gui = 0;
         o->statisticsAction = kStatisticsUninstall;
     }},
    {L"min",
     [](StartupOptions* o) {
         o->hidden = 1;
         o->show = 0;
         o->launchMode = kLaunchHidden;
     }},
    {L"scan", [](StartupOptions*) {}},
    {L"help", [](StartupOptions*) {}},
    {L"?", [](StartupOptions*) {}},
};

void ApplyOption(const wchar_t* argument, StartupOptions* options) {
    if (argument[0] != L'-' && argument[0] != L'/') return;
    for (const OptionEffect& option : kOptions) {
        if (_wcsicmp(argument + 1, option.name) == 0) {
            option.apply(options);
            return;
        }
    }
}

void KeepPendingPath(const wchar_t* path, StartupOptions* options) {
    // A path that does not fit is refused rather than cut into another path.
    if (wcslen(path) >= kHandOverPathUnits) return;
    // 260 characters and the terminator fill the 261 units exactly; a path of 261 has already been
    // refused and leaves handOverPending at 0.
    wcscpy(options->handOverPath, path);
    options->handOverPending = 1;
}

}  // namespace

void ParseArguments(int argc, const wchar_t* const* argv, StartupOptions* options, HandOverSender sender) {
    ZeroMemory(options, sizeof(*options));
    options->gui = 1;
    options->show = 1;
    options->launchMode = kLaunchNormal;
    if (argc < 2) return;

    if (wcsstr(argv[1], L"taskmgr.exe")) {
        options->gui = 1;
        options->launchMode = kLaunchAsTaskManager;
        return;
    }
    if (argc == 3 && _wcsicmp(argv[1], L"open") == 0) {
        if (!sender || !sender(argv[2])) KeepPendingPath(argv[2], options);
        return;
    }
    for (int i = 1; i < argc; ++i) ApplyOption(argv[i], options);
}

void ParseCommandLine() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    // With a count of 0 ParseArguments stops after the defaults and does not touch the null
    // vector.
    if (!argv) {
        ParseArguments(0, nullptr, &g_startupOptions, nullptr);
        return;
    }
    ParseArguments(argc, argv, &g_startupOptions, SendPathToRunningInstance);
    LocalFree(argv);
}

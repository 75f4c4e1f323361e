#include "monitor/process_menu.h"

#include "app/commands.h"
#include "monitor/process_list_columns.h"

namespace {

enum class Greying { Never, PseudoPid, NoImagePath, Protected };

struct MenuRule {
    UINT command;
    Greying greying;
};

const MenuRule kMenuRules[] = {
    {ID_PROCESS_DETAILS, Greying::PseudoPid},        {ID_PROCESS_TRIM_MEMORY, Greying::Protected},
    {ID_PROCESS_CLOUD_SCAN, Greying::NoImagePath},   {ID_PROCESS_TERMINATE, Greying::Protected},
    {ID_PROCESS_TERMINATE_TREE, Greying::Protected}, {ID_PROCESS_LOCATE_FILE, Greying::PseudoPid},
    {ID_PROCESS_WEB_SEARCH, Greying::Never},
};

bool Applies(Greying greying, const EX_PROCESS_ITEM& item, ProtectedProcessQuery isProtected) {
    switch (greying) {
        case Greying::PseudoPid:
            return IsPseudoPid(item.ProcessId);
        case Greying::NoImagePath:
            return MX_STRING_CCH(item.FileName) == 0;
        case Greying::Protected:
            return isProtected && isProtected(item.ProcessId);
        case Greying::Never:
            break;
    }
    return false;
}

}  // namespace

bool IsProcessCommandGreyed(UINT command, const EX_PROCESS_ITEM& item, ProtectedProcessQuery isProtected) {
    for (const MenuRule& rule : kMenuRules)
        if (rule.command == command) return Applies(rule.greying, item, isProtected);
    // A command without a rule is never greyed.
    return false;
}

void ApplyProcessMenuRules(HMENU popup, const EX_PROCESS_ITEM& item, ProtectedProcessQuery isProtected) {
    for (const MenuRule& rule : kMenuRules) {
        // Enabling is set explicitly too, which clears the grey left by an earlier item.
        UINT state = Applies(rule.greying, item, isProtected) ? MF_GRAYED : MF_ENABLED;
        EnableMenuItem(popup, rule.command, MF_BYCOMMAND | state);
    }
}

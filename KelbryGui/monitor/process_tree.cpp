#include "monitor/process_tree.h"

namespace {

constexpr ULONG kPidTableCapacity = 40;
constexpr ULONG kRootListCapacity = 50;

struct ProcessTreeStore {
    MX_INITONCE initOnce = MX_INITONCE_INIT;
    MX_QUEUED_LOCK lock = {};
    PMX_HASHTABLE pidTable = nullptr;  // entries: ProcessTreeNode*
    PMX_LIST roots = nullptr;
    bool released = false;
    PMX_OBJECT_TYPE nodeType = nullptr;
};

ProcessTreeStore g_tree;

// Entries are pointers to nodes, and only the pids behind them are compared; this lets FindLocked
// search with a temporary node that has nothing but its pid set.
BOOLEAN NTAPI ProcessTreeNodeEqual(PVOID entry1, PVOID entry2) {
    return (*static_cast<ProcessTreeNode**>(entry1))->pid == (*static_cast<ProcessTreeNode**>(entry2))->pid;
}

// Windows pids are multiples of 4, so the two low bits carry nothing: 4, 8 and 12 hash to 1, 2 and
// 3.
ULONG NTAPI ProcessTreeNodeHash(PVOID entry) { return (*static_cast<ProcessTreeNode**>(entry))->pid >> 2; }

// Runs when the last reference goes, which may be long after the node left the tree.
VOID NTAPI DeleteNode(PVOID object, ULONG) {
    auto* node = static_cast<ProcessTreeNode*>(object);
    if (node->children) ObrtlDereferenceObject(node->children);
    if (node->item) ObrtlDereferenceObject(node->item);
}

bool StoreUsable() { return g_tree.pidTable && !g_tree.released; }

ProcessTreeNode* FindLocked(ULONG pid) {
    ProcessTreeNode key = {};
    key.pid = pid;
    ProcessTreeNode* keyPointer = &key;
    auto** entry = static_cast<ProcessTreeNode**>(rtlFindEntryHashtable(g_tree.pidTable, &keyPointer));
    return entry ? *entry : nullptr;
}

void RemoveFromList(PMX_LIST list, ProcessTreeNode* node) {
    ULONG index = rtlFindItemList(list, node);
    if (index != MX_LIST_NOT_FOUND) rtlRemoveItemList(list, index);
}

// A process that names itself as parent is not its own child.
bool ParentIs(const ProcessTreeNode* node, ULONG pid) {
    const EX_PROCESS_ITEM* item = node->item;
    return (item->Flags & EX_PROCESS_PARENT_VALID) && item->ParentProcessId == pid && item->ProcessId != pid;
}

// The caller holds the exclusive lock and has checked the store. The children are moved to the
// roots first, so none keeps a pointer to a node that may be freed below.
BOOL RemoveLocked(ULONG pid) {
    ProcessTreeNode* node = FindLocked(pid);
    if (!node) return FALSE;
    RemoveFromList(node->parent ? node->parent->children : g_tree.roots, node);
    node->parent = nullptr;
    for (ULONG i = 0; i < node->children->Count; ++i) {
        auto* child = static_cast<ProcessTreeNode*>(node->children->Items[i]);
        child->parent = nullptr;
        rtlAddItemList(g_tree.roots, child);
    }
    rtlClearList(node->children);
    // The table entry goes before the reference, because hashing still reads the node's pid.
    ProcessTreeNode* keyPointer = node;
    rtlRemoveEntryHashtable(g_tree.pidTable, &keyPointer);
    ObrtlDereferenceObject(node);  // readers that kept the node keep it alive
    return TRUE;
}

ProcessTreeNode* CreateNode(PEX_PROCESS_ITEM item) {
    ProcessTreeNode* node = nullptr;
    if (ObrtlCreateObject(reinterpret_cast<PVOID*>(&node), sizeof(ProcessTreeNode), g_tree.nodeType) < 0)
        return nullptr;
    ZeroMemory(node, sizeof(*node));
    node->pid = item->ProcessId;
    node->item = static_cast<PEX_PROCESS_ITEM>(ObrtlReferenceObject(item));
    node->children = rtlCreateList(1);
    return node;
}

// The root at the top of the node's chain of parents (the node itself when it is a root).
const ProcessTreeNode* TopOf(const ProcessTreeNode* node) {
    while (node->parent) node = node->parent;
    return node;
}

// A root names the new process as its parent only when it started no earlier: an older root
// names an earlier process that had the same pid. The new node's own top ancestor may name the
// pid as well (a chain that began under the earlier process); adopting it would close a loop.
bool MayAdopt(const ProcessTreeNode* parent, const ProcessTreeNode* root, const ProcessTreeNode* parentTop) {
    return root != parent && root != parentTop && ParentIs(root, parent->pid) &&
           root->item->CreateTime >= parent->item->CreateTime;
}

// The top ancestor is needed only once: it is never adopted itself, so it stays the top throughout
// the loop.
void AdoptOrphans(ProcessTreeNode* parent) {
    const ProcessTreeNode* parentTop = TopOf(parent);
    for (ULONG i = 0; i < g_tree.roots->Count;) {
        auto* root = static_cast<ProcessTreeNode*>(g_tree.roots->Items[i]);
        // With pid 100 reused by a process started at time 80, a root naming 100 is adopted if it
        // started at 90 but not if it started at 50.
        if (MayAdopt(parent, root, parentTop)) {
            root->parent = parent;
            rtlAddItemList(parent->children, root);
            // Removal puts the next candidate at index i, so i advances only when nothing was
            // taken.
            rtlRemoveItemList(g_tree.roots, i);
        } else {
            ++i;
        }
    }
}

// With the exclusive lock held.
ProcessTreeNode* AddLocked(PEX_PROCESS_ITEM item) {
    if (!StoreUsable()) return nullptr;
    RemoveLocked(item->ProcessId);
    ProcessTreeNode* node = CreateNode(item);
    if (node) {
        ProcessTreeNode* parent = (item->Flags & EX_PROCESS_PARENT_VALID) && item->ParentProcessId != item->ProcessId
                                      ? FindLocked(item->ParentProcessId)
                                      : nullptr;
        node->parent = parent;
        rtlAddItemList(parent ? parent->children : g_tree.roots, node);
        AdoptOrphans(node);
        rtlAddEntryHashtable(g_tree.pidTable, &node);
    }
    return node;
}

}  // namespace

void InitProcessTree() {
    if (!rtlBeginInitOnce(&g_tree.initOnce)) return;
    rtlInitializeQueuedLock(&g_tree.lock);
    g_tree.nodeType = ObrtlCreateObjectType(L"ProcessTreeNode", DeleteNode);
    g_tree.pidTable =
        rtlCreateHashtable(sizeof(ProcessTreeNode*), ProcessTreeNodeEqual, ProcessTreeNodeHash, kPidTableCapacity);
    g_tree.roots = rtlCreateList(kRootListCapacity);
    rtlfEndInitOnce(&g_tree.initOnce);
}

void FreeProcessTree() {
    InitProcessTree();  // a store that never existed is released all the same
    rtlAcquireQueuedLockExclusive(&g_tree.lock);
    if (StoreUsable()) {
        PVOID entry = nullptr;
        ULONG context = 0;
        while (rtlEnumHashtable(g_tree.pidTable, &entry, &context)) {
            auto* node = *static_cast<ProcessTreeNode**>(entry);
            // Readers may still hold nodes, so the links are cut to keep them from reaching nodes
            // already freed.
            rtlClearList(node->children);
            node->parent = nullptr;
            ObrtlDereferenceObject(node);
        }
        ObrtlDereferenceObject(g_tree.pidTable);
        ObrtlDereferenceObject(g_tree.roots);
        g_tree.pidTable = nullptr;
        g_tree.roots = nullptr;
    }
    // Stays set for good: later additions return nullptr and later removals FALSE.
    g_tree.released = true;
    rtlReleaseQueuedLockExclusive(&g_tree.lock);
}

ProcessTreeNode* ProcessTreeAddNode(PEX_PROCESS_ITEM item) {
    if (!item) return nullptr;
    rtlAcquireQueuedLockExclusive(&g_tree.lock);
    ProcessTreeNode* node = AddLocked(item);
    rtlReleaseQueuedLockExclusive(&g_tree.lock);
    return node;
}

ProcessTreeNode* ProcessTreeRenewNode(PEX_PROCESS_ITEM item) {
    if (!item) return nullptr;
    rtlAcquireQueuedLockExclusive(&g_tree.lock);
    ProcessTreeNode* held = StoreUsable() ? FindLocked(item->ProcessId) : nullptr;
    ProcessTreeNode* node = held && held->item == item ? AddLocked(item) : nullptr;
    rtlReleaseQueuedLockExclusive(&g_tree.lock);
    return node;
}

BOOL ProcessTreeRemoveNode(ULONG pid) {
    rtlAcquireQueuedLockExclusive(&g_tree.lock);
    BOOL removed = StoreUsable() ? RemoveLocked(pid) : FALSE;
    rtlReleaseQueuedLockExclusive(&g_tree.lock);
    return removed;
}

void ProcessTreeLockShared() { rtlAcquireQueuedLockShared(&g_tree.lock); }
void ProcessTreeUnlockShared() { rtlReleaseQueuedLockShared(&g_tree.lock); }

// The caller holds the lock for as long as it uses the node, or takes its own reference before
// unlocking.
ProcessTreeNode* ProcessTreeFindNode(ULONG pid) { return StoreUsable() ? FindLocked(pid) : nullptr; }

// Returns TRUE in every case. With an unusable store or an unknown pid the output is left
// untouched, so callers preset it. The list is the tree's own, handed out without a reference.
BOOL ProcessTreeGetChildren(PEX_PROCESS_ITEM item, PMX_LIST* children) {
    if (!StoreUsable() || !children) return TRUE;
    if (!item) {
        *children = g_tree.roots;
        return TRUE;
    }
    if (ProcessTreeNode* node = FindLocked(item->ProcessId)) *children = node->children;
    return TRUE;
}

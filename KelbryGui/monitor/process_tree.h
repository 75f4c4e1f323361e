// The process tree: which running process is the child of which. One store per program, kept
// current from the process events of the scheduling core (ProcessTreeObserverProc on its
// worker) and by the process list on the GUI thread, which reads it to order and indent rows.
//
// Locking: add and remove take the tree's lock exclusively themselves. Lookups and walks
// (ProcessTreeFindNode, ProcessTreeGetChildren and reads of node fields) do not lock: the
// caller holds ProcessTreeLockShared around the whole walk. Never hold it across SendMessageW.
//
// Nodes are Mobrelix objects. The tree holds one reference on each node it contains; a reader
// that keeps a node beyond its walk (the rows of the process list) takes its own reference, so
// a node removed on the worker stays valid until the reader lets it go.
#pragma once
#include <windows.h>
#include <kelbrycore/kelbrycore.h>

struct ProcessTreeNode {
    ULONG pid;                // the key, copied from the item at creation
    PEX_PROCESS_ITEM item;    // one reference, released when the node is freed
    PMX_LIST children;        // child nodes in the order they were attached
    ProcessTreeNode* parent;  // NULL for a root (and for a removed node)
    ULONG depth;              // indent level; written by the process list when it fills rows
};

// Creates the store once; later calls return at once. After ProcessTreeFree the store stays
// released: every operation then does nothing.
void InitProcessTree();
// Releases the store and the tree's references on its nodes.
void FreeProcessTree();

// Inserts a node for the item's process (replacing a node of the same pid), attaches it to its
// parent when that is known, and adopts the roots whose parent it is. NULL when the store does
// not exist. The returned node belongs to the tree (no reference for the caller).
ProcessTreeNode* ProcessTreeAddNode(PEX_PROCESS_ITEM item);
// Replaces the item's node as ProcessTreeAddNode does, while the tree holds a node for this
// very item; NULL and nothing done otherwise. An added event that comes after the process's
// removal, or after a newer process took its pid, thus brings nothing back.
ProcessTreeNode* ProcessTreeRenewNode(PEX_PROCESS_ITEM item);
// Removes the node of the pid; its children become roots. FALSE when there is none.
BOOL ProcessTreeRemoveNode(ULONG pid);

// Shared lock for walks and lookups.
void ProcessTreeLockShared();
void ProcessTreeUnlockShared();
// With the shared lock held: the node of a pid, or NULL.
ProcessTreeNode* ProcessTreeFindNode(ULONG pid);
// With the shared lock held: the root list (item NULL) or the children list of the item's
// node. Always TRUE; *children is left as it was when the item's pid has no node.
BOOL ProcessTreeGetChildren(PEX_PROCESS_ITEM item, PMX_LIST* children);

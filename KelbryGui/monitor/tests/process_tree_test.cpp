// The process tree keeps parents, children and orphans as processes come and go.
#include <gtest/gtest.h>

#include "monitor/process_tree.h"
#include "monitor/process_tree_observer.h"

#include <map>
#include <string>
#include <vector>

namespace {

// Items are Mobrelix objects: the tree takes references on them.
PEX_PROCESS_ITEM NewItem(ULONG pid, ULONG parent, bool parentValid = true, ULONG64 createTime = 0) {
    PEX_PROCESS_ITEM item = nullptr;
    EXPECT_GE(ObrtlCreateObject(reinterpret_cast<PVOID*>(&item), sizeof(EX_PROCESS_ITEM), nullptr), 0);
    ZeroMemory(item, sizeof(*item));
    item->ProcessId = pid;
    item->ParentProcessId = parent;
    item->Flags = parentValid ? EX_PROCESS_PARENT_VALID : 0;
    item->CreateTime = createTime;
    return item;
}

// The tree as text: each root and its children, "1(2(3),4) 5".
std::string Describe(PMX_LIST list) {
    std::string out;
    for (ULONG i = 0; list && i < list->Count; ++i) {
        auto* node = static_cast<ProcessTreeNode*>(list->Items[i]);
        if (!out.empty()) out += ",";
        out += std::to_string(node->pid);
        if (node->children->Count) out += "(" + Describe(node->children) + ")";
    }
    return out;
}

std::string Tree() {
    ProcessTreeLockShared();
    PMX_LIST roots = nullptr;
    ProcessTreeGetChildren(nullptr, &roots);
    std::string text = Describe(roots);
    ProcessTreeUnlockShared();
    return text;
}

class GuiProcessTree : public testing::Test {
protected:
    static void SetUpTestSuite() { InitProcessTree(); }
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }

    void Add(ULONG pid, ULONG parent, bool parentValid = true, ULONG64 createTime = 0) {
        PEX_PROCESS_ITEM item = NewItem(pid, parent, parentValid, createTime);
        items_[pid] = item;
        ProcessTreeAddNode(item);
        ObrtlDereferenceObject(item);  // the tree holds its own reference
    }
    void Clear() {
        for (ULONG pid = 1; pid < 128; ++pid) ProcessTreeRemoveNode(pid);
    }
    std::map<ULONG, PEX_PROCESS_ITEM> items_;
};

TEST_F(GuiProcessTree, OrphansAreAdoptedAndRemovedParentsLeaveChildrenAsRoots) {
    Add(3, 2);  // child first: a root until its parent comes
    Add(4, 2);
    Add(9, 8);
    EXPECT_EQ(Tree(), "3,4,9");
    Add(2, 1);
    EXPECT_EQ(Tree(), "9,2(3,4)");
    Add(1, 0);
    EXPECT_EQ(Tree(), "9,1(2(3,4))");
    Add(5, 3);
    EXPECT_EQ(Tree(), "9,1(2(3(5),4))");

    EXPECT_TRUE(ProcessTreeRemoveNode(2));
    EXPECT_EQ(Tree(), "9,1,3(5),4") << "children go to the end of the roots, not to the grandparent";
    EXPECT_FALSE(ProcessTreeRemoveNode(2));
    EXPECT_EQ(Tree(), "9,1,3(5),4");
}

TEST_F(GuiProcessTree, ReAddReplacesTheNodeAndReadoptsItsChildren) {
    Add(1, 0);
    Add(2, 1);
    Add(3, 1);
    Add(4, 2);
    Add(2, 1);  // the same pid again
    EXPECT_EQ(Tree(), "1(3,2(4))");
    ProcessTreeLockShared();
    ProcessTreeNode* node = ProcessTreeFindNode(2);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->parent, ProcessTreeFindNode(1));
    ProcessTreeUnlockShared();
}

TEST_F(GuiProcessTree, ParentValidBitDecides) {
    Add(1, 0);
    Add(2, 1, false);  // not a child, though a node with its parent id exists
    Add(3, 3);         // its own parent: never its own child
    EXPECT_EQ(Tree(), "1,2,3");
    Add(7, 0);
    Add(8, 7, false);
    Add(7, 0);  // a re-added pid does not adopt a root whose parent id is not valid
    EXPECT_EQ(Tree(), "1,2,3,8,7");
}

// Start times as the system gives them: every process after the one that started it.
TEST_F(GuiProcessTree, ReusedPidAdoptsEveryLaterRootNamingIt) {
    Add(10, 0, true, 100);
    Add(11, 10, true, 110);
    ProcessTreeRemoveNode(10);
    // A new process with the old pid, whose two children were reported before it.
    Add(12, 10, true, 130);
    Add(13, 10, true, 140);
    Add(10, 0, true, 120);
    EXPECT_EQ(Tree(), "11,10(12,13)") << "the earlier process's child stays a root";
}

// A reused pid whose new process is a descendant of a process that named the old one.
TEST_F(GuiProcessTree, ReusedPidNeverAdoptsItsOwnAncestorOrAnOlderRoot) {
    struct Case {
        const char* name;
        ULONG64 times[3];  // X, P, N
    };
    const Case cases[] = {
        {"start times in order", {1, 2, 3}},
        {"start times unknown", {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Add(50, 0, true, c.times[0]);    // X
        Add(100, 50, true, c.times[1]);  // P under X
        ProcessTreeRemoveNode(50);       // X ends, P becomes a root
        Add(50, 100, true, c.times[2]);  // N: X's pid again, started by P
        EXPECT_EQ(Tree(), "100(50)");
        ProcessTreeLockShared();
        ProcessTreeNode* n = ProcessTreeFindNode(50);
        ProcessTreeNode* p = ProcessTreeFindNode(100);
        ASSERT_NE(n, nullptr);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(n->parent, p);
        EXPECT_EQ(p->parent, nullptr);
        ProcessTreeUnlockShared();
        Clear();
    }
    // A root that started before the new process named an earlier one with the pid.
    Add(51, 52, true, 5);
    Add(52, 0, true, 9);
    Add(53, 52, true, 12);
    EXPECT_EQ(Tree(), "51,52(53)");
}

TEST_F(GuiProcessTree, RemovedNodeStaysValidForAReaderHoldingIt) {
    Add(20, 0);
    ProcessTreeLockShared();
    auto* node = static_cast<ProcessTreeNode*>(ObrtlReferenceObject(ProcessTreeFindNode(20)));
    ProcessTreeUnlockShared();
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(ProcessTreeRemoveNode(20));
    EXPECT_EQ(node->pid, 20u);
    EXPECT_EQ(node->item->ProcessId, 20u);
    ObrtlDereferenceObject(node);
}

TEST_F(GuiProcessTree, ObserverFollowsProcessEventsOnly) {
    PEX_PROCESS_ITEM parent = NewItem(30, 0), child = NewItem(31, 30);
    ObserverEvent added = {SCHED_CATEGORY_PROCESS, SCHED_ACTION_ADDED, 30, (UINT_PTR)parent, 0};
    ProcessTreeObserverProc(&added);
    added.ItemOrCount = (UINT_PTR)child;
    ProcessTreeObserverProc(&added);
    ObserverEvent module = {SCHED_CATEGORY_MODULE, SCHED_ACTION_REMOVED, 30, (UINT_PTR)parent, 0};
    ProcessTreeObserverProc(&module);
    ProcessTreeObserverProc(nullptr);
    EXPECT_EQ(Tree(), "30(31)");
    ObserverEvent removed = {SCHED_CATEGORY_PROCESS, SCHED_ACTION_REMOVED, 30, (UINT_PTR)parent, 0};
    ProcessTreeObserverProc(&removed);
    EXPECT_EQ(Tree(), "31");
    ObrtlDereferenceObject(parent);
    ObrtlDereferenceObject(child);
}

// Runs last in this program: after the release nothing touches the store.
TEST_F(GuiProcessTree, ZzReleasedStoreIgnoresEverything) {
    Add(40, 0);
    FreeProcessTree();
    PEX_PROCESS_ITEM item = NewItem(41, 40);
    EXPECT_EQ(ProcessTreeAddNode(item), nullptr);
    EXPECT_FALSE(ProcessTreeRemoveNode(40));
    ObserverEvent added = {SCHED_CATEGORY_PROCESS, SCHED_ACTION_ADDED, 41, (UINT_PTR)item, 0};
    ProcessTreeObserverProc(&added);
    EXPECT_EQ(Tree(), "");
    ObrtlDereferenceObject(item);
}

}  // namespace

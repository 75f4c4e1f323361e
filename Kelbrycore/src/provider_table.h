// The table of items a list provider keeps between passes (network connections, services),
// and the end of a pass that brings it up to date and raises the events.
#pragma once
#include "internal.h"

#include <unordered_map>
#include <vector>

namespace kc {

// Node is an object with an Item (what the events carry) and a Seen pass number.
template <class Key, class Node>
struct ProviderTable {
    MX_QUEUED_LOCK Lock = MX_QUEUED_LOCK_INIT;
    std::unordered_map<Key, Node*> Table;
    ULONG Pass = 0;
};

struct ProviderEvents {
    PMX_CALLBACK Removed;
    PMX_CALLBACK Added;
    PMX_CALLBACK Modified;
    PMX_CALLBACK Updated;
};

// Ends pass number `pass`: nodes the pass did not see leave the table and the fresh ones join
// it. The events go out after the lock is released, so handlers may look the table up; the
// removed nodes lose the table's reference only after their event.
template <class Key, class Node>
void FinishProviderPass(ProviderTable<Key, Node>& st, ULONG pass, std::unordered_map<Key, Node*>& fresh,
                        const std::vector<Node*>& added, const std::vector<Node*>& modified,
                        const ProviderEvents& events) {
    std::vector<Node*> removed;
    rtlAcquireQueuedLockExclusive(&st.Lock);
    st.Pass = pass;
    for (auto it = st.Table.begin(); it != st.Table.end();) {
        if (it->second->Seen != pass) {
            removed.push_back(it->second);
            it = st.Table.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [key, node] : fresh) st.Table.emplace(key, node);
    rtlReleaseQueuedLockExclusive(&st.Lock);

    for (Node* n : removed) rtlInvokeCallback(events.Removed, &n->Item);
    for (Node* n : added) rtlInvokeCallback(events.Added, &n->Item);
    for (Node* n : modified) rtlInvokeCallback(events.Modified, &n->Item);
    rtlInvokeCallback(events.Updated, nullptr);
    for (Node* n : removed) ObrtlDereferenceObject(&n->Item);
}

// Empties the table and drops its references (at unload).
template <class Key, class Node>
void ClearProviderTable(ProviderTable<Key, Node>& st) {
    std::vector<Node*> nodes;
    rtlAcquireQueuedLockExclusive(&st.Lock);
    for (auto& [key, node] : st.Table) nodes.push_back(node);
    st.Table.clear();
    rtlReleaseQueuedLockExclusive(&st.Lock);
    for (Node* n : nodes) ObrtlDereferenceObject(&n->Item);
}

}  // namespace kc

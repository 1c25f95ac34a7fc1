// The tracker's lists: doubly linked lists with sentinels over a fixed pool of nodes, so that a
// pass can remove the node it stands on and go on, and nothing is allocated after Init.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "engine/tracker/tracker_records.h"

// What a node taken from a pool holds before its creator sets it. Poison is for tests: it shows
// a creator that reads a field it never set.
enum class TakenNodeFill { kBlank, kPoison };

// A blank target: every field 0, the column markers none.
inline void MakeBlank(VehicleTarget& target) {
    target = VehicleTarget{};
    target.extLeft = target.extRight = kNoColumn;
    target.splitLeft = target.splitRight = kNoColumn;
}
inline void MakeBlank(ShadowRegion& region) {
    region = ShadowRegion{};
}

template <typename Node>
class NodeList {
public:
    static constexpr int32_t kCapacity = 40;

    NodeList() { LinkEmpty(); }
    ~NodeList() { Release(); }
    NodeList(const NodeList&) = delete;
    NodeList& operator=(const NodeList&) = delete;

    // A pool of kCapacity free nodes (one more is allocated and never used) and an empty list;
    // false, holding nothing, when memory runs out.
    bool Allocate() {
        Release();
        m_nodes = new (std::nothrow) Node[kCapacity + 1];
        if (m_nodes == nullptr) {
            return false;
        }
        for (int32_t i = 0; i < kCapacity; ++i) {
            m_nodes[i].next = i + 1 < kCapacity ? &m_nodes[i + 1] : nullptr;
        }
        m_free = &m_nodes[0];
        LinkEmpty();
        return true;
    }
    void Release() {
        delete[] m_nodes;
        m_nodes = nullptr;
        m_free = nullptr;
        LinkEmpty();
    }
    void SetTakenNodeFill(TakenNodeFill fill) { m_fill = fill; }

    int32_t Count() const { return m_count; }

    // Takes a node from the pool and links it last; null when the pool is empty.
    Node* Append() {
        Node* node = m_free;
        if (node == nullptr) {
            return nullptr;
        }
        m_free = node->next;
        if (m_fill == TakenNodeFill::kPoison) {
            std::memset(static_cast<void*>(node), 0xA5, sizeof(Node));
        } else {
            MakeBlank(*node);
        }
        node->prev = m_tail.prev;
        node->next = &m_tail;
        m_tail.prev->next = node;
        m_tail.prev = node;
        ++m_count;
        return node;
    }

    // Unlinks the node at index and returns it to the pool; the cursor moves to its predecessor,
    // so a pass that removes the node it stands on goes on with the node that followed it.
    void RemoveAt(int32_t index) {
        if (index < 0 || index >= m_count) {
            return;
        }
        Node* node = m_head.next;
        for (int32_t i = 0; i < index; ++i) {
            node = node->next;
        }
        node->prev->next = node->next;
        node->next->prev = node->prev;
        --m_count;
        m_cursor = node->prev;
        m_cursorIndex = index - 1;
        node->next = m_free;
        m_free = node;
    }

    // Every node back to the pool.
    void Clear() {
        while (m_head.next != &m_tail) {
            Node* node = m_head.next;
            m_head.next = node->next;
            node->next = m_free;
            m_free = node;
        }
        LinkEmpty();
    }

    // Cursor iteration, for passes that remove nodes.
    Node* First() {
        if (m_count == 0) {
            return nullptr;
        }
        m_cursor = m_head.next;
        m_cursorIndex = 0;
        return m_cursor;
    }
    Node* Next() {
        if (m_cursorIndex >= m_count - 1) {
            return nullptr;
        }
        m_cursor = m_cursor->next;
        ++m_cursorIndex;
        return m_cursor;
    }
    int32_t CursorIndex() const { return m_cursorIndex; }

    // One pass over the nodes the list holds now: step(node) returns true to remove the node,
    // and the pass goes on with its follower. Nodes appended by a step are not reached.
    template <typename Step>
    void Pass(Step step) {
        const int32_t steps = m_count;
        Node* node = First();
        for (int32_t i = 0; i < steps && node != nullptr; ++i) {
            if (step(*node)) {
                RemoveAt(m_cursorIndex);
            }
            node = Next();
        }
    }

    // Walks that leave the cursor alone, so that they may run inside a pass.
    template <typename N>
    class Iterator {
    public:
        explicit Iterator(N* node) : m_node(node) {}
        N& operator*() const { return *m_node; }
        Iterator& operator++() {
            m_node = m_node->next;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return m_node != other.m_node; }

    private:
        N* m_node;
    };
    Iterator<Node> begin() { return Iterator<Node>(m_head.next); }
    Iterator<Node> end() { return Iterator<Node>(&m_tail); }
    Iterator<const Node> begin() const { return Iterator<const Node>(m_head.next); }
    Iterator<const Node> end() const { return Iterator<const Node>(&m_tail); }

private:
    void LinkEmpty() {
        m_head.next = &m_tail;
        m_head.prev = nullptr;
        m_tail.prev = &m_head;
        m_tail.next = nullptr;
        m_cursor = &m_head;
        m_cursorIndex = -1;
        m_count = 0;
    }

    int32_t m_count = 0;
    Node m_head{};  // sentinels: only their links are used
    Node m_tail{};
    Node* m_cursor = &m_head;
    int32_t m_cursorIndex = -1;
    Node* m_free = nullptr;
    Node* m_nodes = nullptr;
    TakenNodeFill m_fill = TakenNodeFill::kBlank;
};

using TargetList = NodeList<VehicleTarget>;
using ShadowList = NodeList<ShadowRegion>;

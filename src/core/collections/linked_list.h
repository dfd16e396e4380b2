/*
 * Links nodes by raw pointers and owns those that are attached; `Clear`, which the destructor
 * calls, frees them. Additions end in `attachBefore` and removals in `detach`, which keep the
 * links, both ends and the count in step. A detached node belongs to the returned `unique_ptr` and
 * can go into another list. A node does not know its list, so callers must pass nodes to the right
 * one.
 */
#pragma once

#include <initializer_list>
#include <iterator>
#include <memory>
#include <utility>

#include "core/equality.h"
#include "core/errors.h"

namespace qel::lib {

template <class T>
class LinkedList;

template <class T>
class LinkedListNode {
public:
    LinkedListNode() = default;
    explicit LinkedListNode(T value) : Value(std::move(value)) {}

    /// Null at the end of the list.
    LinkedListNode* Next() const { return next_; }
    LinkedListNode* Previous() const { return previous_; }

    T Value{};

private:
    friend class LinkedList<T>;

    LinkedListNode* next_ = nullptr;
    LinkedListNode* previous_ = nullptr;
};

/// A doubly linked list whose nodes can be taken out and put into another.
template <class T>
class LinkedList {
public:
    using Node = LinkedListNode<T>;
    using DetachedNode = std::unique_ptr<Node>;

    class Iterator {
    public:
        explicit Iterator(const Node* node) : node_(node) {}

        const T& operator*() const { return node_->Value; }
        // Reads the current node, so step past a node before removing it.
        void operator++() { node_ = node_->Next(); }
        bool operator==(const Iterator&) const = default;

    private:
        const Node* node_;
    };

    LinkedList() = default;
    // Once the delegated constructor is done, the destructor runs even if a copy throws, and frees
    // the nodes added so far.
    LinkedList(std::initializer_list<T> items) : LinkedList() {
        for (const T& item : items) AddLast(item);
    }
    LinkedList(const LinkedList& other) : LinkedList() {
        for (const T& item : other) AddLast(item);
    }
    LinkedList(LinkedList&& other) noexcept { swap(other); }
    ~LinkedList() { Clear(); }

    LinkedList& operator=(LinkedList other) noexcept {
        swap(other);
        return *this;
    }

    int Count() const { return count_; }
    /// Null when empty.
    Node* First() const { return first_; }
    Node* Last() const { return last_; }
    Iterator begin() const { return Iterator(first_); }
    Iterator end() const { return Iterator(nullptr); }

    // In an empty list `first_` is null, which `attachBefore` takes as the end.
    Node* AddFirst(T value) { return attachBefore(first_, std::make_unique<Node>(std::move(value))); }
    Node* AddLast(T value) { return attachBefore(nullptr, std::make_unique<Node>(std::move(value))); }
    void Add(T value) { AddLast(std::move(value)); }

    /// `next` is a node of this list, or null for the end.
    Node* attachBefore(Node* next, DetachedNode detached) {
        // From here the list owns the node; `detached` must not be null.
        Node* node = detached.release();
        node->next_ = next;
        // Read before the neighbours change. Putting X before B in A, B gives X the previous node
        // A; then A's next and B's previous become X.
        node->previous_ = next ? next->previous_ : last_;
        (node->previous_ ? node->previous_->next_ : first_) = node;
        (next ? next->previous_ : last_) = node;
        ++count_;
        return node;
    }

    /// `node` is a node of this list.
    DetachedNode detach(Node* node) {
        // `RemoveFirst` and `RemoveLast` on an empty list end here.
        if (!node) throw InvalidOperationException("The linked list has no such node.");
        (node->previous_ ? node->previous_->next_ : first_) = node->next_;
        (node->next_ ? node->next_->previous_ : last_) = node->previous_;
        // A detached node must not lead back into the list it left.
        node->next_ = node->previous_ = nullptr;
        --count_;
        return DetachedNode(node);
    }

    void RemoveFirst() { detach(first_); }
    void RemoveLast() { detach(last_); }

    bool Remove(const T& value) {
        Node* node = Find(value);
        // The `unique_ptr` from `detach` is a temporary: it tests as true, then deletes the node.
        return node && detach(node);
    }

    void Clear() {
        while (first_) RemoveFirst();
    }

    Node* Find(const T& value) const { return search(first_, &Node::next_, value); }
    Node* FindLast(const T& value) const { return search(last_, &Node::previous_, value); }
    bool Contains(const T& value) const { return Find(value) != nullptr; }

private:
    // `link` sets the direction: `next_` from the front, `previous_` from the back.
    static Node* search(Node* node, Node* Node::*link, const T& value) {
        while (node && !equals(node->Value, value)) node = node->*link;
        return node;
    }

    void swap(LinkedList& other) noexcept {
        std::swap(first_, other.first_);
        std::swap(last_, other.last_);
        std::swap(count_, other.count_);
    }

    // Both ends are null exactly when the list is empty.
    Node* first_ = nullptr;
    Node* last_ = nullptr;
    int count_ = 0;
};

} // namespace qel::lib

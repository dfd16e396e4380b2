#pragma once

#include <memory>

#include "core/collections/linked_list.h"
#include "core/collections/list_exts.h"
#include "core/collections/sequence.h"
#include "core/values/tpl.h"

// Lazy sequences that compute one element at each advance and read their list as it is at that moment.
namespace qel::lib {

/// `seed`, then each result of `step` for the element before (and `parameter`, if one is given). A step that gives a
/// T never ends; one that gives an `Option` ends at the first empty one.
template <class T, class Step, class... Parameter>
Sequence<T> FuncEnumerable(T seed, Step step, Parameter... parameter) {
    return Sequence<T>::generate([=, current = Option<T>()]() mutable {
        current = current ? Option<T>(step(current.get(), parameter...)) : Option<T>(seed);
        return current;
    });
}

/// Every `step`th element with its index, from `startIndex` until the index leaves the list.
template <class List>
Sequence<Tpl<ElementOf<List>, int>> IListStepperWithIndex(std::shared_ptr<List> list, int startIndex, int step) {
    using Indexed = Tpl<ElementOf<List>, int>;
    return Sequence<Indexed>::generate([list, step, next = std::int64_t{startIndex}]() mutable -> Option<Indexed> {
        if (!list) fail<NullReferenceException>("There is no list to step through.");
        if (next < 0 || next >= countOf(*list)) return None;
        const auto index = static_cast<int>(std::exchange(next, next + step));
        return some(Indexed{(*list)[index], index});
    });
}

template <class List>
Sequence<ElementOf<List>> IListStepper(std::shared_ptr<List> list, int startIndex, int step) {
    return IListStepperWithIndex(std::move(list), startIndex, step).map([](const auto& pair) { return pair._1; });
}

/// Every `step`th node, backwards for a negative step. The nodes must outlive the walk.
template <class Node>
Sequence<Node*> LinkedListStepperNodes(Node* startNode, int step) {
    if (!startNode) return {};
    return FuncEnumerable(startNode, [step](Node* node) {
        for (int i = 0; i < step && node; ++i) node = node->Next();
        for (int i = 0; i > step && node; --i) node = node->Previous();
        return node ? some(node) : None;
    });
}

template <class Node>
auto LinkedListStepper(Node* startNode, int step) {
    return LinkedListStepperNodes(startNode, step).map([](Node* node) { return node->Value; });
}

} // namespace qel::lib

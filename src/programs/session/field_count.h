// How many fields an aggregate has, for the trace's check that its table
// names every field of the game state. Each field is offered a braced
// initialiser of its own ({x}), so an array counts once and no brace elision
// lets one field take several.
// Used within the session.
#pragma once

#include <cstddef>

namespace field_count {

struct AnyField {
    template <typename T>
    operator T() const;  // only ever named in an unevaluated initialiser
};

template <typename T, typename... Fields>
concept BracedFrom = requires {
    T{{Fields{}}...};
};

template <typename T, typename... Fields>
consteval size_t count() {
    if constexpr (BracedFrom<T, Fields..., AnyField>)
        return count<T, Fields..., AnyField>();
    else
        return sizeof...(Fields);
}

}  // namespace field_count

template <typename T>
constexpr size_t kFieldCount = field_count::count<T>();

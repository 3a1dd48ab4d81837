// ArrayExtensions: linear searches over arrays, where an absent array is a null pointer.
#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

class ArrayExtensions {
public:
    // Index of the first element equal to value, or -1.
    template <class T>
    static int IndexOf(const std::vector<T>& array, const std::type_identity_t<T>& value) {
        for (std::size_t i = 0; i < array.size(); ++i) {
            if (array[i] == value) return static_cast<int>(i);
        }
        return -1;
    }

    template <class T>
    static bool Contains(const std::vector<T>& array, const std::type_identity_t<T>& value) {
        return IndexOf(array, value) >= 0;
    }
    // An absent array contains nothing.
    template <class T>
    static bool Contains(const std::vector<T>* array, const std::type_identity_t<T>& value) {
        return array != nullptr && Contains(*array, value);
    }
};

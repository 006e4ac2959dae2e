#pragma once
// Listing the values of an enumeration. An enumeration is listed once it has an EnumNames
// specialisation giving its values and names:
//   template <> struct Quorvex::EnumNames<Colour> { static constexpr std::pair<Colour, const char*> items[] =
//   {...}; };
// Values come in ascending numeric order.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace Quorvex {

template <class T> struct EnumNames;

class EnumUtils {
public:
    template <class T> static std::vector<T> GetValues() {
        auto items = Sorted<T>();
        std::vector<T> out;
        out.reserve(items.size());
        for (auto& [v, n] : items)
            out.push_back(v);
        return out;
    }
    template <class T> static std::vector<T> GetValuesAsList() { return GetValues<T>(); }
    template <class T> static std::vector<std::string> GetValuesAsStringArray() {
        auto items = Sorted<T>();
        std::vector<std::string> out;
        out.reserve(items.size());
        for (auto& [v, n] : items)
            out.emplace_back(n);
        return out;
    }

private:
    template <class T> static std::vector<std::pair<T, const char*>> Sorted() {
        std::vector<std::pair<T, const char*>> items(std::begin(EnumNames<T>::items),
                                                     std::end(EnumNames<T>::items));
        std::stable_sort(items.begin(), items.end(), [](auto& a, auto& b) { return a.first < b.first; });
        return items;
    }
};

} // namespace Quorvex

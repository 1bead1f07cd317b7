// A table's case names itself by its label: in the list of tests and in a
// failure's "where GetParam() = ...". A case of a table without a label prints
// itself with a PrintTo of its own.
#pragma once
#include <ostream>

template <typename Case>
auto operator<<(std::ostream& out, const Case& c) -> decltype(out << c.label) {
    return out << c.label;
}

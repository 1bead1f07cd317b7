// How a table's case names itself in the list of tests and in a failure's
// "where GetParam() = ...": by its label, or as a click by its point. A case
// with neither prints itself with a PrintTo of its own.
#pragma once
#include <ostream>

template <typename Case>
auto operator<<(std::ostream& out, const Case& c) -> decltype(out << c.label) {
    return out << c.label;
}

// A table of clicks adds to the point what each should do.
struct PointClick {
    int x, y;
};

inline std::ostream& operator<<(std::ostream& out, const PointClick& click) {
    return out << "click (" << click.x << ", " << click.y << ")";
}

// A table of outside calls that tests may swap: it starts as the real table, a replacement
// returns the table it replaces (so that a test can put it back), and NULL restores the real one.
// A swap takes no lock: the observers read some tables on the scheduling worker, so tests swap
// while no event is on its way.
#pragma once

template <class Table>
class SwappableTable {
public:
    explicit constexpr SwappableTable(const Table& real) : real_(real), current_(real) {}

    const Table& Current() const { return current_; }

    Table Replace(const Table* table) {
        Table previous = current_;
        current_ = table ? *table : real_;
        return previous;
    }

private:
    const Table real_;
    Table current_;
};

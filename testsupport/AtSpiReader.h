#pragma once
// What a screen reader learns of a running program: its tree of accessible objects as
// read over the accessibility bus (AT-SPI) by testsupport/atspi_reader.py, run as a child
// while this program's event loop keeps answering the bus. Needs the session bus and the
// accessibility bus of testsupport/xsession.sh.

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace testsupport {

struct AccessibleTable {
    int rows = 0;
    int columns = 0;
    std::vector<std::string> headers;
    // The names of the cells of the first rows, row by row.
    std::vector<std::vector<std::string>> cells;
    std::vector<int> selectedRows;
};

struct AccessibleNode {
    std::string role;  // as AT-SPI names it: "push button", "label", "list item", "table"...
    std::string name;
    std::string description;
    std::vector<std::string> states;  // "focused", "checked", "selected", "showing"...
    std::optional<std::string> text;  // for an object with a text interface
    std::vector<std::string> actions;
    std::optional<AccessibleTable> table;
    std::vector<AccessibleNode> children;

    bool has(const std::string& State) const;
    // Depth-first, this node included.
    std::vector<const AccessibleNode*> findAll(const std::function<bool(const AccessibleNode&)>& Match) const;
    const AccessibleNode* find(const std::function<bool(const AccessibleNode&)>& Match) const;
    const AccessibleNode* find(const std::string& Role, const std::string& Name) const;
    // The text shown: the text interface's, else the name.
    std::string shownText() const;
};

// One line per node, indented: for a failing assertion's message.
std::string describe(const AccessibleNode& Node, int MaxDepth = 40);
std::ostream& operator<<(std::ostream& Out, const AccessibleNode& Node);

// Reads the program Pid (normally this one) over the bus; MaxRows cells of each table are
// read. Throws std::runtime_error when the reader fails or the program is not on the bus.
AccessibleNode readAccessibility(std::int64_t Pid, int MaxRows = 200);
AccessibleNode readOwnAccessibility(int MaxRows = 200);

}  // namespace testsupport

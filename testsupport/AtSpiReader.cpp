/*
 * Runs a Python reader as a child process and turns the JSON it prints into a tree of
 * AccessibleNode values that tests can search and print. readAccessibility starts the child and
 * pumps this program's event loop until it ends; nodeOf then builds the tree by recursion. The
 * tree is a copy taken at that moment, so later changes in the program read do not show in it.
 * find and findAll hand out pointers into the tree, which must outlive them.
 */
#include "testsupport/AtSpiReader.h"

#include "testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace testsupport {

namespace {

// A missing key or a value that is not a string gives an empty string, because toString does not
// fail.
std::string str(const QJsonValue& Value)
{
    return Value.toString().toStdString();
}

std::vector<std::string> strings(const QJsonValue& Value)
{
    std::vector<std::string> out;
    // A null entry stays in the list as an empty string, so the entries after it keep their
    // positions: ["a", null, "b"] gives three strings and "b" is still in column 2.
    for (const QJsonValue& v : Value.toArray())
        out.push_back(v.isNull() ? std::string() : str(v));
    return out;
}

AccessibleNode nodeOf(const QJsonObject& Json)
{
    AccessibleNode node;
    node.role = str(Json[QStringLiteral("role")]);
    node.name = str(Json[QStringLiteral("name")]);
    node.description = str(Json[QStringLiteral("description")]);
    node.states = strings(Json[QStringLiteral("states")]);
    // The presence of the key decides, not its content: an object whose text is empty stays
    // distinct from one without a text interface.
    if (Json.contains(QStringLiteral("text")))
        node.text = str(Json[QStringLiteral("text")]);
    node.actions = strings(Json[QStringLiteral("actions")]);
    if (Json.contains(QStringLiteral("table"))) {
        const QJsonObject t = Json[QStringLiteral("table")].toObject();
        AccessibleTable table;
        // rows is the count the reader reports, while cells holds just the rows it sent, so index
        // cells by its own size.
        table.rows = t[QStringLiteral("rows")].toInt();
        table.columns = t[QStringLiteral("columns")].toInt();
        table.headers = strings(t[QStringLiteral("headers")]);
        for (const QJsonValue& row : t[QStringLiteral("cells")].toArray())
            table.cells.push_back(strings(row));
        for (const QJsonValue& r : t[QStringLiteral("selectedRows")].toArray())
            table.selectedRows.push_back(r.toInt());
        node.table = table;
    }
    for (const QJsonValue& child : Json[QStringLiteral("children")].toArray())
        node.children.push_back(nodeOf(child.toObject()));
    return node;
}

// Writes Node and, while Depth is below MaxDepth, its children one level deeper; a MaxDepth of 0
// prints the root alone. A node at depth 3 is indented by 6 spaces.
void describeInto(std::ostringstream& Out, const AccessibleNode& Node, int Depth, int MaxDepth)
{
    Out << std::string(static_cast<std::size_t>(Depth) * 2, ' ') << '[' << Node.role << "] \"" << Node.name << '"';
    // Text equal to the name is left out to keep the line short.
    if (Node.text && *Node.text != Node.name)
        Out << " text=\"" << *Node.text << '"';
    if (!Node.states.empty()) {
        Out << " {";
        for (std::size_t i = 0; i < Node.states.size(); ++i)
            Out << (i ? " " : "") << Node.states[i];
        Out << '}';
    }
    if (Node.table)
        Out << " table " << Node.table->rows << "x" << Node.table->columns;
    Out << '\n';
    if (Depth < MaxDepth)
        for (const AccessibleNode& child : Node.children)
            describeInto(Out, child, Depth + 1, MaxDepth);
}

}  // namespace

bool AccessibleNode::has(const std::string& State) const
{
    return std::find(states.begin(), states.end(), State) != states.end();
}

// A node comes before its descendants, and siblings keep their order. The pointers refer to nodes
// inside this tree and dangle once it is destroyed or a children vector is changed.
std::vector<const AccessibleNode*> AccessibleNode::findAll(
    const std::function<bool(const AccessibleNode&)>& Match) const
{
    std::vector<const AccessibleNode*> out;
    if (Match(*this))
        out.push_back(this);
    for (const AccessibleNode& child : children) {
        auto more = child.findAll(Match);
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

// Visits nodes in the same order as findAll but stops at the first match; null when nothing
// matches.
const AccessibleNode* AccessibleNode::find(const std::function<bool(const AccessibleNode&)>& Match) const
{
    if (Match(*this))
        return this;
    for (const AccessibleNode& child : children)
        if (const AccessibleNode* found = child.find(Match))
            return found;
    return nullptr;
}

const AccessibleNode* AccessibleNode::find(const std::string& Role, const std::string& Name) const
{
    return find([&](const AccessibleNode& n) { return n.role == Role && n.name == Name; });
}

std::string AccessibleNode::shownText() const
{
    return text && !text->empty() ? *text : name;
}

std::string describe(const AccessibleNode& Node, int MaxDepth)
{
    std::ostringstream out;
    describeInto(out, Node, 0, MaxDepth);
    return out.str();
}

std::ostream& operator<<(std::ostream& Out, const AccessibleNode& Node)
{
    return Out << describe(Node);
}

AccessibleNode readAccessibility(std::int64_t Pid, int MaxRows)
{
    QProcess reader;
    reader.setProgram(QStringLiteral("/usr/bin/python3"));
    reader.setArguments({QStringLiteral(PEMVIK_ATSPI_READER), QString::number(Pid), QString::number(MaxRows)});
    reader.start();
    // The program read is usually this one: its event loop must keep answering meanwhile.
    if (!pumpUntil([&] { return reader.state() == QProcess::NotRunning; }, std::chrono::seconds(120))) {
        reader.kill();
        // Waits for the killed child to be gone before the local QProcess is destroyed by the
        // throw.
        reader.waitForFinished();
        throw std::runtime_error("the accessibility reader did not finish");
    }
    const QByteArray out = reader.readAllStandardOutput();
    // The exit code means something only after a normal exit, hence the status is tested first.
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        throw std::runtime_error("the accessibility reader failed: " + reader.readAllStandardError().toStdString());
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(out, &error);
    // Empty output is a parse error too, so a reader that printed nothing does not pass for an
    // empty tree.
    if (error.error != QJsonParseError::NoError)
        throw std::runtime_error("the accessibility reader wrote no JSON: " + error.errorString().toStdString());
    return nodeOf(json.object());
}

AccessibleNode readOwnAccessibility(int MaxRows)
{
    return readAccessibility(QCoreApplication::applicationPid(), MaxRows);
}

}  // namespace testsupport

// Data framework speed and memory: a synthetic tree of about 200,000 objects
// written to the generic XML form and read back, against bare
// QXmlStreamWriter and QXmlStreamReader passes over the same document; the
// retained heap and the peak memory of the read tree against the file size;
// appending N children in one modification with message delivery, for
// N = 10,000 and N = 100,000; and setting one attribute in each of N nodes
// of a list with a listener for changes below it, N = 5,000 and 20,000;
// N moves in one modification followed by a mirror that replays the change
// list, N = 2,000 and 20,000; erasing N children one by one by object
// (the last each time, the first each time, spread over the list), N =
// 2,000 and 20,000; deleting a tree of N nodes, a chain of N nested
// folders, and erasing such a chain through a modification.
//
// Run: bench_data                 (Google Benchmark runs, then a summary)
//      bench_data --summary-only  (the summary alone)
//      bench_data --growth-only   (the growth figures alone)
//      bench_data --once=CASE:N  (one run of many-moves, spread-moves,
//                                 erase-last, erase-first, erase-spread,
//                                 delete-tree, delete-chain or erase-chain,
//                                 for instruction counts)

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "data/Attribute.h"
#include "data/ChildChangeReplay.h"
#include "data/ContainerList.h"
#include "data/ContainerStruct.h"
#include "data/DataMessage.h"
#include "data/HistoryScratch.h"
#include "data/ListenerBridge.h"
#include "data/MetaBinder.h"
#include "data/ModificationContext.h"
#include "data/XmlDataReader.h"
#include "data/XmlDataWriter.h"

#include "bench/support/BenchSupport.h"

using namespace Ptv::Data;
using Ptv::Bench::bestOf;
using Ptv::Bench::secondsSince;

namespace {

// ---------------------------------------------------------------------------
// Synthetic content: a root with a list of nodes; each node has typed
// attributes and a list of two parameters. 18 objects per node.

class Param : public ContainerStruct
{
public:
    PTV_DATA_META(NameMeta_, "name", false);
    PTV_DATA_META(ValueMeta_, "value", false);
    PTV_DATA_META(TypeMeta_, "type", false);
    MetaBinder<Attribute<std::string>, NameMeta_> name;
    MetaBinder<Attribute<Vec<float, 4>>, ValueMeta_> value;
    MetaBinder<Attribute<unsigned int>, TypeMeta_> type;

    Param() { adoptMembers(); }
    PTV_DATA_XML_NAME("param", false)
    void forEachChild(const ChildFunction& function) const override { visitMembers(function, name, value, type); }
};

class Node : public ContainerStruct
{
public:
    PTV_DATA_META(UidMeta_, "uid", false);
    PTV_DATA_META(NameMeta_, "name", false);
    PTV_DATA_META(PosMeta_, "pos", false);
    PTV_DATA_META(SizeMeta_, "size", true);
    PTV_DATA_META(WeightMeta_, "weight", false);
    PTV_DATA_META(EnabledMeta_, "enabled", false);
    PTV_DATA_META(FlagsMeta_, "flags", false);
    PTV_DATA_META(CommentMeta_, "comment", true);
    PTV_DATA_META(ParamsMeta_, "params", false);
    MetaBinder<Attribute<unsigned int>, UidMeta_> uid;
    MetaBinder<Attribute<std::string>, NameMeta_> name;
    MetaBinder<Attribute<Vec<float, 3>>, PosMeta_> pos;
    MetaBinder<Attribute<Vec<float, 2>>, SizeMeta_> size;
    MetaBinder<Attribute<float>, WeightMeta_> weight;
    MetaBinder<Attribute<bool>, EnabledMeta_> enabled;
    MetaBinder<Attribute<Vec<int, 4>>, FlagsMeta_> flags;
    MetaBinder<Attribute<std::string>, CommentMeta_> comment;
    MetaBinder<ContainerList<Param>, ParamsMeta_> params;

    Node() { adoptMembers(); }
    PTV_DATA_XML_NAME("node", false)
    void forEachChild(const ChildFunction& function) const override
    {
        visitMembers(function, uid, name, pos, size, weight, enabled, flags, comment, params);
    }
};

class BenchRoot : public ContainerStruct
{
public:
    PTV_DATA_META(NodesMeta_, "nodes", false);
    MetaBinder<ContainerList<Node>, NodesMeta_> nodes;

    explicit BenchRoot(bool live = false)
        : m_live(live)
    {
        adoptMembers();
    }
    PTV_DATA_XML_NAME("benchRoot", false)
    bool isRoot() const override { return m_live; }
    void forEachChild(const ChildFunction& function) const override { visitMembers(function, nodes); }

private:
    bool m_live;
};

constexpr int kObjectsPerNode = 18;
constexpr int kNodes = 200000 / kObjectsPerNode;

Node* makeNode(unsigned i)
{
    auto* node = new Node;
    node->uid.setValueNoHistory(1000000u + i * 7u);
    node->name.setValueNoHistory("node_" + std::to_string(i));
    node->pos.setValueNoHistory(Vec<float, 3>(float(i) * 0.25f, float(i % 97) * 1.5f, -float(i % 13) / 3.0f));
    if (i % 3 == 0)
        node->size.setValueNoHistory(Vec<float, 2>(128.f, 64.f));
    node->weight.setValueNoHistory(float(i % 1000) / 7.0f);
    node->enabled.setValueNoHistory(i % 2 == 0);
    node->flags.setValueNoHistory(Vec<int, 4>(int(i), -int(i % 5), 3, int(i % 11)));
    if (i % 10 == 0)
        node->comment.setValueNoHistory("a comment with <markup> & \"quotes\"");
    for (unsigned p = 0; p < 2; ++p) {
        auto* param = new Param;
        param->name.setValueNoHistory(p == 0 ? "opacity" : "tiling");
        param->value.setValueNoHistory(Vec<float, 4>(0.1f * float(p + 1), 0.5f, float(i % 3), 1.f));
        param->type.setValueNoHistory(p == 0 ? 256u : 2048u);
        node->params.pushBackNoHistory(param);
    }
    return node;
}

std::unique_ptr<BenchRoot> makeTree()
{
    auto root = std::make_unique<BenchRoot>();
    for (unsigned i = 0; i < unsigned(kNodes); ++i)
        root->nodes.pushBackNoHistory(makeNode(i));
    return root;
}

std::size_t countObjects(const BaseObject* object)
{
    std::size_t count = 1;
    object->forEachChild([&count](BaseObject* child) {
        count += countObjects(child);
        return false;
    });
    return count;
}

QByteArray writeTree(const BaseObject& root)
{
    QByteArray bytes;
    XmlDataWriter writer(&bytes);
    if (!writer.writeDocument(&root))
        std::fprintf(stderr, "write failed\n");
    return bytes;
}

// ---------------------------------------------------------------------------
// The bare passes: the same document through QXmlStreamWriter alone (from
// pre-made names and texts) and through QXmlStreamReader alone.

struct Event
{
    enum Kind { Open, Value, Close } kind;
    QString name;
    QString value;
};

std::vector<Event> eventsOf(const QByteArray& document)
{
    std::vector<Event> events;
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QXmlStreamAttributes attributes = reader.attributes();
            if (attributes.hasAttribute(QStringLiteral("v"))) {
                events.push_back({Event::Value, reader.name().toString(), attributes.value(QStringLiteral("v")).toString()});
                reader.skipCurrentElement();
            } else {
                events.push_back({Event::Open, reader.name().toString(), {}});
            }
        } else if (reader.isEndElement()) {
            events.push_back({Event::Close, {}, {}});
        }
    }
    return events;
}

QByteArray bareWrite(const std::vector<Event>& events)
{
    QByteArray bytes;
    QXmlStreamWriter writer(&bytes);
    writer.writeStartDocument();
    const QString v = QStringLiteral("v");
    for (const Event& event : events) {
        switch (event.kind) {
        case Event::Open:
            writer.writeStartElement(event.name);
            break;
        case Event::Value:
            writer.writeEmptyElement(event.name);
            writer.writeAttribute(v, event.value);
            break;
        case Event::Close:
            writer.writeEndElement();
            break;
        }
    }
    writer.writeEndDocument();
    return bytes;
}

qint64 bareRead(QByteArray& document)
{
    QBuffer buffer(&document);
    buffer.open(QIODevice::ReadOnly);
    QXmlStreamReader reader(&buffer);
    qint64 tokens = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        ++tokens;
    }
    return reader.hasError() ? -1 : tokens;
}

std::unique_ptr<BenchRoot> treeRead(QByteArray& document)
{
    QBuffer buffer(&document);
    buffer.open(QIODevice::ReadOnly);
    XmlDataReader reader(&buffer);
    auto root = std::make_unique<BenchRoot>();
    if (reader.read(root.get()) != 0)
        std::fprintf(stderr, "read failed: %s\n", qPrintable(reader.errorString()));
    return root;
}

// ---------------------------------------------------------------------------
// Growth with N. Each run builds its tree first (not timed), then starts from
// the same conditions whatever its size: the free heap is given back to the
// system (otherwise a small run after a large one finds its pages ready while
// the large one pays for every page it touches) and a buffer larger than the
// last-level cache is walked (otherwise the small run finds the tree it has
// just built in the cache). The best of several interleaved runs is kept.

void startCold()
{
    malloc_trim(0);
    static std::vector<std::uint64_t> buffer(64u << 17); // 64 MiB
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < buffer.size(); i += 8) {
        buffer[i] += i;
        sum += buffer[i];
    }
    benchmark::DoNotOptimize(sum);
}

// Appending N children in one modification: the list's listener gives each
// inserted child a listener of its own (as the behaviour factories do), the
// root hears that something below changed.

class AppendScene
{
public:
    AppendScene()
    {
        m_onList.connect([this](const DataMessage& message) {
            for (const ModificationItem* item : message.items) {
                if (item->type == ModificationItem::Inserted && item->child) {
                    item->child->addListener(m_onChild);
                    ++m_inserted;
                }
            }
        });
        m_onRoot.connect([this](const DataMessage&) { ++m_rootMessages; });
        m_root.nodes.addListener(m_onList);
        m_root.addListener(m_onRoot);
    }

    /// Appends n children in one committed modification; true when every
    /// insertion was delivered.
    bool append(unsigned n, std::vector<Node*>& children)
    {
        m_inserted = 0;
        m_history = std::make_shared<HistoryScratch>();
        {
            ModificationContext context(m_history);
            for (Node* child : children)
                m_root.nodes.pushBack(context, child);
        }
        return m_inserted == n && m_rootMessages > 0;
    }

    ~AppendScene()
    {
        m_history.reset();
    }

private:
    BenchRoot m_root{true};
    ListenerBridge<3, MessageKind::ChildrenInserted> m_onList;
    ListenerBridge<50, MessageKind::DescendantChanged> m_onRoot;
    ListenerBridge<4, MessageKind::AboutToBeDeleted> m_onChild;
    std::shared_ptr<HistoryScratch> m_history;
    std::size_t m_inserted = 0;
    std::size_t m_rootMessages = 0;
};

std::vector<Node*> makeChildren(unsigned n)
{
    std::vector<Node*> children;
    children.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        auto* node = new Node;
        node->uid.setValueNoHistory(i);
        children.push_back(node);
    }
    return children;
}

/// Seconds of one append of n children (building the children and tearing
/// the scene down are not counted).
double timeAppend(unsigned n)
{
    std::vector<Node*> children = makeChildren(n);
    auto scene = std::make_unique<AppendScene>();
    startCold();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = scene->append(n, children);
    const double seconds = secondsSince(start);
    if (!ok)
        std::fprintf(stderr, "append of %u: messages missing\n", n);
    return seconds;
}

// Setting one attribute in each of N nodes of a list that has a listener
// for changes below it (as list mirrors and package listeners have): every
// change travels up through the list, which marks the node's position in
// the list's message.

class SetEachScene
{
public:
    explicit SetEachScene(unsigned n)
    {
        for (unsigned i = 0; i < n; ++i) {
            auto* node = new Node;
            node->uid.setValueNoHistory(i);
            m_root.nodes.pushBackNoHistory(node);
        }
        m_onList.connect([this](const DataMessage& message) {
            m_changed = message.changes.size() == 1 ? message.changes.runs().front().length : -1;
        });
        m_root.nodes.addListener(m_onList);
    }

    /// Sets the weight of every node in one committed modification; true
    /// when the list heard of every node.
    bool setEach()
    {
        m_history = std::make_shared<HistoryScratch>();
        {
            ModificationContext context(m_history);
            float weight = 1.f;
            for (Node* node : m_root.nodes.items())
                node->weight.setValue(context, weight++);
        }
        return m_changed == std::int64_t(m_root.nodes.size());
    }

private:
    BenchRoot m_root{true};
    ListenerBridge<50, MessageKind::DescendantChanged> m_onList;
    std::shared_ptr<HistoryScratch> m_history;
    std::int64_t m_changed = 0;
};

double timeSetEach(unsigned n)
{
    auto scene = std::make_unique<SetEachScene>(n);
    startCold();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = scene->setEach();
    const double seconds = secondsSince(start);
    if (!ok)
        std::fprintf(stderr, "setting %u attributes: changes missing\n", n);
    return seconds;
}

// Many moves in one modification. Each move enters the list's pending
// change list, which then holds a pair of runs per move, and a mirror
// replays the list's change list once. Two cases: "many-moves" moves N
// children of a list of N between places near its two ends (the places a
// list finds without a walk), with a listener whose mirror follows the
// message; "spread-moves" merges N single moves between places spread over
// the whole list into one change list, as the list's pending message does,
// and replays it. The mirrors only note their steps while timed; the steps
// are checked against the list afterwards.

/// Mirror steps noted during a replay, applied later to check them.
struct NotedSteps
{
    std::vector<std::pair<std::size_t, std::size_t>> moves;

    ChildChangeReplay::Steps steps()
    {
        ChildChangeReplay::Steps steps;
        steps.move = [this](std::size_t from, std::size_t to) { moves.emplace_back(from, to); };
        return steps;
    }
    /// The order after the noted moves, starting from `order`.
    std::vector<unsigned> applyTo(std::vector<unsigned> order) const
    {
        for (const auto& [from, to] : moves) {
            if (from >= order.size() || to >= order.size())
                return {};
            const unsigned uid = order[from];
            order.erase(order.begin() + std::ptrdiff_t(from));
            order.insert(order.begin() + std::ptrdiff_t(to), uid);
        }
        return order;
    }
};

std::vector<unsigned> identityOrder(unsigned n)
{
    std::vector<unsigned> order(n);
    for (unsigned i = 0; i < n; ++i)
        order[i] = i;
    return order;
}

class ManyMovesScene
{
public:
    explicit ManyMovesScene(unsigned n)
    {
        for (unsigned i = 0; i < n; ++i) {
            auto* node = new Node;
            node->uid.setValueNoHistory(i);
            m_root.nodes.pushBackNoHistory(node);
        }
        m_onList.connect([this](const DataMessage& message) { ChildChangeReplay::replay(message.changes, m_steps); });
        m_root.nodes.addListener(m_onList);
        m_steps = m_noted.steps();
    }

    /// Makes the moves in one committed modification.
    void moveMany()
    {
        const std::size_t n = m_root.nodes.size();
        m_history = std::make_shared<HistoryScratch>();
        ModificationContext context(m_history);
        for (std::size_t k = 0; k < n && n > 8; ++k) {
            // From one of the first three places to one of the last five,
            // or back.
            const std::size_t front = k % 3;
            const std::size_t back = n - 1 - k % 5;
            if (k % 4 == 3)
                m_root.nodes.move(context, back, std::int32_t(std::int64_t(front) - std::int64_t(back)));
            else
                m_root.nodes.move(context, front, std::int32_t(std::int64_t(back) - std::int64_t(front)));
        }
    }

    /// True when the mirror's steps lead to the list's order.
    bool inStep() const
    {
        std::vector<unsigned> actual;
        for (const Node* node : m_root.nodes.items())
            actual.push_back(node->uid.value());
        return m_noted.applyTo(identityOrder(unsigned(actual.size()))) == actual;
    }

private:
    BenchRoot m_root{true};
    ListenerBridge<5, MessageKind::ChildMoved> m_onList;
    std::shared_ptr<HistoryScratch> m_history;
    NotedSteps m_noted;
    ChildChangeReplay::Steps m_steps;
};

/// Seconds of the moves and their delivery (building the list is not
/// counted); the timed region is what --once counts.
double timeManyMoves(unsigned n)
{
    auto scene = std::make_unique<ManyMovesScene>(n);
    startCold();
    Ptv::Bench::TimedRegion timed;
    scene->moveMany();
    const double seconds = timed.seconds();
    if (!scene->inStep())
        std::fprintf(stderr, "%u moves: the mirror is out of step\n", n);
    return seconds;
}

/// Seconds of merging n spread-out single moves into one change list and
/// replaying it.
double timeSpreadMoves(unsigned n)
{
    std::vector<ChildChangeList> moves(n);
    std::vector<unsigned> expected = identityOrder(n);
    for (std::size_t k = 0; k < n && n > 1; ++k) {
        const std::size_t from = (k * 7919u) % n;
        const std::size_t to = (k * 104729u + n / 2) % n;
        moves[k].markMoved(std::int64_t(from), std::int64_t(to) - std::int64_t(from));
        const unsigned uid = expected[from];
        expected.erase(expected.begin() + std::ptrdiff_t(from));
        expected.insert(expected.begin() + std::ptrdiff_t(to), uid);
    }
    NotedSteps noted;
    const ChildChangeReplay::Steps steps = noted.steps();
    startCold();
    Ptv::Bench::TimedRegion timed;
    ChildChangeList total;
    for (const ChildChangeList& move : moves)
        total.merge(move);
    ChildChangeReplay::replay(total, steps);
    const double seconds = timed.seconds();
    if (noted.applyTo(identityOrder(n)) != expected)
        std::fprintf(stderr, "%u spread moves: the mirror is out of step\n", n);
    return seconds;
}

// Erasing N children of a list of N one by one, each found by its object,
// in one modification with a listener on the list: the last child each time,
// the first each time, or children spread over the whole list.

enum class EraseShape { Last, First, Spread };

class EraseByObjectScene
{
public:
    explicit EraseByObjectScene(unsigned n)
    {
        for (unsigned i = 0; i < n; ++i) {
            auto* node = new Node;
            node->uid.setValueNoHistory(i);
            m_root.nodes.pushBackNoHistory(node);
            m_children.push_back(node);
        }
        m_onList.connect([this](const DataMessage& message) { m_removed += message.changes.size(); });
        m_root.nodes.addListener(m_onList);
    }

    /// The children in the order they are erased.
    std::vector<Node*> order(EraseShape shape) const
    {
        std::vector<Node*> order = m_children;
        if (shape == EraseShape::Last)
            std::reverse(order.begin(), order.end());
        else if (shape == EraseShape::Spread) {
            // A fixed shuffle: every step lands anywhere in what is left.
            std::uint64_t state = 0x9e3779b97f4a7c15ull;
            for (std::size_t i = order.size(); i > 1; --i) {
                state = state * 6364136223846793005ull + 1442695040888963407ull;
                std::swap(order[i - 1], order[std::size_t(state >> 33) % i]);
            }
        }
        return order;
    }

    /// Erases the children in the order, in one committed modification; true
    /// when each was in the list and the list is empty.
    bool eraseAll(const std::vector<Node*>& order)
    {
        m_history = std::make_shared<HistoryScratch>();
        bool found = true;
        {
            ModificationContext context(m_history);
            for (Node* node : order)
                found = m_root.nodes.eraseObject(context, node) && found;
        }
        return found && m_root.nodes.empty() && m_removed > 0;
    }

private:
    BenchRoot m_root{true};
    std::vector<Node*> m_children;
    ListenerBridge<16, MessageKind::ChildrenRemoved> m_onList;
    std::shared_ptr<HistoryScratch> m_history;
    std::size_t m_removed = 0;
};

double timeEraseByObject(unsigned n, EraseShape shape)
{
    auto scene = std::make_unique<EraseByObjectScene>(n);
    const std::vector<Node*> order = scene->order(shape);
    startCold();
    Ptv::Bench::TimedRegion timed;
    const bool ok = scene->eraseAll(order);
    const double seconds = timed.seconds();
    if (!ok)
        std::fprintf(stderr, "erasing %u children by object: a child was not found\n", n);
    return seconds;
}

// ---------------------------------------------------------------------------
// Deletion of whole trees: "delete-tree" deletes a root of N nodes (each
// with its attributes and two parameters), "delete-chain" a chain of N
// folders each held by the list of the one above; "erase-chain" removes
// such a chain from a live list in a committed modification with a listener
// on its innermost folder (announced, released, then deleted with the
// history).

class Folder : public ContainerStruct
{
public:
    PTV_DATA_META(UidMeta_, "uid", false);
    PTV_DATA_META(FoldersMeta_, "folders", true);
    MetaBinder<Attribute<unsigned int>, UidMeta_> uid;
    MetaBinder<ContainerList<Folder>, FoldersMeta_> folders;

    Folder() { adoptMembers(); }
    PTV_DATA_XML_NAME("folder", false)
    void forEachChild(const ChildFunction& function) const override { visitMembers(function, uid, folders); }
};

Folder* makeChain(unsigned n, Folder*& innermost)
{
    auto* top = new Folder;
    innermost = top;
    for (unsigned i = 0; i < n; ++i) {
        auto* next = new Folder;
        next->uid.setValueNoHistory(i);
        innermost->folders.pushBackNoHistory(next);
        innermost = next;
    }
    return top;
}

double timeDeleteTree(unsigned n)
{
    auto root = std::make_unique<BenchRoot>();
    for (unsigned i = 0; i < n; ++i)
        root->nodes.pushBackNoHistory(makeNode(i));
    startCold();
    Ptv::Bench::TimedRegion timed;
    root.reset();
    return timed.seconds();
}

double timeDeleteChain(unsigned n)
{
    Folder* innermost = nullptr;
    std::unique_ptr<Folder> top(makeChain(n, innermost));
    startCold();
    Ptv::Bench::TimedRegion timed;
    top.reset();
    return timed.seconds();
}

double timeEraseChain(unsigned n)
{
    Folder root;
    Folder* innermost = nullptr;
    Folder* top = makeChain(n, innermost);
    root.folders.pushBackNoHistory(top);
    ListenerBridge<16, MessageKind::AboutToBeDeleted> onInnermost;
    std::size_t told = 0;
    onInnermost.connect([&told](const DataMessage&) { ++told; });
    innermost->addListener(onInnermost);
    startCold();
    Ptv::Bench::TimedRegion timed;
    {
        auto history = std::make_shared<HistoryScratch>();
        {
            ModificationContext context(history);
            root.folders.eraseObject(context, top);
        }
    }
    const double seconds = timed.seconds();
    if (told != 1 || !root.folders.empty())
        std::fprintf(stderr, "erasing a chain of %u folders: the innermost was told %zu times\n", n, told);
    return seconds;
}

/// Best times of a small and a large run, interleaved.
struct Growth
{
    double small = 1e9;
    double large = 1e9;
    double ratio() const { return large / small; }
};

Growth growthOf(int rounds, unsigned small, unsigned large, double (*time)(unsigned))
{
    Growth growth;
    for (int round = 0; round < rounds; ++round) {
        growth.small = std::min(growth.small, time(small));
        growth.large = std::min(growth.large, time(large));
    }
    return growth;
}

void printGrowth()
{
    const Growth append = growthOf(7, 10000, 100000, timeAppend);
    std::printf("append and deliver: N=10,000 %.2f ms, N=100,000 %.2f ms, ratio %.2f (target <= 12)\n",
                append.small * 1e3, append.large * 1e3, append.ratio());
    const Growth setEach = growthOf(7, 5000, 20000, timeSetEach);
    std::printf("set one attribute in each node under a listened list: N=5,000 %.2f ms, N=20,000 %.2f ms, "
                "ratio %.2f (target <= 5)\n",
                setEach.small * 1e3, setEach.large * 1e3, setEach.ratio());
    const Growth manyMoves = growthOf(5, 2000, 20000, timeManyMoves);
    std::printf("moves near the ends of a list in one modification, mirror following: N=2,000 %.2f ms, "
                "N=20,000 %.2f ms, ratio %.2f (target <= 12)\n",
                manyMoves.small * 1e3, manyMoves.large * 1e3, manyMoves.ratio());
    const Growth spreadMoves = growthOf(5, 2000, 20000, timeSpreadMoves);
    std::printf("spread-out moves merged into one change list and replayed: N=2,000 %.2f ms, N=20,000 %.2f ms, "
                "ratio %.2f (target <= 12)\n",
                spreadMoves.small * 1e3, spreadMoves.large * 1e3, spreadMoves.ratio());
    const struct
    {
        const char* label;
        double (*time)(unsigned);
    } erasures[] = {
        {"the last child", [](unsigned n) { return timeEraseByObject(n, EraseShape::Last); }},
        {"the first child", [](unsigned n) { return timeEraseByObject(n, EraseShape::First); }},
        {"children spread over the list", [](unsigned n) { return timeEraseByObject(n, EraseShape::Spread); }},
    };
    for (const auto& erasure : erasures) {
        const Growth growth = growthOf(5, 2000, 20000, erasure.time);
        std::printf("erasing %s by object N times in one modification: N=2,000 %.2f ms, N=20,000 %.2f ms, "
                    "ratio %.2f (target <= 15)\n",
                    erasure.label, growth.small * 1e3, growth.large * 1e3, growth.ratio());
    }
    const struct
    {
        const char* label;
        double (*time)(unsigned);
    } deletions[] = {
        {"deleting a tree of N nodes", timeDeleteTree},
        {"deleting a chain of N nested folders", timeDeleteChain},
        {"erasing a chain of N nested folders in one modification", timeEraseChain},
    };
    for (const auto& deletion : deletions) {
        const Growth growth = growthOf(5, 2000, 20000, deletion.time);
        std::printf("%s: N=2,000 %.2f ms, N=20,000 %.2f ms, ratio %.2f (target <= 12)\n", deletion.label,
                    growth.small * 1e3, growth.large * 1e3, growth.ratio());
    }
}

// ---------------------------------------------------------------------------
// Shared document for the Google Benchmark runs.

struct Shared
{
    std::unique_ptr<BenchRoot> tree = makeTree();
    QByteArray document = writeTree(*tree);
    std::vector<Event> events = eventsOf(document);
};

Shared& shared()
{
    static Shared instance;
    return instance;
}

void BM_BareWrite(benchmark::State& state)
{
    const std::vector<Event>& events = shared().events;
    for (auto _ : state)
        benchmark::DoNotOptimize(bareWrite(events));
    state.SetBytesProcessed(state.iterations() * shared().document.size());
}
BENCHMARK(BM_BareWrite)->Unit(benchmark::kMillisecond);

void BM_TreeWrite(benchmark::State& state)
{
    const BenchRoot& tree = *shared().tree;
    for (auto _ : state)
        benchmark::DoNotOptimize(writeTree(tree));
    state.SetBytesProcessed(state.iterations() * shared().document.size());
}
BENCHMARK(BM_TreeWrite)->Unit(benchmark::kMillisecond);

void BM_BareRead(benchmark::State& state)
{
    QByteArray& document = shared().document;
    for (auto _ : state)
        benchmark::DoNotOptimize(bareRead(document));
    state.SetBytesProcessed(state.iterations() * document.size());
}
BENCHMARK(BM_BareRead)->Unit(benchmark::kMillisecond);

void BM_TreeRead(benchmark::State& state)
{
    QByteArray& document = shared().document;
    for (auto _ : state) {
        std::unique_ptr<BenchRoot> root = treeRead(document);
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * document.size());
}
BENCHMARK(BM_TreeRead)->Unit(benchmark::kMillisecond);

void BM_AppendAndDeliver(benchmark::State& state)
{
    const unsigned n = unsigned(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Node*> children = makeChildren(n);
        auto scene = std::make_unique<AppendScene>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene->append(n, children));
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AppendAndDeliver)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SetEachUnderListenedList(benchmark::State& state)
{
    const unsigned n = unsigned(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<SetEachScene>(n);
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene->setEach());
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SetEachUnderListenedList)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Summary with the targets.

std::size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

/// Run in a fresh process: reads the file into memory, then the tree, and
/// prints the peak resident memory added by the tree read (KiB).
int memoryProbe(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    QByteArray document = file.readAll();
    file.close();
    malloc_trim(0);
    const long before = Ptv::Bench::statusKiB("VmRSS:");
    std::unique_ptr<BenchRoot> root = treeRead(document);
    const long peak = Ptv::Bench::statusKiB("VmHWM:");
    std::printf("%ld\n", peak - before);
    return root->nodes.size() == std::size_t(kNodes) ? 0 : 1;
}

void printSummary(const char* self)
{
    Shared& data = shared();
    const double fileBytes = double(data.document.size());
    std::printf("\nSynthetic tree: %zu objects, document %.2f MiB\n", countObjects(data.tree.get()),
                fileBytes / 1048576.0);

    const double bareWriteTime = bestOf(5, [&] { benchmark::DoNotOptimize(bareWrite(data.events)); });
    const double treeWriteTime = bestOf(5, [&] { benchmark::DoNotOptimize(writeTree(*data.tree)); });
    const double bareReadTime = bestOf(5, [&] { benchmark::DoNotOptimize(bareRead(data.document)); });
    std::unique_ptr<BenchRoot> kept;
    const double treeReadTime = bestOf(5, [&] {
        kept.reset();
        kept = treeRead(data.document);
    });
    const bool identical = writeTree(*kept) == data.document;
    kept.reset();

    malloc_trim(0);
    const std::size_t heapBefore = heapInUse();
    kept = treeRead(data.document);
    const double treeHeap = double(heapInUse() - heapBefore);
    kept.reset();

    double peakKiB = -1;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("tree.xml"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(data.document) == data.document.size()) {
        file.close();
        QProcess probe;
        probe.start(QString::fromLocal8Bit(self), {QStringLiteral("--memory-probe"), path});
        if (probe.waitForFinished(120000) && probe.exitCode() == 0)
            peakKiB = probe.readAllStandardOutput().trimmed().toDouble();
    }


    std::printf("write: tree %.1f ms, bare QXmlStreamWriter %.1f ms, ratio %.2f (target <= 2.5)\n",
                treeWriteTime * 1e3, bareWriteTime * 1e3, treeWriteTime / bareWriteTime);
    std::printf("read:  tree %.1f ms, bare QXmlStreamReader %.1f ms, ratio %.2f (target <= 4)\n",
                treeReadTime * 1e3, bareReadTime * 1e3, treeReadTime / bareReadTime);
    std::printf("write, read, write again byte-identical: %s\n", identical ? "yes" : "NO");
    std::printf("memory: tree heap %.2f MiB = %.2f x file", treeHeap / 1048576.0, treeHeap / fileBytes);
    if (peakKiB >= 0)
        std::printf(", peak resident during read %.2f MiB = %.2f x file", peakKiB / 1024.0, peakKiB * 1024.0 / fileBytes);
    std::printf(" (target <= 10)\n");
    printGrowth();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--memory-probe") == 0)
        return memoryProbe(argv[2]);
    if (argc == 2 && std::strcmp(argv[1], "--growth-only") == 0) {
        printGrowth();
        return 0;
    }
    QCoreApplication application(argc, argv);
    if (Ptv::Bench::runOnceIfAsked(
            argc, argv,
            {{"many-moves", [](int n) { timeManyMoves(unsigned(n)); }},
             {"spread-moves", [](int n) { timeSpreadMoves(unsigned(n)); }},
             {"erase-last", [](int n) { timeEraseByObject(unsigned(n), EraseShape::Last); }},
             {"erase-first", [](int n) { timeEraseByObject(unsigned(n), EraseShape::First); }},
             {"erase-spread", [](int n) { timeEraseByObject(unsigned(n), EraseShape::Spread); }},
             {"delete-tree", [](int n) { timeDeleteTree(unsigned(n)); }},
             {"delete-chain", [](int n) { timeDeleteChain(unsigned(n)); }},
             {"erase-chain", [](int n) { timeEraseChain(unsigned(n)); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    printSummary(argv[0]);
    return 0;
}

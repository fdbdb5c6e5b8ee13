#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/ChildChangeList.h"
#include "data/ChildChangeReplay.h"

using Ptv::Data::ChildChangeList;
using Ptv::Data::ChildChangeReplay;

namespace {

/// Replays the list on a copy of `before`, creating inserted entries from
/// `after`, and logs every step as text ("+i", "-i", "m f>t").
std::vector<int> replayOnMirror(const ChildChangeList& changes, const std::vector<int>& before,
                                const std::vector<int>& after, std::vector<std::string>* log = nullptr)
{
    std::vector<int> mirror = before;
    ChildChangeReplay::Steps steps;
    steps.insert = [&](std::size_t at, std::size_t content) {
        mirror.insert(mirror.begin() + std::ptrdiff_t(at), after.at(content));
        if (log)
            log->push_back("+" + std::to_string(at));
    };
    steps.remove = [&](std::size_t at) {
        mirror.erase(mirror.begin() + std::ptrdiff_t(at));
        if (log)
            log->push_back("-" + std::to_string(at));
    };
    steps.move = [&](std::size_t from, std::size_t to) {
        const int entry = mirror.at(from);
        mirror.erase(mirror.begin() + std::ptrdiff_t(from));
        mirror.insert(mirror.begin() + std::ptrdiff_t(to), entry);
        if (log)
            log->push_back("m" + std::to_string(from) + ">" + std::to_string(to));
    };
    ChildChangeReplay::replay(changes, steps);
    return mirror;
}

/// One edit of a script: insert (count at), remove (count at), move (from,
/// to) on a list of consecutive ids.
struct ScriptEdit
{
    char what;
    int a;
    int b;
};

struct ScriptCase
{
    const char* name;
    int size;
    std::vector<ScriptEdit> edits;
    std::vector<std::string> steps;
};

} // namespace

TEST(ChildChangeReplay, ScriptTable)
{
    const std::vector<ScriptCase> cases = {
        {"empty list, no change", 0, {}, {}},
        {"insert two in the middle", 3, {{'i', 1, 2}}, {"+1", "+2"}},
        {"remove the second", 3, {{'r', 1, 1}}, {"-1"}},
        {"remove first and last", 4, {{'r', 0, 1}, {'r', 2, 1}}, {"-0", "-2"}},
        {"move first to the end", 3, {{'m', 0, 2}}, {"m0>2"}},
        {"move last to the front", 3, {{'m', 2, 0}}, {"m2>0"}},
        {"swap two moves", 4, {{'m', 0, 3}, {'m', 2, 0}}, {}},
        {"insert then remove elsewhere", 5, {{'i', 0, 1}, {'r', 4, 2}}, {"+0", "-4", "-4"}},
        {"move across a removal", 5, {{'m', 4, 0}, {'r', 2, 1}}, {"m4>0", "-2"}},
        {"every tenth of thirty removed", 30,
         {{'r', 0, 1}, {'r', 9, 1}, {'r', 18, 1}},
         {"-0", "-9", "-18"}},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> before;
        for (int i = 0; i < c.size; ++i)
            before.push_back(i);
        std::vector<int> after = before;
        ChildChangeList changes;
        int nextId = 100;
        for (const ScriptEdit& edit : c.edits) {
            if (edit.what == 'i') {
                for (int k = 0; k < edit.b; ++k)
                    after.insert(after.begin() + edit.a + k, nextId++);
                changes.markInserted(edit.a, edit.b);
            } else if (edit.what == 'r') {
                after.erase(after.begin() + edit.a, after.begin() + edit.a + edit.b);
                changes.markRemoved(edit.a, edit.b);
            } else {
                const int entry = after[std::size_t(edit.a)];
                after.erase(after.begin() + edit.a);
                after.insert(after.begin() + edit.b, entry);
                changes.markMoved(edit.a, edit.b - edit.a);
            }
        }
        std::vector<std::string> log;
        EXPECT_EQ(replayOnMirror(changes, before, after, &log), after);
        if (!c.steps.empty() || c.edits.empty()) {
            EXPECT_EQ(log, c.steps);
        }
    }
}

TEST(ChildChangeReplay, InsertAllFillsAnEmptyMirrorInOrder)
{
    std::vector<std::size_t> order;
    ChildChangeReplay::Steps steps;
    steps.insert = [&](std::size_t at, std::size_t content) {
        EXPECT_EQ(at, content);
        order.push_back(at);
    };
    ChildChangeReplay::insertAll(3, steps);
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2}));
    ChildChangeReplay::insertAll(0, steps);
    EXPECT_EQ(order.size(), 3u);
}

TEST(ChildChangeReplay, RandomScriptsBringTheMirrorInStep)
{
    std::mt19937 random(4242);
    for (int round = 0; round < 3000; ++round) {
        std::vector<int> before;
        const int initial = int(random() % 9);
        for (int i = 0; i < initial; ++i)
            before.push_back(i);
        std::vector<int> now = before;
        int nextId = 100;
        ChildChangeList total;
        for (int edit = 0; edit < 10; ++edit) {
            ChildChangeList step;
            const int what = int(random() % 4);
            const int size = int(now.size());
            if (what == 0 || size == 0) {
                const int at = int(random() % (size + 1));
                const int count = 1 + int(random() % 2);
                for (int k = 0; k < count; ++k)
                    now.insert(now.begin() + at + k, nextId++);
                step.markInserted(at, count);
            } else if (what == 1) {
                const int at = int(random() % size);
                now.erase(now.begin() + at);
                step.markRemoved(at, 1);
            } else if (what == 2) {
                step.markModified(int(random() % size), 1);
            } else {
                const int from = int(random() % size);
                const int to = int(random() % size);
                if (from == to)
                    continue;
                const int entry = now[std::size_t(from)];
                now.erase(now.begin() + from);
                now.insert(now.begin() + to, entry);
                step.markMoved(from, to - from);
            }
            total.merge(step);
        }
        ASSERT_EQ(replayOnMirror(total, before, now), now) << "round " << round;
    }
}

// The table of slots a scene keeps with its entity list: its records
// against a plain map, and a scene's removals in hostile orders against the
// remainder built afresh.

#include "scene/SceneGraph/EntitySlots.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/entities/LocationComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Ptv::SceneGraph;

namespace {

/// Addresses the table is given; it never reads what they point to.
const Entity* fakeEntity(std::uintptr_t address)
{
    return reinterpret_cast<const Entity*>(address);
}

/// A small generator of the same numbers on every run.
class Numbers
{
public:
    explicit Numbers(std::uint32_t seed)
        : m_seed(seed)
    {
    }
    std::uint32_t next(std::uint32_t bound)
    {
        m_seed = m_seed * 1103515245u + 12345u;
        return (m_seed >> 8) % bound;
    }

private:
    std::uint32_t m_seed;
};

void expectSame(EntitySlots& table, const std::map<const Entity*, EntitySlots::Slot>& model,
                const std::vector<const Entity*>& keys, int step)
{
    ASSERT_EQ(table.size(), model.size()) << "step " << step;
    for (const Entity* key : keys) {
        const auto found = model.find(key);
        EntitySlots::Slot* slot = table.find(key);
        ASSERT_EQ(slot != nullptr, found != model.end()) << "step " << step;
        ASSERT_EQ(table.contains(key), found != model.end()) << "step " << step;
        if (slot) {
            EXPECT_EQ(slot->index, found->second.index) << "step " << step;
            EXPECT_EQ(slot->listings, found->second.listings) << "step " << step;
        }
    }
}

} // namespace

TEST(EntitySlotsTest, RecordsMatchAPlainMapThroughGrowthErasureAndResets)
{
    // Addresses apart by a stride (entities made one after another), by a
    // large power of two (what a poor hash sends to one cell), and at random.
    const std::vector<std::function<std::uintptr_t(std::uint32_t, Numbers&)>> layouts = {
        [](std::uint32_t i, Numbers&) { return std::uintptr_t(0x10000) + std::uintptr_t(i) * 112; },
        [](std::uint32_t i, Numbers&) { return std::uintptr_t(i + 1) << 20; },
        [](std::uint32_t, Numbers& numbers) {
            return (std::uintptr_t(numbers.next(1u << 30)) << 4) + 16;
        },
    };
    // Few records at a time keep the table at its smallest, where the walks
    // from a cell often run past the last cell to the first ones.
    for (size_t run = 0; run < 2 * layouts.size(); ++run) {
        const size_t layout = run % layouts.size();
        const bool small = run >= layouts.size();
        const std::uint32_t keyCount = small ? 40 : 600;
        Numbers numbers(std::uint32_t(7 + run));
        std::vector<const Entity*> keys;
        for (std::uint32_t i = 0; i < keyCount; ++i)
            keys.push_back(fakeEntity(layouts[layout](i, numbers)));
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        EntitySlots table;
        std::map<const Entity*, EntitySlots::Slot> model;
        for (int step = 0; step < 20000; ++step) {
            const Entity* key = keys[numbers.next(std::uint32_t(keys.size()))];
            const std::uint32_t what = numbers.next(100);
            if (what < 55 && (!small || model.size() < 7 || model.contains(key))) {
                const size_t index = numbers.next(1000);
                table.addListing(key, index);
                auto [slot, added] = model.try_emplace(key, EntitySlots::Slot{index, 0});
                ++slot->second.listings;
            } else if (what < 55) {
                continue;
            } else if (what < 98) {
                table.erase(key);
                model.erase(key);
            } else if (what == 98) {
                if (EntitySlots::Slot* slot = table.find(key)) {
                    slot->index = 7;
                    model[key].index = 7;
                }
            } else {
                table.reset(numbers.next(small ? 7 : keyCount));
                model.clear();
            }
            if (small || step % 97 == 0)
                expectSame(table, model, keys, step);
        }
        expectSame(table, model, keys, -1);
        // Emptied one by one, from the middle out.
        std::vector<const Entity*> left;
        for (const auto& [key, slot] : model)
            left.push_back(key);
        while (!left.empty()) {
            const size_t middle = left.size() / 2;
            table.erase(left[middle]);
            model.erase(left[middle]);
            left.erase(left.begin() + std::ptrdiff_t(middle));
        }
        expectSame(table, model, keys, -2);
    }
}

TEST(EntitySlotsTest, ErasuresInTheSmallestTableKeepTheOthersReachable)
{
    // Seven records in the sixteen cells of the smallest table, many sets
    // of them: the walks from one cell to the next often run past the last
    // cell to the first ones, and an erasure must move back each record
    // whose walk passes the emptied cell, on both sides of that turn.
    Numbers numbers(2024);
    for (int trial = 0; trial < 4000; ++trial) {
        std::vector<const Entity*> keys;
        while (keys.size() < 7) {
            const Entity* key = fakeEntity((std::uintptr_t(numbers.next(1u << 24)) << 4) + 16);
            if (std::find(keys.begin(), keys.end(), key) == keys.end())
                keys.push_back(key);
        }
        EntitySlots table;
        for (size_t i = 0; i < keys.size(); ++i)
            table.addListing(keys[i], i);
        std::vector<const Entity*> left = keys;
        while (!left.empty()) {
            const size_t at = numbers.next(std::uint32_t(left.size()));
            table.erase(left[at]);
            left.erase(left.begin() + std::ptrdiff_t(at));
            ASSERT_EQ(table.size(), left.size()) << "trial " << trial;
            for (const Entity* key : keys) {
                const bool kept = std::find(left.begin(), left.end(), key) != left.end();
                ASSERT_EQ(table.contains(key), kept) << "trial " << trial;
                if (kept) {
                    ASSERT_EQ(table.find(key)->index, size_t(std::find(keys.begin(), keys.end(), key) - keys.begin()));
                }
            }
        }
    }
}

TEST(EntitySlotsTest, NullAndUnknownEntitiesHaveNoRecord)
{
    EntitySlots table;
    EXPECT_EQ(table.find(nullptr), nullptr);
    EXPECT_FALSE(table.contains(fakeEntity(64)));
    table.erase(fakeEntity(64));
    table.addListing(nullptr, 3);
    EXPECT_EQ(table.size(), 0u);
    table.addListing(fakeEntity(64), 3);
    table.addListing(fakeEntity(64), 9);
    ASSERT_NE(table.find(fakeEntity(64)), nullptr);
    EXPECT_EQ(table.find(fakeEntity(64))->index, 3u);
    EXPECT_EQ(table.find(fakeEntity(64))->listings, 2u);
    EXPECT_EQ(table.find(fakeEntity(128)), nullptr);
}

TEST(EntitySlotsTest, TheFirstListingDroppedMovesTheRecordToTheNext)
{
    EntitySlots table;
    const Entity* a = fakeEntity(64);
    const Entity* b = fakeEntity(128);
    table.addListing(a, 0);
    table.addListing(b, 1);
    table.addListing(a, 2);
    table.addListing(a, 5);
    table.addListing(b, 6);
    for (const auto& [index, listings] : {std::pair<size_t, size_t>{2, 2}, {5, 1}}) {
        ASSERT_TRUE(table.dropFirstListing(*table.find(a)));
        EXPECT_EQ(table.find(a)->index, index);
        EXPECT_EQ(table.find(a)->listings, listings);
    }
    // A single listing has no next one: the caller takes the record out.
    EXPECT_FALSE(table.dropFirstListing(*table.find(a)));
    ASSERT_TRUE(table.dropFirstListing(*table.find(b)));
    EXPECT_EQ(table.find(b)->index, 6u);
    // Links of a record taken out, or of a table reset, lead nowhere later.
    table.addListing(b, 7);
    table.erase(b);
    table.addListing(b, 8);
    EXPECT_FALSE(table.dropFirstListing(*table.find(b)));
    table.addListing(b, 9);
    ASSERT_TRUE(table.dropFirstListing(*table.find(b)));
    EXPECT_EQ(table.find(b)->index, 9u);
    table.addListing(a, 10);
    table.addListing(a, 11);
    table.reset(4);
    table.addListing(a, 3);
    EXPECT_FALSE(table.dropFirstListing(*table.find(a)));
    // A record moved by hand has no next listing known.
    table.addListing(a, 12);
    table.find(a)->index = 2;
    EXPECT_FALSE(table.dropFirstListing(*table.find(a)));
    EXPECT_EQ(table.find(a)->listings, 2u);
}

namespace {

Entity::SPtr numberedEntity(int number)
{
    return std::make_shared<Entity>(QString::number(number), new LocationComponent, nullptr, nullptr, nullptr);
}

/// The order in which the n entities of a list are taken out.
using RemovalOrder = std::vector<size_t> (*)(size_t n);

std::vector<size_t> firstFirst(size_t n)
{
    std::vector<size_t> order(n);
    for (size_t i = 0; i < n; ++i)
        order[i] = i;
    return order;
}

std::vector<size_t> lastFirst(size_t n)
{
    std::vector<size_t> order = firstFirst(n);
    std::reverse(order.begin(), order.end());
    return order;
}

std::vector<size_t> middleOut(size_t n)
{
    std::vector<size_t> order;
    for (size_t step = 0; step < n; ++step) {
        const size_t offset = (step + 1) / 2;
        const size_t at = step % 2 ? n / 2 - offset : n / 2 + offset;
        if (at < n)
            order.push_back(at);
    }
    for (size_t i = 0; i < n; ++i) {
        if (std::find(order.begin(), order.end(), i) == order.end())
            order.push_back(i);
    }
    return order;
}

std::vector<size_t> everyOtherThenRest(size_t n)
{
    std::vector<size_t> order;
    for (size_t i = 0; i < n; i += 2)
        order.push_back(i);
    for (size_t i = 1; i < n; i += 2)
        order.push_back(i);
    return order;
}

std::vector<size_t> shuffled(size_t n)
{
    std::vector<size_t> order = firstFirst(n);
    Numbers numbers(99);
    for (size_t i = n; i > 1; --i)
        std::swap(order[i - 1], order[numbers.next(std::uint32_t(i))]);
    return order;
}

struct RemovalCase
{
    const char* name;
    RemovalOrder order;
};

} // namespace

TEST(EntitySlotsTest, RemovalsInHostileOrdersLeaveTheSceneBuiltAfreshFromTheRest)
{
    // 700 entities, every seventh listed a second time at the end; at some
    // points of the removals the scene is compared with one made from the
    // entities left, and reading it whole (which closes up the emptied
    // slots) must not change what the next removals do.
    const RemovalCase cases[] = {{"first first", firstFirst},
                                 {"last first", lastFirst},
                                 {"middle out", middleOut},
                                 {"every other, then the rest", everyOtherThenRest},
                                 {"shuffled", shuffled}};
    std::vector<Entity::SPtr> pool;
    for (int i = 0; i < 700; ++i)
        pool.push_back(numberedEntity(i));
    std::vector<Entity::SPtr> listed = pool;
    for (size_t i = 0; i < pool.size(); i += 7)
        listed.push_back(pool[i]);
    for (const RemovalCase& removal : cases) {
        SCOPED_TRACE(removal.name);
        for (const bool readBetween : {false, true}) {
            Scene scene;
            for (const Entity::SPtr& entity : listed)
                scene.addEntity(entity);
            std::vector<Entity::SPtr> expected = listed;
            const std::vector<size_t> order = removal.order(listed.size());
            for (size_t step = 0; step < order.size(); ++step) {
                const Entity::SPtr& entity = listed[order[step]];
                const bool held = std::find(expected.begin(), expected.end(), entity) != expected.end();
                ASSERT_EQ(scene.removeEntity(entity), held) << "step " << step;
                if (held)
                    expected.erase(std::find(expected.begin(), expected.end(), entity));
                ASSERT_EQ(scene.getEntityCount(), expected.size()) << "step " << step;
                // Read only now and then, or only at the end (a read closes
                // the emptied slots up).
                if ((readBetween && step % 173 == 0) || step + 1 == order.size() / 2 || step + 1 == order.size()) {
                    const Scene fresh(expected);
                    ASSERT_EQ(scene.getEntities(), fresh.getEntities()) << "step " << step;
                    for (size_t i = 0; i < expected.size(); i += 31)
                        ASSERT_EQ(scene.getEntityAt(i), fresh.getEntityAt(i)) << "step " << step;
                }
            }
            EXPECT_TRUE(scene.getEntities().empty());
        }
    }
}

TEST(EntitySlotsTest, EntitiesMadeWhereRemovedOnesLayKeepNoRecordOfThem)
{
    // Entities are let go once the scene no longer lists them and new ones
    // are made, often at the address of one just freed, while a listener of
    // the removals takes out or adds others: the scene stays a plain list
    // from which a removal takes the first listing.
    Scene scene;
    std::vector<Entity::SPtr> expected;
    std::vector<Entity::SPtr> pool;
    Numbers numbers(4242);
    int made = 0;
    const auto removeFirst = [&expected](const Entity::SPtr& entity) {
        const auto found = std::find(expected.begin(), expected.end(), entity);
        if (found == expected.end())
            return false;
        expected.erase(found);
        return true;
    };
    // Set before a removal: what the listener does to the scene when it
    // hears of it, done to the plain list too.
    Entity::SPtr toTakeOut;
    bool toAdd = false;
    QObject::connect(&scene, &Scene::entityRemoved, [&](Entity::SPtr) {
        if (toTakeOut) {
            const Entity::SPtr entity = std::exchange(toTakeOut, nullptr);
            ASSERT_EQ(scene.removeEntity(entity), removeFirst(entity));
        }
        if (std::exchange(toAdd, false)) {
            pool.push_back(numberedEntity(made++));
            scene.addEntity(pool.back());
            expected.push_back(pool.back());
        }
    });
    const auto any = [&](const std::vector<Entity::SPtr>& from) {
        return from.empty() ? nullptr : from[numbers.next(std::uint32_t(from.size()))];
    };
    for (int step = 0; step < 6000; ++step) {
        switch (numbers.next(8)) {
        case 0:
        case 1:
            pool.push_back(numberedEntity(made++));
            scene.addEntity(pool.back());
            expected.push_back(pool.back());
            break;
        case 2:
            // Listed once more.
            if (const Entity::SPtr entity = any(expected)) {
                scene.addEntity(entity);
                expected.push_back(entity);
            }
            break;
        case 3:
        case 4:
            if (const Entity::SPtr entity = any(pool)) {
                toTakeOut = numbers.next(3) == 0 ? any(expected) : nullptr;
                toAdd = numbers.next(4) == 0;
                const bool listed = std::find(expected.begin(), expected.end(), entity) != expected.end();
                if (listed)
                    removeFirst(entity);
                ASSERT_EQ(scene.removeEntity(entity), listed) << "step " << step;
                toTakeOut = nullptr;
                toAdd = false;
            }
            break;
        case 5:
            if (!expected.empty()) {
                const size_t index = numbers.next(std::uint32_t(expected.size()));
                expected[index] = expected.back();
                expected.pop_back();
                scene.removeEntityAt(index);
            }
            break;
        case 6: {
            // The entities no longer listed are let go: the next ones made
            // take their memory.
            std::erase_if(pool, [&](const Entity::SPtr& entity) {
                return std::find(expected.begin(), expected.end(), entity) == expected.end();
            });
            break;
        }
        default:
            ASSERT_EQ(scene.getEntities(), expected) << "step " << step;
            break;
        }
        ASSERT_EQ(scene.getEntityCount(), expected.size()) << "step " << step;
    }
    EXPECT_EQ(scene.getEntities(), expected);
}

TEST(EntitySlotsTest, ATableEmptiedGivesBackItsCells)
{
    // A scene that held many entities and holds few now keeps a table for
    // the few: 50,000 records, then a reset for ten, three times over.
    EntitySlots table;
    for (int round = 0; round < 3; ++round) {
        for (std::uintptr_t i = 0; i < 50000; ++i)
            table.addListing(fakeEntity(0x10000 + i * 112), size_t(i));
        ASSERT_EQ(table.size(), 50000u);
        EXPECT_GE(table.heldCells(), 100000u);
        table.reset(10);
        EXPECT_EQ(table.size(), 0u);
        EXPECT_LE(table.heldCells(), 32u) << "round " << round;
        table.release();
        EXPECT_EQ(table.heldCells(), 0u);
        EXPECT_FALSE(table.contains(fakeEntity(0x10000)));
        EXPECT_EQ(table.find(fakeEntity(0x10000)), nullptr);
        table.erase(fakeEntity(0x10000));
    }
}

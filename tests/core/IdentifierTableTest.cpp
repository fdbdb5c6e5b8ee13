#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/IdentifierTable.h"

using Ptv::Core::IdentifierTable;

namespace {

/// An entry that keeps its hash.
struct HashedEntry
{
    std::string identifier;
    std::size_t hash = 0;
    bool used = false;
    int value = 0;
};

/// An entry without a hash of its own: the table computes it when needed.
struct PlainEntry
{
    std::string identifier;
    bool used = false;
    int value = 0;
};

template <typename Entry>
class IdentifierTableTest : public testing::Test
{
protected:
    /// The table holds exactly the reference's identifiers with their
    /// values, and finds nothing for identifiers the reference lacks.
    void expectSame(const std::map<std::string, int>& reference, int step)
    {
        ASSERT_EQ(table.size(), reference.size()) << "step " << step;
        for (const auto& [identifier, value] : reference) {
            Entry* found = table.find(identifier);
            ASSERT_NE(found, nullptr) << identifier << " at step " << step;
            EXPECT_EQ(found->identifier, identifier);
            EXPECT_EQ(found->value, value) << identifier << " at step " << step;
        }
        std::size_t visited = 0;
        table.forEach([&](Entry& entry) {
            ++visited;
            EXPECT_TRUE(reference.count(entry.identifier)) << entry.identifier << " at step " << step;
        });
        EXPECT_EQ(visited, reference.size()) << "step " << step;
    }

    IdentifierTable<Entry> table;
};

using EntryTypes = testing::Types<HashedEntry, PlainEntry>;
TYPED_TEST_SUITE(IdentifierTableTest, EntryTypes);

TYPED_TEST(IdentifierTableTest, FollowsAMapThroughAddsAndErases)
{
    // Many identifiers over a few hundred names keep probe runs long and
    // erasures in their middle frequent; the phases grow, churn and empty
    // the table.
    struct Phase
    {
        int steps;
        /// Per cent of the steps that erase.
        std::uint32_t erasePercent;
        std::uint32_t names;
    };
    const Phase phases[] = {{3000, 10, 400}, {6000, 50, 400}, {3000, 90, 400}, {2000, 40, 3000}, {4000, 95, 3000}};
    std::map<std::string, int> reference;
    std::uint32_t seed = 2024;
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    int step = 0;
    for (const Phase& phase : phases) {
        for (int i = 0; i < phase.steps; ++i, ++step) {
            const std::string identifier = "item_" + std::to_string(next(phase.names));
            if (next(100) < phase.erasePercent) {
                auto* entry = this->table.find(identifier);
                ASSERT_EQ(entry != nullptr, reference.count(identifier) == 1) << identifier << " at step " << step;
                if (entry) {
                    this->table.erase(*entry);
                    reference.erase(identifier);
                }
            } else {
                auto& entry = this->table.findOrAdd(identifier);
                const bool known = reference.count(identifier) == 1;
                EXPECT_EQ(entry.value, known ? reference[identifier] : 0) << identifier << " at step " << step;
                entry.value = step + 1;
                reference[identifier] = step + 1;
            }
            if (step % 500 == 0)
                this->expectSame(reference, step);
        }
        this->expectSame(reference, step);
    }
}

TYPED_TEST(IdentifierTableTest, EmptiedTableFindsWhatIsAddedAgain)
{
    // Emptied, the table keeps its slots: new identifiers go to their own
    // places in them, not to the first slot.
    for (int round = 0; round < 3; ++round) {
        std::vector<std::string> identifiers;
        for (int i = 0; i < 40; ++i)
            identifiers.push_back("round" + std::to_string(round) + "_" + std::to_string(i));
        for (const std::string& identifier : identifiers)
            this->table.findOrAdd(identifier).value = round;
        for (const std::string& identifier : identifiers)
            this->table.erase(*this->table.find(identifier));
        ASSERT_EQ(this->table.size(), 0u);
        for (const std::string& identifier : identifiers)
            EXPECT_EQ(this->table.find(identifier), nullptr) << identifier;
        this->table.findOrAdd(identifiers[7]).value = 7;
        this->table.findOrAdd(identifiers[3]).value = 3;
        ASSERT_NE(this->table.find(identifiers[7]), nullptr);
        EXPECT_EQ(this->table.find(identifiers[7])->value, 7);
        ASSERT_NE(this->table.find(identifiers[3]), nullptr);
        EXPECT_EQ(this->table.find(identifiers[3])->value, 3);
        this->table.erase(*this->table.find(identifiers[7]));
        this->table.erase(*this->table.find(identifiers[3]));
    }
}

TYPED_TEST(IdentifierTableTest, ReservedTableAndErasingWhileVisiting)
{
    this->table.reserve(1000);
    std::map<std::string, int> reference;
    for (int i = 0; i < 1000; ++i) {
        const std::string identifier = std::to_string(i * 7919 % 100003);
        this->table.findOrAdd(identifier).value = i;
        reference[identifier] = i;
    }
    this->expectSame(reference, 0);
    // Every third entry erased from within the visit; the others stay
    // found.
    this->table.forEach([&](auto& entry) {
        if (entry.value % 3 == 0) {
            reference.erase(entry.identifier);
            this->table.erase(entry);
        }
    });
    this->expectSame(reference, 1);
    // More identifiers, made after the erasures.
    for (int i = 0; i < 200; ++i) {
        const std::string identifier = "again" + std::to_string(i);
        this->table.findOrAdd(identifier).value = -i;
        reference[identifier] = -i;
    }
    this->expectSame(reference, 2);
}

} // namespace

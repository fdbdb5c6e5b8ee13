/*
 * Builds tables of first-use reads and runs them on several threads at once. A table is extended
 * with pairs of its rows that read the same kind of object. Each row is then read once alone for a
 * reference answer, and again from all threads on newly made objects, whose answers must equal
 * that reference.
 */
#include "FirstUseReads.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <exception>
#include <latch>
#include <map>
#include <thread>

namespace TestSupport {

std::vector<std::pair<std::size_t, std::size_t>> firstUsePairs(std::size_t rows)
{
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    // The ring below would go wrong for small counts: one row would meet itself as (0, 0), and two
    // would give both (0, 1) and (1, 0). Four rows give 0-1, 1-2, 2-3, 3-0.
    if (rows <= 3) {
        for (std::size_t first = 0; first < rows; ++first)
            for (std::size_t second = first + 1; second < rows; ++second)
                pairs.emplace_back(first, second);
        return pairs;
    }
    for (std::size_t first = 0; first < rows; ++first)
        pairs.emplace_back(first, (first + 1) % rows);
    return pairs;
}

std::vector<FirstUseRead> firstUseTable(std::vector<FirstUseRead> rows)
{
    // Grouping by type keeps the unchecked cast inside `with` valid, since both reads then take
    // the same object type.
    std::map<std::type_index, std::vector<std::size_t>> kinds;
    for (std::size_t index = 0; index < rows.size(); ++index)
        if (rows[index].with)
            kinds[rows[index].object].push_back(index);
    std::vector<FirstUseRead> pairs;
    for (const auto& [kind, members] : kinds)
        for (const auto& [first, second] : firstUsePairs(members.size()))
            pairs.push_back(rows[members[first]].with(rows[members[second]]));
    for (FirstUseRead& pair : pairs)
        rows.push_back(std::move(pair));
    return rows;
}

std::string firstUseCaseName(const std::string& operation)
{
    // Two-character signs come first because the first match wins: otherwise "<=" would be spelt
    // "_Less_Assign".
    static const std::vector<std::pair<std::string, std::string>> signs = {
        {"==", "Equal"}, {"!=", "NotEqual"}, {"<=", "LessOrEqual"}, {">=", "GreaterOrEqual"}, {"->", "Arrow"},
        {"[]", "Index"}, {"()", "Call"}, {"<", "Less"}, {">", "Greater"}, {"*", "Star"}, {"!", "Not"}, {"=", "Assign"}};
    std::string name;
    for (std::size_t at = 0; at < operation.size();) {
        bool spelt = false;
        for (const auto& [sign, word] : signs) {
            if (operation.compare(at, sign.size(), sign) == 0) {
                name += "_" + word;
                at += sign.size();
                spelt = true;
                break;
            }
        }
        if (!spelt)
            name += operation[at++];
    }
    return tableCaseName(name);
}

std::vector<std::string> readAtOnce(const std::function<std::string()>& read)
{
    // Sized once and never resized, so each thread can write through its own reference without a
    // lock.
    std::vector<std::string> answers(static_cast<std::size_t>(firstUseThreads));
    std::latch ready(firstUseThreads);
    std::vector<std::thread> workers;
    workers.reserve(answers.size());
    for (std::string& answer : answers) {
        workers.emplace_back([&read, &ready, &answer] {
            ready.arrive_and_wait();
            // An exception leaving a thread's function would terminate the process, so it becomes
            // an answer.
            try {
                answer = read();
            } catch (const std::exception& error) {
                answer = std::string("threw: ") + error.what();
            } catch (...) {
                answer = "threw";
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    return answers;
}

void expectFirstReadsAgree(const FirstUseRead& row, int rounds)
{
    SCOPED_TRACE(row.operation);
    const std::string alone = row.fresh()();
    // A pair's own 2 rounds override the default 8; zero means the caller's count.
    const int count = row.rounds > 0 ? row.rounds : rounds;
    for (int round = 0; round < count; ++round) {
        const std::vector<std::string> answers = readAtOnce(row.fresh());
        for (std::size_t thread = 0; thread < answers.size(); ++thread)
            ASSERT_EQ(answers[thread], alone) << "round " << round << ", thread " << thread;
    }
}

} // namespace TestSupport

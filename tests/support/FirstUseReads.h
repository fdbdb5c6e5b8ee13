// Reads of a shared object run on several threads at once as the first thing
// done with it once made: a value the object makes or caches when first asked
// must come out once and whole, whichever thread asks first.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

namespace TestSupport {

// The threads every row of every table of first uses runs on at once.
inline constexpr int firstUseThreads = 4;

// One public read of a shared class, a row of a table of first uses: the
// operation ("Class::operation", the name a check of the tables looks for)
// and a maker that builds a fresh object (and what it needs) and answers the
// read to run on it. The read answers a text of what it found; every thread
// must find the same.
struct FirstUseRead
{
    FirstUseRead() = default;
    FirstUseRead(std::string operation, std::function<std::function<std::string()>()> fresh)
        : operation(std::move(operation))
        , fresh(std::move(fresh))
    {
    }

    std::string operation;
    std::function<std::function<std::string()>()> fresh;
    // A row `onFresh` made knows the kind of its object and can be asked
    // together with another row over the same kind, on one fresh object
    // (see `firstUseTable`); empty otherwise.
    std::type_index object = typeid(void);
    std::shared_ptr<const void> read;
    std::function<FirstUseRead(const FirstUseRead& other)> with;
    // The rounds of fresh objects the runner reads, when not the table's
    // (a pair: `pairRounds`).
    int rounds = 0;
};

// The rounds of a pair of reads: the first uses of the two getters meet in
// each, and every row already has its own rounds alone.
inline constexpr int pairRounds = 2;

// The pairs of rows drawn among `rows` rows over one kind of object, as
// indices: every pair of up to three rows, each row with the next of more
// (in a ring), so that each row meets two others and the count grows with
// the rows, not with their square.
std::vector<std::pair<std::size_t, std::size_t>> firstUsePairs(std::size_t rows);

// A read of an object by two reads at once: of the threads running it on
// one fresh object, one half reads with `first` then `second`, the other
// half the other way round, so that the first uses of both meet; every
// thread answers both answers, in one order.
template<class Object>
std::function<std::string(Object&)> bothReads(std::function<std::string(Object&)> first,
                                              std::function<std::string(Object&)> second)
{
    auto turn = std::make_shared<std::atomic<unsigned>>(0);
    return [first = std::move(first), second = std::move(second), turn](Object& object) {
        std::string one, two;
        if (turn->fetch_add(1) % 2 == 0) {
            one = first(object);
            two = second(object);
        } else {
            two = second(object);
            one = first(object);
        }
        return one + "\n-- and --\n" + two;
    };
}

// The name of a row that runs two reads together.
inline std::string pairedOperation(const std::string& first, const std::string& second)
{
    return first + " with " + second;
}

namespace Detail {
template<class Object, class Make>
FirstUseRead freshRow(std::string operation, Make make, std::function<std::string(Object&)> read)
{
    return {std::move(operation), [make, read] {
                auto object = make();
                return std::function<std::string()>([object, read] { return read(*object); });
            }};
}
} // namespace Detail

// A row over an object `make()` builds afresh (answering a shared pointer to
// it) and `read` reads (answering the text of what it found); the object
// lives as long as the read.
template<class Make, class Read>
FirstUseRead onFresh(std::string operation, Make make, Read read)
{
    using Object = std::remove_reference_t<decltype(*make())>;
    using ReadOf = std::function<std::string(Object&)>;
    auto kept = std::make_shared<const ReadOf>(std::move(read));
    FirstUseRead row = Detail::freshRow<Object>(operation, make, *kept);
    row.object = typeid(Object);
    row.read = kept;
    row.with = [operation, make, kept](const FirstUseRead& other) {
        const auto otherRead = std::static_pointer_cast<const ReadOf>(other.read);
        FirstUseRead pair = Detail::freshRow<Object>(pairedOperation(operation, other.operation), make,
                                                     bothReads<Object>(*kept, *otherRead));
        pair.rounds = pairRounds;
        return pair;
    };
    return row;
}

// The rows of a table and the pairs `firstUsePairs` draws among its rows
// over one kind of object, each pair read together on one fresh object.
std::vector<FirstUseRead> firstUseTable(std::vector<FirstUseRead> rows);

// A row of a table whose answer tells what another read did first (whether
// it loaded, how many it logged): it is never paired with another.
inline FirstUseRead unpaired(FirstUseRead row)
{
    row.with = nullptr;
    return row;
}

// The name of a row's test case: its operation, with the signs of an
// operator spelt out ("operator==" and "operator!=" stay apart).
std::string firstUseCaseName(const std::string& operation);

// A row shows as its operation in test output.
inline void PrintTo(const FirstUseRead& row, std::ostream* out)
{
    *out << row.operation;
}

// Runs the read on `firstUseThreads` threads, released together once all
// have started; the answers in the order of the threads. A read that throws
// answers "threw: " and the exception's text.
std::vector<std::string> readAtOnce(const std::function<std::string()>& read);

// The runner of every table: reads a fresh object of the row on one thread,
// then, for each of `rounds` fresh objects (the row's own rounds if it has
// them), runs the row's read on
// `firstUseThreads` threads at once as the first use of the object, and
// expects every answer to be the one read alone.
void expectFirstReadsAgree(const FirstUseRead& row, int rounds = 8);

} // namespace TestSupport

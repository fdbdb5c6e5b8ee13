// Reads of a shared object run on several threads at once as the first thing
// done with it once made: a value the object makes or caches when first asked
// must come out once and whole, whichever thread asks first.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace TestSupport {

// One public read of a shared class, a row of a table of first uses: the
// operation ("Class::operation", the name a check of the tables looks for)
// and a maker that builds a fresh object (and what it needs) and answers the
// read to run on it. The read answers a text of what it found; every thread
// must find the same.
struct FirstUseRead
{
    std::string operation;
    std::function<std::function<std::string()>()> fresh;
};

// A row over an object `make()` builds afresh (answering a shared pointer to
// it) and `read` reads (answering the text of what it found); the object
// lives as long as the read.
template<class Make, class Read>
FirstUseRead onFresh(std::string operation, Make make, Read read)
{
    return {std::move(operation), [make, read] {
                auto object = make();
                return std::function<std::string()>([object, read] { return read(*object); });
            }};
}

// A row shows as its operation in test output.
inline void PrintTo(const FirstUseRead& row, std::ostream* out)
{
    *out << row.operation;
}

// Runs the read on `threads` threads, released together once all have
// started; the answers in the order of the threads. A read that throws
// answers "threw: " and the exception's text.
std::vector<std::string> readAtOnce(const std::function<std::string()>& read, int threads = 4);

// Reads a fresh object of the row on one thread, then, for each of `rounds`
// fresh objects, runs the row's read on `threads` threads at once as the
// first use of the object, and expects every answer to be the one read
// alone.
void expectFirstReadsAgree(const FirstUseRead& row, int rounds = 8, int threads = 4);

} // namespace TestSupport

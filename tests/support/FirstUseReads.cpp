#include "FirstUseReads.h"

#include <gtest/gtest.h>

#include <exception>
#include <latch>
#include <thread>

namespace TestSupport {

std::vector<std::string> readAtOnce(const std::function<std::string()>& read, int threads)
{
    std::vector<std::string> answers(static_cast<std::size_t>(threads));
    std::latch ready(threads);
    std::vector<std::thread> workers;
    workers.reserve(answers.size());
    for (std::string& answer : answers) {
        workers.emplace_back([&read, &ready, &answer] {
            ready.arrive_and_wait();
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

void expectFirstReadsAgree(const FirstUseRead& row, int rounds, int threads)
{
    SCOPED_TRACE(row.operation);
    const std::string alone = row.fresh()();
    for (int round = 0; round < rounds; ++round) {
        const std::vector<std::string> answers = readAtOnce(row.fresh(), threads);
        for (std::size_t thread = 0; thread < answers.size(); ++thread)
            ASSERT_EQ(answers[thread], alone) << "round " << round << ", thread " << thread;
    }
}

} // namespace TestSupport

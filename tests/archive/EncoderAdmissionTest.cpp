// How many LZMA encoders the 7z writer runs at once: only while they stay
// within a quarter of the physical memory (a figure given here, not the
// machine's) and within the number of threads, whatever the timing.
#include "archive/EncoderAdmission.h"
#include "archive/LzmaBlob.h"
#include "archive/SevenZipWriter.h"

#include "ArchiveTestTools.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using Ptv::Archive::EncoderAdmission;
using Ptv::Archive::LzmaBlob;
using Ptv::Archive::SevenZipWriter;
using namespace ArchiveTestTools;

TEST(EncoderAdmissionTest, AnEncoderStartsOnlyWithinTheBudgetAndTheEncoderCount)
{
    constexpr std::uint64_t MB = 1000000;
    EXPECT_EQ(EncoderAdmission::budgetOf(1000 * MB), 250 * MB);
    EXPECT_EQ(EncoderAdmission::budgetOf(0), UINT64_MAX); // unknown memory: no bound
    EXPECT_GT(EncoderAdmission::physicalMemory(), 0u);

    struct Case
    {
        const char* name;
        std::uint64_t physicalMemory;
        std::size_t maxEncoders;
        std::vector<std::uint64_t> running; // started, not finished
        std::uint64_t candidate;
        bool mayStart;
    };
    // The budget is a quarter of the memory given: 800 MB allow 200 MB, so 100 beside 100 just
    // fits and one byte more does not. The first encoder is let in whatever it takes, and a count
    // of zero works as one.
    const std::vector<Case> cases = {
        {"the first always starts, whatever it takes", 400 * MB, 4, {}, 900 * MB, true},
        {"beside one, within the quarter", 800 * MB, 4, {100 * MB}, 50 * MB, true},
        {"beside one, the quarter exactly", 800 * MB, 4, {100 * MB}, 100 * MB, true},
        {"beside one, a byte beyond the quarter", 800 * MB, 4, {100 * MB}, 100 * MB + 1, false},
        {"beside one that alone takes more than the quarter", 400 * MB, 4, {150 * MB}, 1, false},
        {"beside three small ones, the fourth of four", 64000 * MB, 4, {MB, MB, MB}, MB, true},
        {"beside four small ones, a fifth of four", 64000 * MB, 4, {MB, MB, MB, MB}, MB, false},
        {"one encoder at most", 64000 * MB, 1, {MB}, MB, false},
        {"no encoder count is one", 64000 * MB, 0, {MB}, MB, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EncoderAdmission admission(EncoderAdmission::budgetOf(c.physicalMemory), c.maxEncoders);
        for (const std::uint64_t memory : c.running) {
            // The encoders of `running` go through the same check, so a case's list has to be
            // admissible itself; 150 MB within a budget of 100 passes because it is the first.
            ASSERT_TRUE(admission.mayStart(memory));
            admission.start(memory);
        }
        EXPECT_EQ(admission.mayStart(c.candidate), c.mayStart);
    }

    // Finished encoders give their room back.
    EncoderAdmission admission(EncoderAdmission::budgetOf(800 * MB), 8);
    // The budget is 200 MB here, and 150 + 100 would exceed it.
    admission.start(150 * MB);
    EXPECT_FALSE(admission.mayStart(100 * MB));
    admission.start(300 * MB); // as the first of a new round would
    admission.finish(150 * MB);
    // The 300 MB still running are above the budget by themselves, so not even one byte more is
    // let in.
    EXPECT_FALSE(admission.mayStart(1));
    admission.finish(300 * MB);
    EXPECT_EQ(admission.running(), 0u);
    EXPECT_TRUE(admission.mayStart(150 * MB));
    admission.start(150 * MB);
    EXPECT_TRUE(admission.mayStart(50 * MB));
    // The peaks outlast finish(): two at once, and 150 + 300 = 450 MB, since start() itself does
    // not refuse.
    EXPECT_EQ(admission.mostRunning(), 2u);
    EXPECT_EQ(admission.mostMemory(), 450 * MB);
}

TEST(EncoderAdmissionTest, EncoderMemoryFollowsTheDictionaryTheEncoderIsSizedTo)
{
    LzmaBlob::Options options;
    options.dictionarySize = 1u << 24;
    std::uint64_t previous = 0;
    // The sizes have to ascend, as each result is compared with the one before. They go up to the
    // dictionary's 16 MiB and then beyond it.
    for (const std::uint64_t size : {std::uint64_t(1), std::uint64_t(100000), std::uint64_t(1) << 20,
                                     std::uint64_t(12) << 20, std::uint64_t(16) << 20, std::uint64_t(1) << 30}) {
        SCOPED_TRACE(size);
        const std::uint64_t memory = LzmaBlob::encoderMemory(size, options);
        EXPECT_GE(memory, previous);
        // The tree links alone: eight bytes per position of the dictionary.
        EXPECT_GE(memory, 8 * std::min<std::uint64_t>(size, options.dictionarySize));
        previous = memory;
    }
    // Runs beyond the dictionary take the whole dictionary's: about 200 MB.
    EXPECT_EQ(LzmaBlob::encoderMemory(std::uint64_t(1) << 30, options),
              LzmaBlob::encoderMemory(std::uint64_t(16) << 20, options));
    EXPECT_GT(LzmaBlob::encoderMemory(std::uint64_t(16) << 20, options), 180u * 1000000);
    EXPECT_LT(LzmaBlob::encoderMemory(std::uint64_t(16) << 20, options), 220u * 1000000);
    // The writer adds the room for the entry's stream.
    EXPECT_EQ(SevenZipWriter::encoderMemory(std::uint64_t(1) << 20, 80),
              LzmaBlob::encoderMemory(std::uint64_t(1) << 20, LzmaBlob::Options()) + (std::uint64_t(1) << 19));
}

TEST(EncoderAdmissionTest, TheWriterRunsEncodersWithinAQuarterOfTheMemoryAndTheArchiveStaysTheSame)
{
    // Twelve entries of the same size, each taking `each` to encode.
    std::vector<QByteArray> contents;
    for (int i = 0; i < 12; ++i) {
        contents.push_back(packageXml(400000, i));
        // Brought to one exact size, so that a single `each` holds for all twelve.
        contents.back().resize(400000);
    }
    std::vector<SevenZipWriter::Entry> entries;
    for (std::size_t i = 0; i < contents.size(); ++i) {
        // The entries get pointers into `contents`, which must therefore be complete before this
        // loop and outlive the builds. The names run from tA to tL.
        entries.push_back({u"t" + std::u16string(1, static_cast<char16_t>(u'A' + i)), contents[i].constData(),
                           static_cast<std::uint64_t>(contents[i].size())});
    }
    const std::uint64_t each = SevenZipWriter::encoderMemory(400000, 80);

    SevenZipWriter::EncodingPeaks peaks;
    // One thread gives the reference archive, which the runs below have to match byte for byte.
    SevenZipWriter::Options one{80, false, 1};
    one.peaks = &peaks;
    std::string alone;
    ASSERT_TRUE(SevenZipWriter::buildArchive(one, alone, entries));
    EXPECT_EQ(peaks.encoders, 1u);
    EXPECT_EQ(peaks.memory, each);

    struct Case
    {
        const char* name;
        std::uint32_t threads;
        std::uint64_t physicalMemory;
        std::size_t mostEncoders;
    };
    // A quarter of the memory is the budget: 4 * each leaves room for one encoder, 6 * each for
    // one and a half, which still means one, and 12 * each for three. In the last case the budget
    // is below one encoder, and the first starts all the same.
    const std::vector<Case> cases = {
        {"memory for one encoder: one at a time", 8, 4 * each, 1},
        {"memory for one and a half: one at a time", 8, 6 * each, 1},
        {"memory for three", 8, 12 * each, 3},
        {"memory for all, four threads", 4, 1000 * each, 4},
        {"less memory than one encoder takes", 8, each, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SevenZipWriter::Options options{80, false, c.threads};
        options.physicalMemory = c.physicalMemory;
        options.peaks = &peaks;
        std::string archive;
        // `peaks` is used again for each run; the bounds below hold only if a build starts it
        // afresh, as the last case allows one encoder after a run that may have reached four.
        ASSERT_TRUE(SevenZipWriter::buildArchive(options, archive, entries));
        EXPECT_GE(peaks.encoders, 1u);
        // An upper bound and not an exact value, because how many encoders overlap depends on
        // timing.
        EXPECT_LE(peaks.encoders, c.mostEncoders);
        EXPECT_LE(peaks.memory, std::max(each, c.physicalMemory / 4));
        EXPECT_TRUE(archive == alone);
    }
}

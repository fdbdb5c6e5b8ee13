// What importing a module costs in memory against its source: a module
// default that is a long array constructor of scalars, deferred or of a
// written size, takes a small multiple of its text at its peak. Each import
// runs in a process of its own, which reports the peak of its resident
// memory during the import against what it held before; a module of a few
// elements gives what any import takes.
#include "../RendererTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>
#include "core/Sanitizers.h"

extern char** environ;

namespace {

/// A default of many elements of one literal: the parameter's type is
/// the constructor's, of a written size or deferred.
struct ArrayShape
{
    const char* name;
    const char* elementType;
    bool writtenSize;
    const char* element;
};

const ArrayShape shapes[] = {
    {"DeferredFloats", "float", false, "0"},
    {"WrittenSizeInts", "int", true, "7"},
    {"DeferredStrings", "string", false, "\"\""},
    {"DeferredNegatedDoubles", "double", false, "-1d"},
};

void PrintTo(const ArrayShape& value, std::ostream* out)
{
    *out << value.name;
}

std::string moduleText(const ArrayShape& shape, std::size_t count)
{
    std::string elements;
    elements.reserve(count * (std::strlen(shape.element) + 1));
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            elements += ',';
        elements += shape.element;
    }
    const std::string type =
        std::string(shape.elementType) + (shape.writtenSize ? "[" + std::to_string(count) + "]" : "[]");
    return "mdl 1.7;\nexport float f(" + type + " a = " + type + "(" + elements + ")) = 0.0;\n";
}

/// The environment of a probe: under the address sanitizer freed blocks go
/// back at once, as the allocator of a plain build hands them out again.
std::vector<std::string> probeEnvironment()
{
    std::vector<std::string> variables;
    bool asan = false;
    for (char** variable = environ; *variable; ++variable) {
        std::string text = *variable;
        if (text.rfind("ASAN_OPTIONS=", 0) == 0) {
            text += ":quarantine_size_mb=0:thread_local_quarantine_size_kb=0";
            asan = true;
        }
        variables.push_back(text);
    }
    if (!asan)
        variables.push_back("ASAN_OPTIONS=quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
    return variables;
}

/// What a process importing the module file took beyond what it held
/// before, at its peak, in bytes; -1 when the import failed.
long long growthOfImport(const std::string& file)
{
    const std::string probe = KESTRUNE_IMPORT_PROBE;
    const std::string sdk = RendererTest::sdkDirectory();
    std::vector<char*> arguments{const_cast<char*>(probe.c_str()), const_cast<char*>(sdk.c_str()),
                                 const_cast<char*>(file.c_str()), nullptr};
    std::vector<std::string> variables = probeEnvironment();
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    environment.push_back(nullptr);
    int output[2];
    if (::pipe(output) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_addclose(&actions, output[0]);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, probe.c_str(), &actions, nullptr, arguments.data(), environment.data());
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(output[1]);
    std::string printed;
    char buffer[256];
    for (ssize_t got = 0; spawned == 0 && (got = ::read(output[0], buffer, sizeof buffer)) > 0;)
        printed.append(buffer, static_cast<std::size_t>(got));
    ::close(output[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    unsigned long long before = 0;
    unsigned long long peak = 0;
    if (std::sscanf(printed.c_str(), "%llu %llu", &before, &peak) != 2 || peak < before)
        return -1;
    return static_cast<long long>(peak - before);
}

class ImportMemoryTest : public testing::TestWithParam<ArrayShape>
{
protected:
    /// The module file of the shape and count, and its size.
    std::string write(std::size_t count, std::size_t& size)
    {
        const std::string text = moduleText(GetParam(), count);
        size = text.size();
        // A folder of its own: the probe's search path is the file's folder.
        const QString folder = QDir(m_folder.path()).filePath("n" + QString::number(count));
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath("m.mdl");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(text.data(), static_cast<qint64>(text.size())), static_cast<qint64>(text.size()));
        file.close();
        return path.toStdString();
    }
    QTemporaryDir m_folder;
};

} // namespace

TEST_P(ImportMemoryTest, ALongArrayConstructorCostsASmallMultipleOfItsSource)
{
#ifdef KESTRUNE_THREAD_SANITIZER
    GTEST_SKIP() << "the thread sanitizer keeps shadow memory for every byte the import touches, "
                    "which counts in the peak";
#endif
    ASSERT_TRUE(m_folder.isValid());
    std::size_t smallSize = 0;
    std::size_t largeSize = 0;
    const std::size_t largeCount = (std::size_t(1) << 20) / (std::strlen(GetParam().element) + 1);
    const std::string small = write(1000, smallSize);
    const std::string large = write(largeCount, largeSize);
    const long long smallGrowth = growthOfImport(small);
    const long long largeGrowth = growthOfImport(large);
    ASSERT_GE(smallGrowth, 0);
    ASSERT_GE(largeGrowth, 0);
    const double perSourceByte = double(largeGrowth - smallGrowth) / double(largeSize - smallSize);
    RecordProperty("bytesPerSourceByte", std::to_string(perSourceByte));
    EXPECT_LE(perSourceByte, 16.0) << "growth " << largeGrowth << " bytes for " << largeSize << " bytes of source, "
                                   << smallGrowth << " for " << smallSize;
}

INSTANTIATE_TEST_SUITE_P(Shapes, ImportMemoryTest, testing::ValuesIn(shapes),
                         [](const testing::TestParamInfo<ArrayShape>& info) { return std::string(info.param.name); });

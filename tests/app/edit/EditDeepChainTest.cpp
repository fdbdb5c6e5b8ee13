// `edit` and `instantiate` on chains of graph instances, each graph
// instancing the next: a chain of packages, each depending on the next, and
// one package of many graphs. The program runs with a 256 KB stack, on which
// 625 levels take what 20,000 take on the usual 8 MB: work that nests one
// call per level of the chain runs out of it.
#include "EditTestSupport.h"

using namespace EditTest;

namespace {

constexpr int chainLevels = 625;
constexpr qint64 smallStack = 256 * 1024;

// A graph "g<level>" with the output "out", fed by an instance of the graph
// at the path (none for an empty path).
QString chainGraphXml(int level, const QString& instancedPath)
{
    QString nodes;
    QString link;
    if (!instancedPath.isEmpty()) {
        nodes = QStringLiteral("<compNode><uid v=\"200\"/><compOutputs><compOutput><uid v=\"201\"/></compOutput>"
                               "</compOutputs><compImplementation><compInstance><path v=\"%1\"/><parameters/>"
                               "<outputBridgings><outputBridging><uid v=\"201\"/><identifier v=\"out\"/>"
                               "</outputBridging></outputBridgings></compInstance></compImplementation></compNode>")
                    .arg(instancedPath);
        link = QStringLiteral("<connections><connection><identifier v=\"inputNodeOutput\"/><connRef v=\"200\"/>"
                              "<connRefOutput v=\"201\"/></connection></connections>");
    }
    nodes += QStringLiteral("<compNode><uid v=\"202\"/>%1<compImplementation><compOutputBridge><output v=\"101\"/>"
                            "</compOutputBridge></compImplementation></compNode>")
                 .arg(link);
    return QStringLiteral("<graph><identifier v=\"g%1\"/><uid v=\"100\"/><graphOutputs><graphoutput>"
                          "<identifier v=\"out\"/><uid v=\"101\"/></graphoutput></graphOutputs><compNodes>%2"
                          "</compNodes><baseParameters/><root><rootOutputs><rootOutput><output v=\"101\"/>"
                          "<format v=\"0\"/><usertag v=\"\"/></rootOutput></rootOutputs></root></graph>")
        .arg(level)
        .arg(nodes);
}

QString chainDependencyXml(const QString& filename, unsigned uid)
{
    return QStringLiteral("<dependency><filename v=\"%1\"/><uid v=\"%2\"/><type v=\"package\"/><fileUID v=\"0\"/>"
                          "<versionUID v=\"0\"/></dependency>")
        .arg(filename)
        .arg(uid);
}

// Packages p0.mvx ... each depending on the next, whose graph instances the
// next one's; the first is the input.
QString writePackageChain(const EditFolder& folder)
{
    for (int level = 0; level < chainLevels; ++level) {
        const bool last = level + 1 == chainLevels;
        const QString dependencies = last ? QString() : chainDependencyXml(QStringLiteral("p%1.mvx").arg(level + 1), 7);
        const QString path = last ? QString() : QStringLiteral("pkg:///g%1?dependency=7").arg(level + 1);
        EXPECT_TRUE(folder.write(QStringLiteral("p%1.mvx").arg(level),
                                 packageXml(QStringLiteral("p%1").arg(level), chainGraphXml(level, path), dependencies)));
    }
    return QStringLiteral("p0.mvx");
}

// One package whose graphs g0 ... each instance the next.
QString writeGraphChain(const EditFolder& folder)
{
    QString graphs;
    for (int level = 0; level < chainLevels; ++level) {
        const bool last = level + 1 == chainLevels;
        graphs += chainGraphXml(level, last ? QString() : QStringLiteral("pkg:///g%1?dependency=5").arg(level + 1));
    }
    EXPECT_TRUE(folder.write(QStringLiteral("many.mvx"), packageXml(QStringLiteral("many"), graphs,
                                                                    chainDependencyXml(QStringLiteral("?himself"), 5))));
    return QStringLiteral("many.mvx");
}

struct DeepChainCase
{
    const char* name;
    QString (*write)(const EditFolder&);
    const char* command;
};

class EditDeepChain : public testing::TestWithParam<DeepChainCase>
{
};

} // namespace

// The first graph of the input, edited or instantiated, is saved with the
// instance that heads the chain below it.
TEST_P(EditDeepChain, RunsOnASmallStack)
{
    const DeepChainCase test = GetParam();
    EditFolder folder;
    const QString input = test.write(folder);
    const AppTest::ProgramRun run = AppTest::runKestruneWithStackLimit(
        {QString::fromLatin1(test.command), input}, folder.path(QString()), smallStack);
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    const QString output = QFileInfo(input).completeBaseName() + QStringLiteral("_edited.mvx");
    const QDomDocument document = readDocument(folder.path(output));
    const QDomElement graph = graphElement(document, QStringLiteral("g0"));
    ASSERT_FALSE(graph.isNull()) << output.toStdString();
    const QList<QDomElement> instances = nodesOfKind(graph, QStringLiteral("compInstance"));
    ASSERT_EQ(instances.size(), 1);
    // Edited, g0 still instances g1; instantiated, the new g0 instances the
    // input's g0.
    const QString instanced = QLatin1String(test.command) == QLatin1String("edit") ? QStringLiteral("pkg:///g1")
                                                                                    : QStringLiteral("pkg:///g0");
    EXPECT_EQ(valueAt(instances.front(), QStringLiteral("compImplementation/compInstance/path"))
                  .section(QLatin1Char('?'), 0, 0),
              instanced);
}

INSTANTIATE_TEST_SUITE_P(Shapes, EditDeepChain,
                         testing::Values(DeepChainCase{"EditPackageChain", writePackageChain, "edit"},
                                         DeepChainCase{"InstantiatePackageChain", writePackageChain, "instantiate"},
                                         DeepChainCase{"EditGraphChain", writeGraphChain, "edit"},
                                         DeepChainCase{"InstantiateGraphChain", writeGraphChain, "instantiate"}),
                         [](const testing::TestParamInfo<DeepChainCase>& info) { return std::string(info.param.name); });

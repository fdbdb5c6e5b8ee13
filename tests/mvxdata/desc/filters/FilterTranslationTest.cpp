// Only the component and state captions ("label0" to "label3") are
// translated when the builders run; everything else is stored as written
// and translated where it is shown.
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTranslator>

#include <gtest/gtest.h>

#include "FilterCases.h"
#include "FilterDump.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "support/TestSupport.h"

using namespace Ptv::MVXData::Desc;

namespace {

/// Translates every text of every context to "T(<context>:<source>)" and
/// records what it was asked.
class TranslateEverything : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char* = nullptr,
                      int = -1) const override
    {
        requests.push_back({context ? context : "", sourceText ? sourceText : ""});
        return QStringLiteral("T(%1:%2)").arg(QString::fromUtf8(context),
                                             QString::fromUtf8(sourceText));
    }
    bool isEmpty() const override { return false; }

    mutable std::vector<std::pair<std::string, std::string>> requests;
};

/// Installs a translator for the life of the guard.
struct InstalledTranslator
{
    explicit InstalledTranslator(QTranslator& translator)
        : translator(translator)
    {
        QCoreApplication::installTranslator(&translator);
    }
    ~InstalledTranslator() { QCoreApplication::removeTranslator(&translator); }
    QTranslator& translator;
};

QString translationGoldenPath(const char* identifier)
{
    return TestSupport::corpusDir() + QStringLiteral("/../mvxdata/desc/filters/golden/")
        + QString::fromLatin1(identifier) + QStringLiteral(".txt");
}

TEST(FilterTranslation, OnlyCaptionsAreTranslatedWhenBuilt)
{
    for (const FilterCases::Case& c : FilterCases::all()) {
        SCOPED_TRACE(c.identifier);
        TranslateEverything translator;
        std::shared_ptr<Filter> filter;
        {
            InstalledTranslator installed(translator);
            filter = c.build();
        }
        // The captions keep the translation of the moment they were built.
        const std::string golden = TestSupport::readFile(translationGoldenPath(c.identifier)).toStdString();
        ASSERT_FALSE(golden.empty());
        static const std::regex caption(R"re((attr "label[0-3]" = ")([^"]*)("))re");
        const std::string expected = std::regex_replace(golden, caption, "$1T(QObject:$2)$3");
        EXPECT_EQ(FilterDump::dumpFilter(*filter), expected);

        // Every request came through QObject::tr; the common set asks for
        // "Width" and "Height", the rest are the filter's own captions (a
        // map shared by several parameters is translated once).
        std::set<std::string> asked;
        for (const auto& [context, source] : translator.requests) {
            EXPECT_EQ(context, "QObject") << source;
            asked.insert(source);
        }
        std::set<std::string> captions = {"Width", "Height"};
        for (const auto& set : filter->parametersSets) {
            if (set->kind == 0)
                continue;
            for (const Parameter* parameter : set->parameters) {
                for (const auto& [key, value] : parameter->properties) {
                    if (key.size() == 6 && key.compare(0, 5, "label") == 0) {
                        std::string text = value.toStdString();
                        captions.insert(text.substr(10, text.size() - 11)); // "T(QObject:" ... ")"
                    }
                }
            }
        }
        EXPECT_EQ(asked, captions);
    }
}

TEST(FilterTranslation, CommonSetCaptionsAreTranslatedToo)
{
    TranslateEverything translator;
    std::shared_ptr<Filter> filter;
    {
        InstalledTranslator installed(translator);
        filter = Filters::makeUniform();
    }
    const Parameter* pixelSize = filter->parametersSets[0]->getParameter("pixelsize");
    ASSERT_TRUE(pixelSize);
    EXPECT_EQ(pixelSize->properties.at("label0"), QStringLiteral("T(QObject:Width)"));
    EXPECT_EQ(pixelSize->label, "Pixel Size");
}

} // namespace

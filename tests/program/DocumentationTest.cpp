/*
 * Checks the two documentation outputs of the program, an HTML page and a JSON description. The
 * fixture holds one program object: a test adds commands, runs it with arguments, and compares the
 * captured standard output as whole text or parses it as JSON. Escaping and the JSON objects of
 * single options and categories are also tested directly, without a program. The two outputs
 * differ in order: the page sorts commands and options by name, while the JSON keeps the global
 * options in a fixed order of their own.
 */
#include "OutputCapture.h"
#include "TestCommand.h"

#include "program/ClassicProgramOptions.h"
#include "program/HTMLDocOptionHandler.h"
#include "program/IndentedOutput.h"
#include "program/JSonOptDescrOptionHandler.h"
#include "program/JsonOptionDescription.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

using namespace Ptv::Program;

namespace {

// A command with the given description and one category of two options.
class DocCommand : public ProgramCommand
{
public:
    // build-archive is added before archive-name, yet the expected page lists archive-name first,
    // which shows that the page sorts by first name.
    DocCommand(const QString& name, const QString& description)
        : ProgramCommand(name, description)
    {
        OptionCategory specific("Specific options");
        specific.addOption(TypedCommandLineOption(QStringLiteral("build-archive"), "Build a 7z archive."));
        TypedCommandLineOption archiveName(QStringList{"archive-name", "n"}, QMetaType::QString, "Archive name.");
        archiveName.setDefaultValue("pack");
        specific.addOption(archiveName);
        // addCategory stores a copy, so both options must be in the category before this call; an
        // option added to it later would not show up in the documentation.
        commandDescription().addCategory(specific);
    }
    // Prints nothing, so the captured text in these tests comes from the documentation handlers
    // alone.
    int execute(const ParsedOptions&) override { return 0; }
};

// The global part shared by both page tests, sorted by first name from doc-html to version. A name
// of one letter gets one dash, a longer one two. A description with a line break, as for help,
// becomes two indented lines inside the same dd element.
const QString globalOptionsHtml = "<h3>\n"
                                  "  Global options\n"
                                  "</h3>\n"
                                  "<dl>\n"
                                  "  <dt>\n"
                                  "    <strong>--doc-html, --doc</strong>\n"
                                  "  </dt>\n"
                                  "  <dd>\n"
                                  "    Generate basic documentation html from the option's help.\n"
                                  "  </dd>\n"
                                  "</dl>\n"
                                  "<dl>\n"
                                  "  <dt>\n"
                                  "    <strong>--help, -h, -?</strong>\n"
                                  "  </dt>\n"
                                  "  <dd>\n"
                                  "    Display help about given subcommand.\n"
                                  "    If no subcommand is provided, this help about global options is printed.\n"
                                  "  </dd>\n"
                                  "</dl>\n"
                                  "<dl>\n"
                                  "  <dt>\n"
                                  "    <strong>--opt-descr</strong>\n"
                                  "  </dt>\n"
                                  "  <dd>\n"
                                  "    Create json description of all available options\n"
                                  "  </dd>\n"
                                  "</dl>\n"
                                  "<dl>\n"
                                  "  <dt>\n"
                                  "    <strong>--quiet, -q</strong>\n"
                                  "  </dt>\n"
                                  "  <dd>\n"
                                  "    Disable warning messages.\n"
                                  "  </dd>\n"
                                  "</dl>\n"
                                  "<dl>\n"
                                  "  <dt>\n"
                                  "    <strong>--verbose, -v</strong>\n"
                                  "  </dt>\n"
                                  "  <dd>\n"
                                  "    Enable info and debug messages.\n"
                                  "  </dd>\n"
                                  "</dl>\n"
                                  "<dl>\n"
                                  "  <dt>\n"
                                  "    <strong>--version, -V</strong>\n"
                                  "  </dt>\n"
                                  "  <dd>\n"
                                  "    Display version of the program.\n"
                                  "  </dd>\n"
                                  "</dl>\n";

// The members are built in the order of declaration and destroyed in reverse, so standard error is
// captured before the program object exists and until after it is gone. Keep err in front of
// options.
class DocumentationTest : public ::testing::Test
{
protected:
    void add(const QSharedPointer<ProgramCommand>& command) { options->addCommand(command); }

    // Puts the program name in front, where argv[0] would stand, and captures standard output for
    // this one call, so that several runs in a test do not mix their texts. A wrong exit code is
    // recorded as a failure, but the text is still returned.
    QString run(const QStringList& arguments, int expectedCode = 0)
    {
        OutputCapture out(std::cout);
        EXPECT_EQ(options->run(QStringList{"kestrune"} + arguments), expectedCode);
        return out.text();
    }

    // A parse error fails the test with the parser's message and still returns a document, a null
    // one. That is neither array nor object, so the callers that go through its entries assert the
    // kind first.
    QJsonDocument json(const QStringList& arguments)
    {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(run(arguments).toUtf8(), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        return document;
    }

    OutputCapture err{std::cerr};
    std::unique_ptr<ClassicProgramOptions> options =
        std::make_unique<ClassicProgramOptions>("kestrune", 15, 0, 3, 2112, "ce35c36e");
};

// Keeps the order of the array, so callers can compare order as well as content. An entry without
// a name gives an empty string and is not skipped, which makes the comparison fail.
QStringList namesOf(const QJsonArray& options)
{
    QStringList names;
    for (const QJsonValue& option : options)
        names << option.toObject().value("name").toString();
    return names;
}

} // namespace

TEST(HtmlEscaped, ReplacesFiveCharacters)
{
    // The slash, the ampersand, both angle brackets and the double quote are replaced; the single
    // quote and the accented letter pass unchanged.
    EXPECT_EQ(htmlEscaped("a/b & <c> \"d\" 'e' \u00e9"),
              QStringLiteral("a&frasl;b &amp; &lt;c&gt; &quot;d&quot; 'e' \u00e9"));
    // Entities already in the text are not recognised: the ampersand of "&amp;" is escaped again.
    // Text must therefore be escaped exactly once on its way to the page.
    EXPECT_EQ(htmlEscaped("&amp;"), QStringLiteral("&amp;amp;"));
}

TEST_F(DocumentationTest, HtmlPageWithSeveralCommands)
{
    // Added in the order instantiate, export, but the page lists export first, both in the usage
    // list and in the sections.
    add(QSharedPointer<DocCommand>::create("instantiate", "Alias to edit."));
    // The slash and the ampersand in this description appear on the page as &frasl; and &amp;.
    add(QSharedPointer<DocCommand>::create("export", "Copies packages with their dependencies/resources & more."));

    // The page consists of the title, a usage list with a link for each command, the global
    // options, and one section per command. The link target "#export" and the anchor name "export"
    // have to agree, or the link leads nowhere. Square brackets in the usage are left as they are,
    // while the angle brackets around option names are escaped.
    const QString expected = "<h1>\n"
                             "  kestrune\n"
                             "</h1>\n"
                             "<h2>\n"
                             "  Usage\n"
                             "</h2>\n"
                             "<ul>\n"
                             "  <li>\n"
                             "    <a href=\"#export\">\n"
                             "      kestrune [&lt;global_options&gt;...] export [&lt;options&gt;...]\n"
                             "    </a>\n"
                             "  </li>\n"
                             "  <li>\n"
                             "    <a href=\"#instantiate\">\n"
                             "      kestrune [&lt;global_options&gt;...] instantiate [&lt;options&gt;...]\n"
                             "    </a>\n"
                             "  </li>\n"
                             "</ul>\n"
                           + globalOptionsHtml
                           + "<h2>\n"
                             "  <a name=\"export\">Subcommand export</a>\n"
                             "</h2>\n"
                             "<h3>\n"
                             "  Description\n"
                             "</h3>\n"
                             "<p>\n"
                             "  Copies packages with their dependencies&frasl;resources &amp; more.\n"
                             "</p>\n"
                             "<h3>\n"
                             "  Specific options\n"
                             "</h3>\n"
                             "<dl>\n"
                             "  <dt>\n"
                             "    <strong>--archive-name, -n</strong>\n"
                             "    <em>&lt;string&gt;</em>\n"
                             "    [default: &quot;pack&quot;]\n"
                             "  </dt>\n"
                             "  <dd>\n"
                             "    Archive name.\n"
                             "  </dd>\n"
                             "</dl>\n"
                             "<dl>\n"
                             "  <dt>\n"
                             "    <strong>--build-archive</strong>\n"
                             "  </dt>\n"
                             "  <dd>\n"
                             "    Build a 7z archive.\n"
                             "  </dd>\n"
                             "</dl>\n"
                             "<h2>\n"
                             "  <a name=\"instantiate\">Subcommand instantiate</a>\n"
                             "</h2>\n"
                             "<h3>\n"
                             "  Description\n"
                             "</h3>\n"
                             "<p>\n"
                             "  Alias to edit.\n"
                             "</p>\n";
    EXPECT_EQ(run({"--doc-html"}), expected);
    // The alias --doc does the same as --doc-html, and a subcommand in front does not narrow the
    // page. This differs from --opt-descr, which then describes just that command.
    EXPECT_EQ(run({"export", "--doc"}), expected);
}

TEST_F(DocumentationTest, HtmlPageWithoutCommands)
{
    // Without commands the usage item has no link and stands on a single line, it speaks of
    // options instead of global_options, and the page ends after the global part.
    const QString expected = "<h1>\n  kestrune\n</h1>\n<h2>\n  Usage\n</h2>\n<ul>\n"
                             "  <li>kestrune [&lt;options&gt;...]</li>\n</ul>\n"
                           + globalOptionsHtml;
    EXPECT_EQ(run({"--doc-html"}), expected);
}

TEST_F(DocumentationTest, JsonOfAllCommands)
{
    add(QSharedPointer<TestCommand>::create("edit", "Edits graphs."));
    add(QSharedPointer<DocCommand>::create("export", ""));

    const QJsonDocument document = json({"--opt-descr"});
    ASSERT_TRUE(document.isArray());
    const QJsonArray all = document.array();
    // Entry 0 holds the global options under an empty name, followed by one entry for each of the
    // two commands.
    ASSERT_EQ(all.size(), 3);

    // This order is not sorted, unlike the one on the HTML page, and it is the same in every entry
    // checked below.
    const QStringList globalNames{"help", "doc-html", "opt-descr", "version", "quiet", "verbose"};
    const QJsonObject global = all[0].toObject();
    // QJsonObject returns its keys sorted, so the check does not depend on the order of writing.
    // It also shows that the global entry has neither a description nor categories.
    EXPECT_EQ(global.keys(), (QStringList{"name", "options"}));
    EXPECT_EQ(global.value("name").toString(), QString());
    EXPECT_EQ(namesOf(global.value("options").toArray()), globalNames);
    for (const QJsonValue& option : global.value("options").toArray()) {
        // A global option belongs to no category, and the missing key is what tells it from a
        // command's own options.
        EXPECT_FALSE(option.toObject().contains("category"));
        EXPECT_EQ(option.toObject().value("type").toString(), QStringLiteral("flag"));
        EXPECT_FALSE(option.toObject().contains("default"));
    }

    QStringList commandNames;
    for (int i = 1; i < all.size(); ++i) {
        const QJsonObject command = all[i].toObject();
        commandNames << command.value("name").toString();
        const QJsonArray options = command.value("options").toArray();
        const QStringList names = namesOf(options);
        // The six global options close the list of each command. With the ten options of edit,
        // mid(4) returns the last six, and the loop below visits the first four, which are the
        // command's own.
        EXPECT_EQ(names.mid(names.size() - 6), globalNames);
        for (int j = 0; j < options.size() - 6; ++j)
            EXPECT_TRUE(options[j].toObject().contains("category"));
    }
    // Sorting first leaves the order of the command entries open; the test fixes just which
    // commands appear.
    commandNames.sort();
    EXPECT_EQ(commandNames, (QStringList{"edit", "export"}));
}

TEST_F(DocumentationTest, JsonOfOneCommand)
{
    add(QSharedPointer<TestCommand>::create("edit", "Edits graphs."));
    add(QSharedPointer<DocCommand>::create("export", ""));

    // With a subcommand in front the output is one object, not an array with one entry.
    const QJsonDocument document = json({"edit", "--opt-descr"});
    ASSERT_TRUE(document.isObject());
    const QJsonObject edit = document.object();
    EXPECT_EQ(edit.value("name").toString(), QStringLiteral("edit"));
    EXPECT_EQ(edit.value("description").toString(), QStringLiteral("Edits graphs."));

    const QJsonArray options = edit.value("options").toArray();
    // The command's own options come first, followed by the global ones in the same order as
    // above.
    EXPECT_EQ(namesOf(options),
              (QStringList{"inputs", "recursive", "count", "i", "help", "doc-html", "opt-descr", "version", "quiet",
                           "verbose"}));
    const QJsonObject inputs = options[0].toObject();
    // The first name is stored under "name" and the remaining ones here, so "inputs" is not
    // repeated in this array.
    EXPECT_EQ(inputs.value("alternate names").toArray(), QJsonArray{"input"});
    EXPECT_EQ(inputs.value("type").toString(), QStringLiteral("string list"));
    EXPECT_EQ(inputs.value("category").toString(), QStringLiteral("Input file options"));
    EXPECT_EQ(inputs.value("description").toString(), QStringLiteral("Input package files or folders."));

    const QJsonArray categories = edit.value("categories").toArray();
    ASSERT_EQ(categories.size(), 2);
    EXPECT_EQ(categories[0].toObject().value("name").toString(), QStringLiteral("Input file options"));
    // A category refers to its options by first name; their types and descriptions are found in
    // the "options" array of the command.
    EXPECT_EQ(categories[0].toObject().value("options").toArray(), (QJsonArray{"inputs", "recursive"}));
    EXPECT_EQ(categories[1].toObject().value("options").toArray(), (QJsonArray{"count", "i"}));

    // The export command has no description key.
    const QJsonObject exportObject = json({"export", "--opt-descr"}).object();
    // The description of export is an empty string, for which the key is left out instead of being
    // written with an empty value.
    EXPECT_FALSE(exportObject.contains("description"));
}

TEST(JsonOptionDescription, DefaultsAndTypes)
{
    TypedCommandLineOption number(QStringLiteral("size"), QMetaType::Int);
    number.setDefaultValue("10");
    // The default stays the string "10" although the type is "integer": defaults are passed on as
    // given, without conversion to a JSON number.
    EXPECT_EQ(jsonOptionObject(number).value("default"), QJsonValue("10"));
    EXPECT_EQ(jsonOptionObject(number).value("type"), QJsonValue("integer"));
    // Parts that are not set leave no key behind, so a reader of the JSON has to test for the key
    // and cannot expect an empty value.
    EXPECT_FALSE(jsonOptionObject(number).contains("alternate names"));
    EXPECT_FALSE(jsonOptionObject(number).contains("description"));

    TypedCommandLineOption list(QStringLiteral("tags"), QMetaType::QStringList);
    list.setDefaultValue("one");
    // For a list type even a single default becomes an array, whereas the Int option above gives a
    // plain string.
    EXPECT_EQ(jsonOptionObject(list).value("default"), QJsonValue(QJsonArray{"one"}));

    TypedCommandLineOption pair(QStringLiteral("at"), QMetaType::QPointF);
    pair.setDefaultValues(QStringList{"1,2", "3,4"});
    // Several defaults make an array for a type that is no list, too. "1,2" is one point, so the
    // comma inside it does not split the value.
    EXPECT_EQ(jsonOptionObject(pair).value("default"), QJsonValue(QJsonArray{"1,2", "3,4"}));
    EXPECT_EQ(jsonOptionObject(pair).value("type"), QJsonValue("real,real"));

    OptionCategory category("Cat");
    category.setDescription("About.");
    category.addOption(number);
    category.addOption(pair);
    const QJsonObject object = jsonCategoryObject(category);
    EXPECT_EQ(object.value("description"), QJsonValue("About."));
    // size was added before at, yet at comes first: the names of a category are sorted here.
    EXPECT_EQ(object.value("options").toArray(), (QJsonArray{"at", "size"}));
}

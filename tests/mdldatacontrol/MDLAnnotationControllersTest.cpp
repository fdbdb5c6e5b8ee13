// Annotation controllers and annotation lists: lookup by key, creation and
// removal as undo steps, the typed readers and writers.
#include "MDLGraphFixture.h"

#include <functional>

#include "core/CommandGroups.h"
#include "data/ModificationContext.h"
#include "mdldata/content/MDLOperandArray.h"
#include "mdldatacontrol/MDLAnnotationController.h"
#include "mdldatacontrol/MDLAnnotationListController.h"
#include "mdldatacontrol/MDLAnnotationParamController.h"
#include "iray/types/MDLString.h"
#include "mvxdatacontrol/graph/GraphEdits.h"

using namespace MDLGraphTesting;
using Zel::MDLDataControl::MDLAnnotationController;
using Zel::MDLDataControl::MDLAnnotationListController;

namespace {

// Reads the paths straight from the data, in list order, so a test sees what is stored and not the
// name a controller would report for it.
std::vector<std::string> storedPaths(const MDLAnnotationList& list)
{
    std::vector<std::string> paths;
    for (const MDLAnnotation* annotation : list.items())
        paths.push_back(annotation->mdlPath.value());
    return paths;
}

// Keeps the arguments in stored order. A test that compares the result therefore checks the
// parameter order of the created overload as well as the names.
std::vector<std::string> argumentNames(const MDLAnnotation& annotation)
{
    std::vector<std::string> names;
    for (const MDLOperandBase* operand : annotation.arguments.items())
        names.push_back(operand->name.value());
    return names;
}

// Copies the list so that it can be compared with a braced std::vector in EXPECT_EQ. Order and
// empty entries are kept.
std::vector<std::string> toVector(const QList<std::string>& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

/// A string argument as the controllers store it.
StoredArgument text(const std::string& name, const std::string& value)
{
    return {name, "mdl::string", value};
}

// Fixture on the base without a renderer: annotations can be looked up, made and removed here, but
// argument values cannot be written. AnnotationValues below is its counterpart for tests that need
// values.
class AnnotationList : public MDLGraphTest
{
protected:
    MDLAnnotationList& list() { return world.graph->annotations; }
    MDLAnnotationListController& controller()
    {
        // The controller is made at the first call, not in the constructor, so a test can fill the
        // list first and have the controller start from those entries. Later calls return the same
        // object.
        if (!m_controller)
            m_controller = MDLAnnotationListController::create(MDLAnnotationListController::ListBox(&list()));
        return *m_controller;
    }
    // As a member of the derived fixture it is destroyed before the members of the base class, so
    // it goes before the world whose list it was built on.
    MDLAnnotationListController::SPtr m_controller;
};

// Same helpers as AnnotationList, but on the renderer fixture, where world is reached through a
// pointer. Tests that read back written values belong here.
class AnnotationValues : public MDLRendererTest
{
protected:
    MDLAnnotationList& list() { return world->graph->annotations; }
    MDLAnnotationListController& controller()
    {
        if (!m_controller)
            m_controller = MDLAnnotationListController::create(MDLAnnotationListController::ListBox(&list()));
        return *m_controller;
    }
    MDLAnnotationListController::SPtr m_controller;
};

} // namespace

TEST_F(AnnotationList, AnnotationsAreFoundByKeyWhateverTheirOverload)
{
    // Four entries in three spellings of the module prefix: "::anno", "mdl::anno" and "anno". The
    // two authors differ in their prefix, so finding both shows that the lookup does not compare
    // the stored text as it is.
    list().pushBackNoHistory(newAnnotation("::anno::author(string)", {text("name", "a")}));
    list().pushBackNoHistory(newAnnotation("::anno::hidden()"));
    list().pushBackNoHistory(newAnnotation("mdl::anno::author(string)", {text("name", "b")}));
    list().pushBackNoHistory(newAnnotation("anno::description(string,int)", {text("description", "d")}));
    // The key drops the parameter list and puts "mdl" in front, so every overload of an annotation
    // shares one key.
    EXPECT_EQ(MDLAnnotationListController::annotationKey("::anno::author(string)"), "mdl::anno::author");

    const auto authors = controller().getAuthorAnnotations();
    ASSERT_EQ(authors.size(), 2u);
    // With two authors in the list, a lookup by full name and one by bare key both give the first
    // in list order.
    EXPECT_EQ(controller().getAnnotation("mdl::anno::author(string)"), authors[0]);
    EXPECT_EQ(controller().getAnnotation("mdl::anno::author"), authors[0]);
    // The second author is list item 2, because the hidden annotation at index 1 is passed over.
    // Indexes among the authors are not list indexes.
    EXPECT_EQ(authors[1]->getAnnotation().get(), list().itemAt(2));
    ASSERT_TRUE(controller().getHiddenAnnotation());
    EXPECT_EQ(controller().getHiddenAnnotation()->getName(), "mdl::anno::hidden()");
    EXPECT_TRUE(controller().isHidden());
    // Any overload and module prefix is found.
    const auto description = controller().getDescriptionAnnotation();
    ASSERT_TRUE(description);
    // The mark is taken after the lookups, so the empty command list below speaks for the
    // getOrCreate call alone: an annotation that exists is returned without an undo step.
    const qsizetype mark = world.mark();
    EXPECT_EQ(controller().getOrCreateDescriptionAnnotation(), description);
    EXPECT_EQ(world.commandsSince(mark), QStringList());
    EXPECT_FALSE(controller().getDisplayNameAnnotation());

    // Names compare exactly, case included.
    const auto range = MDLAnnotationController::create(MDLAnnotationController::AnnotationBox(
        newAnnotation("mdl::anno::soft_range(float,float)", {{"min", "float", "0"}, {"max", "float", "1"}})));
    EXPECT_TRUE(range->getParameter("min"));
    EXPECT_FALSE(range->getParameter("Min"));
    // This annotation was never put in a list, so no list frees it and the test has to.
    delete range->getAnnotation().get();
}

TEST_F(AnnotationList, WithoutRendererAnnotationsAreMadeButNoValueIsWritten)
{
    // Readers on an empty list give neutral results, such as an empty text, 0 or false, and need
    // no annotation to be there.
    EXPECT_TRUE(controller().getAnnotations("mdl::anno::author").empty());
    EXPECT_EQ(controller().getDisplayName(), QString());
    EXPECT_TRUE(controller().getInGroup().isEmpty());
    EXPECT_EQ(controller().getGammaType(), 0);
    EXPECT_FALSE(controller().isVisibleByDefault());

    qsizetype mark = world.mark();
    const auto description = controller().getOrCreateDescriptionAnnotation();
    ASSERT_TRUE(description);
    EXPECT_EQ(world.commandsSince(mark), QStringList{"Add new MDL annotation"});
    ASSERT_EQ(list().size(), 1u);
    // A created annotation gets the full path with the "mdl" prefix and its parameter list,
    // whatever shorter spellings the lookup would accept.
    EXPECT_EQ(list().itemAt(0)->mdlPath.value(), "mdl::anno::description(string)");
    EXPECT_EQ(argumentNames(*list().itemAt(0)), std::vector<std::string>{"description"});
    // The argument exists by name, as the line above shows, but has no value without a renderer.
    // Callers must be ready for an empty result from getValue.
    EXPECT_FALSE(description->getValue());

    // Writers open their group and create, but write nothing.
    mark = world.mark();
    // One group is given, yet the annotation is made with all three levels as arguments. The
    // missing renderer stops the values and not the creation, so reading the groups back still
    // gives an empty list.
    controller().setInGroup({"Materials"});
    EXPECT_EQ(storedPaths(list()),
              (std::vector<std::string>{"mdl::anno::description(string)", "mdl::anno::in_group(string,string,string)"}));
    EXPECT_EQ(argumentNames(*list().itemAt(1)), (std::vector<std::string>{"group", "subgroup", "subsubgroup"}));
    EXPECT_TRUE(controller().getInGroup().isEmpty());

    // The gamma mode comes from the renderer: nothing is made or written.
    mark = world.mark();
    // Gamma differs from the description above: without a renderer the annotation itself is not
    // made, and the setter reports this with false.
    EXPECT_FALSE(controller().getOrCreateGammaTypeAnnotation());
    EXPECT_FALSE(controller().setGammaType(1));
    controller().setKeyWords({"wood"});
    // The mark was set before the gamma calls, so these two entries also show that setGammaType
    // opened no group. The key words leave an empty group behind: it is opened and closed with
    // nothing in between.
    EXPECT_EQ(world.commandsSince(mark), (QStringList{"BeginGroupCommand (Set Keywords)", "EndGroupCommand"}));
}

TEST_F(AnnotationList, HiddenIsMadeOnceAndRemoved)
{
    // The second call must find the annotation of the first one. Otherwise the list would hold two
    // entries, and the check below expects one.
    controller().setHidden(true);
    controller().setHidden(true);
    EXPECT_EQ(storedPaths(list()), std::vector<std::string>{"mdl::anno::hidden()"});
    EXPECT_TRUE(controller().isHidden());
    const auto hidden = controller().getHiddenAnnotation();
    // hidden() takes no parameters, so there is no argument to read from or write to: getValue is
    // empty and setValue returns false.
    EXPECT_FALSE(hidden->getValue());
    EXPECT_FALSE(hidden->setValue(Ptv::IRay::MDLString::create("x")));
    controller().setHidden(false);
    EXPECT_TRUE(list().empty());
    EXPECT_FALSE(controller().isHidden());
    // Removing the annotation has to remove its controller too, or the controller list would keep
    // an entry for data that has left the list.
    EXPECT_TRUE(controller().getAnnotationControllers().empty());

    // The controller of another list removes nothing.
    auto* other = new MDLAnnotationList();
    other->pushBackNoHistory(newAnnotation("mdl::anno::hidden()"));
    auto otherController = MDLAnnotationListController::create(MDLAnnotationListController::ListBox(other));
    // Gives this list a hidden annotation of its own with the same path as the one in the other
    // list. If removal went by path instead of by the annotation itself, this one would be lost.
    controller().setHidden(true);
    const qsizetype mark = world.mark();
    controller().removeAnnotation(otherController->getHiddenAnnotation());
    EXPECT_EQ(world.commandsSince(mark), QStringList());
    EXPECT_EQ(list().size(), 1u);
    // The controller was built on the other list, so it is released before that list is deleted.
    otherController.reset();
    delete other;
}

TEST_F(AnnotationList, AnnotationsPutInDirectlyGetControllersOnce)
{
    list().pushBackNoHistory(newAnnotation("mdl::anno::author(string)", {text("name", "a")}));
    // This first call creates the list controller and, with it, the controller of the author. The
    // pointer is kept to check later that the same object is still in use.
    const auto kept = controller().getAnnotationControllers().front();
    int listSignals = 0;
    QObject::connect(&controller(), &MDLAnnotationListController::signalListChanged, [&listSignals] { ++listSignals; });
    int parameterSignals = 0;
    QObject::connect(kept.get(), &MDLAnnotationController::parametersModified, [&parameterSignals] { ++parameterSignals; });

    world.services.modifier->executeModification(
        [this](Ptv::Data::ModificationContext& context) {
            // Inserted at the front and through a modification context, unlike the pushes without
            // history elsewhere. The author moves from index 0 to 1, which tests that controllers
            // follow their annotation and not their position.
            list().insert(context, 0, newAnnotation("mdl::anno::hidden()"));
            return true;
        },
        QStringLiteral("insert"));
    EXPECT_EQ(listSignals, 1);
    ASSERT_EQ(controller().getAnnotationControllers().size(), 2u);
    // The author's controller is the same object as before the insertion, now at index 1.
    // Connections made to it, such as the parametersModified one above, therefore still hold.
    EXPECT_EQ(controller().getAnnotationControllers()[1], kept);
    EXPECT_EQ(controller().getAnnotationControllers()[0]->getAnnotation().get(), list().itemAt(0));

    // One modification changing two things below an annotation: one signal.
    MDLAnnotation* author = list().itemAt(1);
    // Added without history after the author's controller was made. The annotation now has two
    // arguments while the controller still knows one.
    author->arguments.pushBackNoHistory(valueOperand("extra", "mdl::string", "x").release());
    world.services.modifier->executeModification(
        [author](Ptv::Data::ModificationContext& context) {
            // Both values change inside one modification, the second in an argument without a
            // controller. The signal is counted per modification and not per changed value, so the
            // count ends at 1.
            static_cast<Zel::MDLData::Content::MDLOperandValue*>(author->arguments.itemAt(0))->value.setValue(context, "b");
            static_cast<Zel::MDLData::Content::MDLOperandValue*>(author->arguments.itemAt(1))->value.setValue(context, "c");
            return true;
        },
        QStringLiteral("two"));
    EXPECT_EQ(parameterSignals, 1);
    // The argument added afterwards has no controller.
    EXPECT_EQ(kept->getParameters().size(), 1u);
}

TEST_F(AnnotationValues, AuthorsAreReadInOrderAndSetInOneStep)
{
    list().pushBackNoHistory(newAnnotation("::anno::author(string)", {text("name", "first")}));
    list().pushBackNoHistory(newAnnotation("::anno::description(string)", {text("description", "d")}));
    EXPECT_EQ(toVector(controller().getAuthors()), std::vector<std::string>{"first"});
    list().pushBackNoHistory(newAnnotation("::anno::author(string)", {text("name", "second")}));
    // Drops the controller, so the next call builds a new one from the three entries now in the
    // list, including the author just pushed without history.
    m_controller.reset();
    EXPECT_EQ(toVector(controller().getAuthors()), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(controller().getDescription(), QStringLiteral("d"));

    const qsizetype mark = world->mark();
    const QString before = world->graphXml();
    // Three texts meet two author annotations: the two are reused and one is added at the end of
    // the list. That is why "Add new MDL annotation" is counted once below and the last stored
    // path has the "mdl" prefix.
    controller().setAuthors({"a", "b", "c"});
    EXPECT_EQ(toVector(controller().getAuthors()), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(storedPaths(list()).back(), "mdl::anno::author(string)");
    const QStringList commands = world->commandsSince(mark);
    EXPECT_EQ(commands.front(), "BeginGroupCommand (Set Author)");
    EXPECT_EQ(commands.back(), "EndGroupCommand");
    EXPECT_EQ(commands.count("Add new MDL annotation"), 1);
    // Undoing takes back the added annotation and both changed texts. The XML comparison covers
    // the whole graph, and the authors read afterwards show that the controllers followed the
    // undo.
    world->undoSince(mark);
    EXPECT_EQ(world->graphXml(), before);
    EXPECT_EQ(toVector(controller().getAuthors()), (std::vector<std::string>{"first", "second"}));

    // Fewer texts than annotations: the last ones go.
    controller().setAuthors({"only"});
    EXPECT_EQ(toVector(controller().getAuthors()), std::vector<std::string>{"only"});
    // The author that stays is the annotation at list index 0, with its text replaced. It is not
    // removed and made anew.
    EXPECT_EQ(controller().getAuthorAnnotations().front()->getAnnotation().get(), list().itemAt(0));
}

TEST_F(AnnotationValues, GroupsFillTheirLevelsInOrder)
{
    // One text for three levels: the annotation is still made in its three-string form, and the
    // reader gives back just the level that was filled.
    controller().setInGroup({"Materials"});
    ASSERT_EQ(list().size(), 1u);
    EXPECT_EQ(list().itemAt(0)->mdlPath.value(), "mdl::anno::in_group(string,string,string)");
    EXPECT_EQ(toVector(controller().getInGroup()), std::vector<std::string>{"Materials"});
    const auto& parameters = controller().getInGroupAnnotation()->getParameters();
    EXPECT_EQ(parameters[1]->getValue()->toString(), "");

    // Four texts are given for three levels. "Extra" lies beyond the last level and is not stored,
    // and the reader returns "Wood" and "Oak". The existing annotation is rewritten, so the list
    // keeps its size of 1.
    controller().setInGroup({"", "Wood", "Oak", "Extra"});
    EXPECT_EQ(toVector(controller().getInGroup()), (std::vector<std::string>{"Wood", "Oak"}));
    EXPECT_EQ(list().size(), 1u);
}

TEST_F(AnnotationValues, TypedWritersAndReaders)
{
    controller().setDisplayName(QStringLiteral("Oak"));
    EXPECT_EQ(controller().getDisplayName(), QStringLiteral("Oak"));
    controller().setCopyrightNotice("(c) me");
    EXPECT_EQ(controller().getCopyrightNotice(), "(c) me");
    controller().setVisibleByDefault(true);
    EXPECT_TRUE(controller().isVisibleByDefault());
    // Unlike the groups, key words come back entry for entry: three go in and three come out, the
    // middle one included.
    controller().setKeyWords({"wood", "", "oak"});
    EXPECT_EQ(toVector(controller().getKeyWords()), (std::vector<std::string>{"wood", "", "oak"}));

    // A gamma code outside the enumeration: false and no undo step.
    const qsizetype mark = world->mark();
    // The code is checked before the command group is opened, so a refused one does not even leave
    // an empty group.
    EXPECT_FALSE(controller().setGammaType(17));
    EXPECT_EQ(world->commandsSince(mark), QStringList());
    EXPECT_TRUE(controller().setGammaType(2));
    EXPECT_EQ(controller().getGammaType(), 2);
    // The mark is older than the refused call. That the first entry is this group confirms again
    // that code 17 recorded nothing.
    EXPECT_EQ(world->commandsSince(mark).front(), "BeginGroupCommand (Set Gamma Type)");
    EXPECT_EQ(controller().getGammaTypeAnnotation()->getName(),
              "mdl::ptv::base::annotations::gamma_type(mdl::tex::gamma_mode)");
}

TEST_F(AnnotationValues, SamplerUsageIsReadAndWrittenWhereItIs)
{
    // The usage is stored here in an annotation of another module, beside a second argument, and
    // its path lacks the "mdl" prefix. The reader still finds it by key.
    list().pushBackNoHistory(newAnnotation("ptv::base::annotations::sampler_usage(string,string)",
                                           {text("usage", "normal"), text("sampler", "s")}));
    EXPECT_EQ(controller().getSamplerUsage(), "normal");
    controller().setSamplerUsage("height");
    EXPECT_EQ(controller().getSamplerUsage(), "height");
    EXPECT_EQ(list().size(), 1u);
    // The setter must write into the annotation that already carries the usage. Creating
    // mdl::anno::usage next to it would leave two places that could disagree.
    EXPECT_FALSE(controller().getAnnotation("mdl::anno::usage(string)"));
}

namespace {

/// One road that stores texts in annotations of the MDL graph: its name,
/// the call and the texts it shows.
struct TextRoad
{
    const char* name;
    std::function<void(const std::string&)> set;
    // Gives one string for every road, with lists joined, so that the loop can compare states
    // without knowing the kind of value.
    std::function<std::string()> get;
};

} // namespace

// A text that a package cannot store (U+0001) is refused before anything is
// made of it on every road of the graph and its annotation list: no empty
// annotation, no undo step, whether the annotation is there yet or not, and
// whether the call comes alone, in a command group beside a kept edit or
// inside a running edit.
TEST_F(AnnotationValues, TextsThatCannotBeStoredMakeNoAnnotationOnAnyRoad)
{
    MDLGraphController* graphController = world->controller();
    ASSERT_TRUE(graphController);
    // Ends each text with a bar, so {"plain", "Fine"} becomes "plain|Fine|" and an empty list
    // becomes an empty string. The bar keeps entries apart that would otherwise run together.
    const auto join = [](const QList<std::string>& texts) {
        std::string joined;
        for (const std::string& text : texts)
            joined += text + "|";
        return joined;
    };
    // Some list roads pair the tested text with "plain". One refused entry must stop the whole
    // call: if "plain" were still written, the state read back would differ.
    const std::vector<TextRoad> roads = {
        {"graph label", [&](const std::string& value) { graphController->setLabel(QString::fromStdString(value)); },
         [&] { return graphController->getDisplayName().toStdString(); }},
        {"graph description", [&](const std::string& value) { graphController->setDescription(value); },
         [&] { return graphController->getDescription().toStdString(); }},
        {"display name", [&](const std::string& value) { controller().setDisplayName(QString::fromStdString(value)); },
         [&] { return controller().getDisplayName().toStdString(); }},
        {"description", [&](const std::string& value) { controller().setDescription(QString::fromStdString(value)); },
         [&] { return controller().getDescription().toStdString(); }},
        {"copyright notice", [&](const std::string& value) { controller().setCopyrightNotice(value); },
         [&] { return controller().getCopyrightNotice(); }},
        {"sampler usage", [&](const std::string& value) { controller().setSamplerUsage(value); },
         [&] { return controller().getSamplerUsage(); }},
        {"authors", [&](const std::string& value) { controller().setAuthors({"plain", value}); },
         [&] { return join(controller().getAuthors()); }},
        {"contributors", [&](const std::string& value) { controller().setContributors({value}); },
         [&] { return join(controller().getContributors()); }},
        {"groups", [&](const std::string& value) { controller().setInGroup({"plain", value}); },
         [&] { return join(controller().getInGroup()); }},
        {"key words", [&](const std::string& value) { controller().setKeyWords({"plain", value}); },
         [&] { return join(controller().getKeyWords()); }},
    };
    // The literal is split because "b" is a hexadecimal digit: written as one piece, "\x01b" would
    // be read as a single escape. The result is three characters: "a", U+0001 and "b".
    const std::string refused = std::string("a\x01" "b");
    for (const TextRoad& road : roads) {
        for (const bool present : {false, true}) {
            SCOPED_TRACE(std::string(road.name) + (present ? ", annotation present" : ", annotation absent"));
            world->services.modifier->executeModification(
                [this](Ptv::Data::ModificationContext& context) {
                    // Cleared through a modification and not without history, so that the
                    // controllers learn of it. Each road and each case then starts from an empty
                    // annotation list.
                    list().clear(context);
                    return true;
                },
                QStringLiteral("reset"));
            world->services.executed.clear();
            if (present) {
                road.set("Fine");
                // Shows that the road really stores a text. Without this, a setter that did
                // nothing would pass all the "unchanged" checks below.
                ASSERT_NE(road.get(), std::string());
            }
            const std::string before = road.get();
            const QString xml = world->graphXml();

            // Alone.
            qsizetype mark = world->mark();
            road.set(refused);
            EXPECT_EQ(world->commandsSince(mark), QStringList());
            EXPECT_EQ(road.get(), before);
            EXPECT_EQ(world->graphXml(), xml);

            // In a command group beside an edit that is kept: the group
            // holds that edit alone.
            mark = world->mark();
            Ptv::Core::beginUndoableCommandGroup(QStringLiteral("outer"));
            graphController->setIdentifier(QStringLiteral("renamed"));
            // Taken while the outer group is still open, so it holds the group's beginning and the
            // rename. After the refused call the closing entry alone may be added to it.
            const QStringList rename = world->commandsSince(mark);
            road.set(refused);
            Ptv::Core::endCommandGroup();
            EXPECT_EQ(world->commandsSince(mark), rename + QStringList{QStringLiteral("EndGroupCommand")});
            EXPECT_EQ(road.get(), before);
            // Takes the rename back, so that the graph is again the one saved in xml and the next
            // case can compare with it.
            world->undoSince(mark);
            EXPECT_EQ(world->graphXml(), xml);

            // Inside a running edit.
            mark = world->mark();
            Ptv::MVXDataControl::GraphEdits::run(
                [&](Ptv::Data::ModificationContext&) {
                    road.set(refused);
                    // The edit succeeds although the setter inside it refused its text. The
                    // refusal must neither cancel the surrounding edit nor add an entry of its own
                    // beside "edit".
                    return true;
                },
                QStringLiteral("edit"));
            EXPECT_EQ(world->commandsSince(mark), QStringList{QStringLiteral("edit")});
            EXPECT_EQ(road.get(), before);
            EXPECT_EQ(world->graphXml(), xml);
        }
    }
}

// The annotations controller: named, generic and local reads of the
// annotations of definitions, return values and parameters.
#include "../MDLFixtures.h"

#include "iray/materials/AnnotationsController.h"
#include "iray/types/MDLFloat.h"
#include "iray/types/MDLString.h"

using namespace Ptv::IRay;

namespace {

// Reads annotations of a function, a material and their parameters through controllers made for
// one target each, and adds further ones locally. The module below supplies the stored annotations
// and doubles some of them on purpose, so that the order of the search shows in the result. Reads
// by name return whether the annotation was found and write to the argument on success; generic
// reads take the annotation's full signature. Local additions are seen by the name queries but not
// by the named reads.
const char* const AnnotatedModule = R"(mdl 1.7;
import ::anno::*;
import ::ptv::base::annotations::*;
export float f(
    float a = 0.5 [[ ::anno::hard_range(0.0, 1.0), ::anno::soft_range(0.25, 0.75), ::anno::display_name("A") ]],
    texture_2d t = texture_2d() [[ ::anno::usage("first"), ::ptv::base::annotations::sampler_usage("second", "s") ]])
[[
    ::anno::author("Ann"),
    ::anno::author("Bob"),
    ::anno::in_group("A", "B"),
    ::anno::key_words(string[]("x", "y")),
    ::anno::version(1, 2, 3, ""),
    ::anno::created(2021, 6, 1, "first"),
    ::anno::ui_order(4),
    ::anno::unused(),
    ::anno::unused("old")
]]
= a;
export float plain(float a = 0.0) [[ ::anno::hidden() ]] = a;
export material m(color c = color(0.0)) [[ ::anno::description("M") ]] = material();
)";

class AnnotationsControllerTest : public RendererTest::MDLFixture
{
protected:
    void SetUp() override
    {
        MDLFixture::SetUp();
        // This module has to be imported first, because AnnotatedModule imports it for
        // sampler_usage.
        ASSERT_TRUE(importModule("ptv/base/annotations.mdl", RendererTest::AnnotationsModuleSource));
        ASSERT_TRUE(importModule("ann.mdl", AnnotatedModule));
    }
    // The name spells out the parameter types, so a change to the signature of f in the source
    // must be repeated here and in parameter().
    AnnotationsController::SPtr definition() const
    {
        return AnnotationsController::createForDefinition(context(), "mdl::ann::f(float,texture_2d)");
    }
    AnnotationsController::SPtr parameter(const char* name) const
    {
        return AnnotationsController::createForParameter(context(), "mdl::ann::f(float,texture_2d)", name);
    }
};

} // namespace

TEST_F(AnnotationsControllerTest, NamedReads)
{
    const auto annotations = definition();
    std::string text;
    EXPECT_TRUE(annotations->getAuthor(text));
    // Of the two authors in the source the first one is returned.
    EXPECT_EQ(text, "Ann");
    std::vector<std::string> list = {"kept"};
    EXPECT_TRUE(annotations->getInGroup(list));
    // The earlier content "kept" is gone: a successful list read replaces the list. The key words
    // then replace the groups in the same way.
    EXPECT_EQ(list, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(annotations->getKeyWords(list));
    EXPECT_EQ(list, (std::vector<std::string>{"x", "y"}));
    AnnotationsController::Stamp stamp;
    EXPECT_TRUE(annotations->getVersion(stamp));
    EXPECT_EQ(std::make_tuple(stamp.first, stamp.second, stamp.third, stamp.text), std::make_tuple(1, 2, 3, std::string()));
    EXPECT_TRUE(annotations->getCreated(stamp));
    // The stamp is reused from the version read, whose text was empty, so "first" must come from
    // the created annotation.
    EXPECT_EQ(stamp.text, "first");
    EXPECT_FALSE(annotations->getModified(stamp));
    std::int32_t order = 0;
    EXPECT_TRUE(annotations->getUiOrder(order));
    EXPECT_EQ(order, 4);
    bool unused = false;
    std::string message = "kept";
    EXPECT_TRUE(annotations->isUnused(unused, message));
    EXPECT_TRUE(unused);
    // The source has both the plain form and one with the text "old". The plain form also empties
    // the message passed in.
    EXPECT_EQ(message, ""); // "::anno::unused()" wins
    text = "kept";
    EXPECT_FALSE(annotations->getDescription(text));
    // A read that finds nothing leaves the caller's value untouched, so a default can be put there
    // beforehand.
    EXPECT_EQ(text, "kept");
    bool hidden = false;
    EXPECT_FALSE(annotations->isHidden(hidden));
    EXPECT_TRUE(AnnotationsController::createForDefinition(context(), "mdl::ann::plain(float)")->isHidden(hidden));
    EXPECT_TRUE(hidden);
}

TEST_F(AnnotationsControllerTest, ParametersRangesAndUsages)
{
    const auto a = parameter("a");
    Data::SPtr minimum;
    Data::SPtr maximum;
    EXPECT_TRUE(a->getHardRange(minimum, maximum));
    EXPECT_EQ(std::dynamic_pointer_cast<MDLFloat>(maximum)->getValue(), 1.0f);
    EXPECT_TRUE(a->getSoftRange(minimum, maximum));
    EXPECT_EQ(std::dynamic_pointer_cast<MDLFloat>(minimum)->getValue(), 0.25f);
    std::string text;
    EXPECT_TRUE(a->getDisplayName(text));
    EXPECT_EQ(text, "A");
    const auto t = parameter("t");
    EXPECT_TRUE(t->getUsage(text));
    EXPECT_EQ(text, "first");
    // getUsage gives the standard usage alone, while getUsages also collects the first argument of
    // sampler_usage.
    EXPECT_EQ(t->getUsages(), (std::vector<std::string>{"first", "second"}));
    // Argument names come from the declaration in the imported annotations module, since the
    // source passes "second" and "s" without names.
    EXPECT_EQ(t->getAnnotationArgumentIndex("::ptv::base::annotations::sampler_usage(string,string)", "sampler"), 1);
    EXPECT_EQ(t->getAnnotationArgumentName("::ptv::base::annotations::sampler_usage(string,string)", 0), "usage");
    EXPECT_EQ(t->getAnnotationArgumentCount("::ptv::base::annotations::sampler_usage(string,string)"), 2u);
    EXPECT_EQ(t->getAnnotationArgumentCount("::anno::none()"), 0u);
    // This annotation has a single argument at index 0, so index 1 is out of range and gives null.
    EXPECT_FALSE(t->getAnnotationArgument("::anno::usage(string)", 1u));
    // The start of a name, up to the bracket, is completed to the full signature the generic reads
    // need. An empty start matches nothing.
    EXPECT_EQ(a->findAnnotationName("::anno::hard_range("), "::anno::hard_range(float,float)");
    EXPECT_EQ(a->findAnnotationName(""), "");

    // The return value of a material has no annotations; nor has target None.
    const auto materialReturn = AnnotationsController::createForReturnValue(context(), "mdl::ann::m(color)");
    EXPECT_FALSE(materialReturn->getDescription(text));
    const AnnotationsController none(context(), AnnotationsController::None, "mdl::ann::m(color)", "");
    EXPECT_FALSE(none.hasAnnotation("::anno::description(string)"));
    // The same material does have a description, so the two refusals above come from the chosen
    // target and not from a missing annotation.
    EXPECT_TRUE(AnnotationsController::createForDefinition(context(), "mdl::ann::m(color)")->getDescription(text));
    EXPECT_EQ(text, "M");
}

TEST_F(AnnotationsControllerTest, LocalAdditions)
{
    const auto annotations = definition();
    EXPECT_FALSE(annotations->addAnnotation(""));
    EXPECT_FALSE(annotations->addAnnotation("::anno::author(string)")); // stored
    EXPECT_TRUE(annotations->addAnnotation("::anno::thumbnail(string)"));
    // An added name counts as present, so adding it a second time is refused like a stored one.
    EXPECT_FALSE(annotations->addAnnotation("::anno::thumbnail(string)"));
    EXPECT_TRUE(annotations->hasAnnotation("::anno::thumbnail(string)"));
    std::string text;
    EXPECT_FALSE(annotations->getThumbnail(text)); // local additions are not read
    // Setting an argument does not add the annotation: this one is neither stored nor added, so
    // the call fails. On an added annotation an argument may be set repeatedly.
    EXPECT_FALSE(annotations->setAnnotationArgument("::anno::contributor(string)", "name", MDLString::create("x")));
    EXPECT_TRUE(annotations->setAnnotationArgument("::anno::thumbnail(string)", "name", MDLString::create("x")));
    EXPECT_TRUE(annotations->setAnnotationArgument("::anno::thumbnail(string)", "name", MDLString::create("y")));
    std::vector<std::string> names = {"before"};
    annotations->getAnnotationNames(names);
    ASSERT_GE(names.size(), 3u);
    // Names are appended to the list, unlike the group and key word reads, which replace it. Local
    // additions come ahead of the stored annotations.
    EXPECT_EQ(names[0], "before");
    EXPECT_EQ(names[1], "::anno::thumbnail(string)");
    EXPECT_EQ(names[2], "::anno::author(string)");
    // Names are not merged: both stored authors are listed, although getAuthor returns one.
    EXPECT_EQ(std::count(names.begin(), names.end(), "::anno::author(string)"), 2);
}

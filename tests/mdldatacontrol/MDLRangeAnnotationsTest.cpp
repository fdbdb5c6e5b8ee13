// Soft and hard range annotations: readers, creation for a value's type,
// writers, and the reconciliation that keeps the two consistent inside the
// step of the edit that changed a bound.
#include "MDLGraphFixture.h"

#include <cmath>
#include <limits>

#include "iray/types/MDLFloat.h"
#include "mdldata/content/MDLOperandValue.h"
#include "mdldatacontrol/MDLAnnotationController.h"
#include "mdldatacontrol/MDLAnnotationListController.h"
#include "mdldatacontrol/MDLAnnotationParamController.h"
#include "tests/module/NumericLocale.h"

using namespace MDLGraphTesting;
using Zel::MDLDataControl::MDLAnnotationListController;

namespace {

// These tests put soft and hard range annotations with textual bounds on a graph, edit the bounds
// through the annotation list controller, and compare the stored texts of both ranges afterwards.
// The starting annotations go into the graph data without history, so the commands counted or
// undone from a mark belong to the edits alone. An edited bound is stored in the text form of
// MDLFloat, while an untouched bound keeps the text it was given. Expectations therefore mix
// literals such as "0" with floatText().
class RangesWithRenderer : public MDLRendererTest
{
protected:
    /// The graph's annotation list holding the ranges given as (min, max)
    /// texts; an empty pair gives no such range.
    MDLAnnotationListController& ranges(const std::pair<std::string, std::string>& soft,
                                        const std::pair<std::string, std::string>& hard)
    {
        // Only the min text decides whether the range is added; a pair with an empty min and a
        // filled max adds nothing.
        if (!soft.first.empty())
            world->graph->annotations.pushBackNoHistory(newAnnotation(
                "mdl::anno::soft_range(float,float)", {{"min", "mdl::float", soft.first}, {"max", "mdl::float", soft.second}}));
        if (!hard.first.empty())
            world->graph->annotations.pushBackNoHistory(newAnnotation(
                "mdl::anno::hard_range(float,float)", {{"min", "mdl::float", hard.first}, {"max", "mdl::float", hard.second}}));
        return *world->controller()->getAnnotationListController();
    }
    /// The texts of a range's bounds as "min max".
    std::string bounds(bool hard) const
    {
        const auto range = world->controller()->getAnnotationListController()->getRangeAnnotation(hard);
        if (!range)
            return "none";
        std::string text;
        // Values are joined in stored order without looking at argument names, so a range holding
        // just a max reads as a single number. The cast is unchecked: every argument has to be a
        // plain value operand.
        for (const auto* argument : range->getAnnotation()->arguments.items())
            text += (text.empty() ? "" : " ") + static_cast<const Zel::MDLData::Content::MDLOperandValue*>(argument)->value.value();
        return text;
    }
    static std::string floatText(float value) { return Ptv::IRay::MDLFloat::create(value)->toString(); }
    static Ptv::IRay::Data::SPtr number(float value) { return Ptv::IRay::MDLFloat::create(value); }
};

} // namespace

TEST_F(RangesWithRenderer, AWiderSoftRangeWidensTheHardOneInTheSameStep)
{
    MDLAnnotationListController& list = ranges({"0", "1"}, {"0", "1"});
    const qsizetype mark = world->mark();
    ASSERT_TRUE(list.setRangeMax(false, number(2.0F)));
    // The group opens before any other command, and the hard range's change has to land inside it,
    // so that one undo restores both ranges.
    EXPECT_EQ(world->commandsSince(mark).front(), "BeginGroupCommand (Change MDL node value)");
    EXPECT_EQ(bounds(false), "0 " + floatText(2.0F));
    EXPECT_EQ(bounds(true), "0 " + floatText(2.0F));
    world->undoSince(mark);
    EXPECT_EQ(bounds(false), "0 1");
    EXPECT_EQ(bounds(true), "0 1");
    world->redoUndone();
    EXPECT_EQ(bounds(true), "0 " + floatText(2.0F));
}

TEST_F(RangesWithRenderer, ANarrowerHardRangeNarrowsTheSoftOne)
{
    MDLAnnotationListController& list = ranges({"0", "1"}, {"-1", "2"});
    // The hard max drops from 2 to 0.5, below the soft max of 1, which follows to 0.5. The soft
    // min 0 still lies inside and keeps its original text.
    ASSERT_TRUE(list.setRangeMax(true, number(0.5F)));
    EXPECT_EQ(bounds(false), "0 " + floatText(0.5F));
    // The hard min rises from -1 to 0.2, above the soft min 0, so now the lower soft bound moves
    // as well.
    ASSERT_TRUE(list.setRangeMin(true, number(0.2F)));
    EXPECT_EQ(bounds(false), floatText(0.2F) + " " + floatText(0.5F));
    EXPECT_EQ(bounds(true), floatText(0.2F) + " " + floatText(0.5F));
}

TEST_F(RangesWithRenderer, BoundsReadTheSameUnderADecimalCommaLocale)
{
    // A host under a decimal-comma locale: the stored bounds still read
    // with a decimal point.
    NumericLocale comma("de_DE.UTF-8");
    // Without the locale in force, the test would pass without ever exercising a decimal comma.
    ASSERT_TRUE(comma.isActive()) << "de_DE.UTF-8 is missing: run scripts/install-deps.sh";
    MDLAnnotationListController& list = ranges({"0.2", "0.8"}, {"0", "1"});
    // The soft max 0.8 exceeds 0.5 and is cut. If parsing stopped at the point, 0.8 would read as
    // 0, nothing would seem to cross, and the soft range would stay "0.2 0.8".
    ASSERT_TRUE(list.setRangeMax(true, number(0.5F)));
    EXPECT_EQ(bounds(false), "0.2 " + floatText(0.5F));
    ASSERT_TRUE(list.setRangeMin(true, number(0.25F)));
    EXPECT_EQ(bounds(false), floatText(0.25F) + " " + floatText(0.5F));
    // A soft bound beyond the hard one widens it.
    ASSERT_TRUE(list.setRangeMax(false, number(0.75F)));
    EXPECT_EQ(bounds(true), floatText(0.25F) + " " + floatText(0.75F));
}

TEST_F(RangesWithRenderer, CrossedBoundsFollowTheChangedOne)
{
    MDLAnnotationListController& list = ranges({"0", "1"}, {});
    // The new min 5 passes the max 1, so the max is pulled up to 5: the edited bound wins and the
    // range collapses onto it.
    ASSERT_TRUE(list.setRangeMin(false, number(5.0F)));
    EXPECT_EQ(bounds(false), floatText(5.0F) + " " + floatText(5.0F));
    // The same in the other direction: -3 is below the min 5, so the min drops to -3.
    ASSERT_TRUE(list.setRangeMax(false, number(-3.0F)));
    EXPECT_EQ(bounds(false), floatText(-3.0F) + " " + floatText(-3.0F));
    // Reconciling adjusts an existing hard range but does not create one.
    EXPECT_EQ(bounds(true), "none");
}

TEST_F(RangesWithRenderer, BoundsWithoutANumberReadZero)
{
    MDLAnnotationListController& list = ranges({"0", "1"}, {"abc", "1"});
    // The hard min "abc" counts as 0, and the soft min -1 lies below that, so the hard min is
    // overwritten with -1.
    ASSERT_TRUE(list.setRangeMin(false, number(-1.0F)));
    EXPECT_EQ(bounds(true), floatText(-1.0F) + " 1");
    // NaN reads as no number too: nothing crosses, nothing is copied.
    ASSERT_TRUE(list.setRangeMin(false, number(std::numeric_limits<float>::quiet_NaN())));
    EXPECT_EQ(bounds(false), floatText(std::numeric_limits<float>::quiet_NaN()) + " 1");
    EXPECT_EQ(bounds(true), floatText(-1.0F) + " 1");
}

TEST_F(RangesWithRenderer, RangesAreMadeForTheValuesType)
{
    MDLAnnotationListController& list = ranges({}, {});
    Ptv::IRay::Data::SPtr min = number(7.0F);
    Ptv::IRay::Data::SPtr max = number(8.0F);
    // With no soft range present, both pointers stay untouched, so a caller can preload them with
    // defaults, here 7 and 8.
    list.getRangeValues(false, min, max);
    EXPECT_EQ(min->toString(), floatText(7.0F)) << "left as it was";
    const qsizetype mark = world->mark();
    // One null bound refuses the whole call before any command runs, so no half-filled annotation
    // is left behind.
    EXPECT_FALSE(list.setRange(false, number(0.0F), nullptr));
    EXPECT_EQ(world->commandsSince(mark), QStringList());
    // No soft range exists yet, so this call first creates the annotation in its float overload,
    // matching the values, and then writes min and max.
    ASSERT_TRUE(list.setRange(false, number(0.25F), number(0.75F)));
    const auto soft = list.getSoftRangeAnnotation();
    ASSERT_TRUE(soft);
    EXPECT_EQ(soft->getName(), "mdl::anno::soft_range(float,float)");
    std::shared_ptr<Zel::MDLDataControl::MDLAnnotationParamController> minParameter;
    std::shared_ptr<Zel::MDLDataControl::MDLAnnotationParamController> maxParameter;
    MDLAnnotationListController::getRangeParameters(soft, minParameter, maxParameter);
    ASSERT_TRUE(minParameter && maxParameter);
    EXPECT_EQ(minParameter->getName(), "min");
    EXPECT_EQ(maxParameter->getName(), "max");
    EXPECT_EQ(list.getRangeMin(false)->toString(), floatText(0.25F));
    EXPECT_EQ(list.getRangeMax(false)->toString(), floatText(0.75F));
    EXPECT_FALSE(list.getHardRangeAnnotation());
    // Each of the creation and the two bounds is a step of its own.
    const QStringList commands = world->commandsSince(mark);
    EXPECT_EQ(commands.front(), "Add new MDL annotation");
    EXPECT_EQ(commands.count("BeginGroupCommand (Change MDL node value)"), 2);
}

TEST_F(RangesWithRenderer, AHardRangeWithoutMinRefusesIt)
{
    world->graph->annotations.pushBackNoHistory(
        newAnnotation("mdl::anno::hard_range(float,float)", {{"max", "mdl::float", "1"}}));
    MDLAnnotationListController& list = *world->controller()->getAnnotationListController();
    // A setter changes an argument that is there; it does not add the missing min, and reports
    // false.
    EXPECT_FALSE(list.setRangeMin(true, number(0.0F)));
    EXPECT_FALSE(list.setRangeMin(true, nullptr));
    // The max can still be edited without a min to compare it with, and bounds() then gives that
    // one number.
    EXPECT_TRUE(list.setRangeMax(true, number(3.0F)));
    EXPECT_EQ(bounds(true), floatText(3.0F));
}

/*
 * Converts three kinds of package data in three passes: blend opacity parameters, FX-map pattern
 * types that name an input image, and the data of sampler functions. The first two passes are
 * visitors driven by visitPackage, the third is a callback run over the whole object tree. Each
 * pass keeps its own count, which updatePackage turns into a report line when it is above zero.
 * All edits go through the NoHistory calls.
 */
#include "mvxdatacontrol/updaters/PackageUpdaterEngineV4.h"

#include <QCoreApplication>

#include "core/Msg.h"
#include "data/FindParent.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/DataVisitor.h"
#include "mvxdata/content/FuncData.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/FxMapData.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdatacontrol/io/UpdaterTools.h"

/// Blend nodes: "opacity" becomes "opacitymult", or goes when the opacity
/// input is connected.
class PackageVisitorEngineV4BlendNode : public Ptv::MVXData::DataVisitor
{
public:
    using DataVisitor::DataVisitor;
    int changed = 0;

protected:
    void visitBlendFilter(Ptv::MVXData::Content::CompFilter* filter) override
    {
        auto& parameters = filter->parameters;
        for (auto it = parameters.begin(); it != parameters.end(); ++it) {
            auto* parameter = static_cast<Ptv::MVXData::Content::Parameter*>(*it);
            if (parameter->name.value() != "opacity")
                continue;
            // The connections belong to the node that holds the filter, not to the filter itself.
            // Without such a node it cannot be told whether the input is connected, and the
            // parameter stays as it is.
            const auto* node = Ptv::Data::findParent<Ptv::MVXData::Content::CompNode>(filter);
            if (!node)
                continue;
            bool connected = false;
            for (const Ptv::MVXData::Content::Connection* connection : node->connections.items()) {
                if (connection->identifier.value() == "opacity") {
                    connected = true;
                    break;
                }
            }
            // After the erase the iterator must not be used again, so the return below ends the
            // loop. It also means that only the first "opacity" parameter of a filter is handled.
            if (connected)
                parameters.eraseNoHistory(it);
            else
                parameter->name.setValueNoHistory("opacitymult");
            ++changed;
            return;
        }
    }
};

/// FX-map quadrants whose pattern type names an input image (256 and up).
class PackageVisitorEngineV4FXMapQuadrantInputs : public Ptv::MVXData::DataVisitor
{
public:
    using DataVisitor::DataVisitor;
    int changed = 0;

protected:
    void visitFxMapData(Ptv::MVXData::Content::FxMapData* data) override
    {
        // Data of any other type is left alone, even if it has a parameter named "patterntype".
        if (data->type.value() != "paramset")
            return;
        bool patternChanged = false;
        unsigned imageIndex = 0;
        for (Ptv::MVXData::Content::Parameter* parameter : data->parameters.items()) {
            if (parameter->name.value() != "patterntype")
                continue;
            auto* value = parameter->paramValue.childAs<Ptv::MVXData::Content::ConstantValueInt32>();
            // Dynamic or differently typed values give a null pointer here and are skipped
            // together with the constants below 256.
            if (!value || value->value() < 256)
                continue;
            // The image number is the distance from 256: a pattern type of 258 becomes pattern
            // type 1 with image index 2. As 1 is below 256, a second run finds nothing to change.
            imageIndex = value->value() - 256;
            value->setValueNoHistory(1);
            patternChanged = true;
        }
        if (!patternChanged)
            return;
        // An existing "imageindex" is reused so that the quadrant does not end up with two
        // parameters of that name.
        Ptv::MVXData::Content::Parameter* index = nullptr;
        for (Ptv::MVXData::Content::Parameter* parameter : data->parameters.items()) {
            if (parameter->name.value() == "imageindex") {
                index = parameter;
                break;
            }
        }
        if (index) {
            if (auto* value = index->paramValue.childAs<Ptv::MVXData::Content::ConstantValueInt32>())
                value->setValueNoHistory(imageIndex);
        } else {
            // Built from the inside out: the value, the parameter around it, then the entry in the
            // list. Pattern type 256 gets an explicit index 0 here.
            auto* value = new Ptv::MVXData::Content::ConstantValueInt32();
            value->setValueNoHistory(imageIndex);
            auto* parameter = new Ptv::MVXData::Content::Parameter();
            parameter->name.setValueNoHistory("imageindex");
            parameter->paramValue.setNoHistory(value);
            data->parameters.pushBackNoHistory(parameter);
        }
        ++changed;
    }
};

/// The sampler functions "samplelum" and "samplecol": their data becomes
/// an integer pair; a callback over a walk of the whole tree.
class PackageVisitorEngineV4FunctionSamplers
{
public:
    /// What the walk carries: the package and the count of changed nodes.
    struct CBData
    {
        Ptv::MVXData::Content::Package* package = nullptr;
        int changed = 0;
    };

    // The result is true for every object, changed or not; only data.changed tells whether
    // something was altered.
    static bool visit(Ptv::Data::BaseObject* object, CBData& data)
    {
        auto* node = dynamic_cast<Ptv::MVXData::Content::FuncNode*>(object);
        if (!node)
            return true;
        // A node has one function name, so at most one of the two calls succeeds and the node is
        // counted once.
        const bool luminance = fixSampler(node, "samplelum");
        const bool colour = fixSampler(node, "samplecol");
        if (luminance || colour)
            ++data.changed;
        return true;
    }

private:
    /// The sampler fix of one function name; true when the node changed.
    static bool fixSampler(Ptv::MVXData::Content::FuncNode* node, const char* name)
    {
        if (node->function.value() != name)
            return false;
        for (Ptv::MVXData::Content::FuncData* data : node->funcDatas.items()) {
            if (data->name.value() != name)
                continue;
            // Data that is not a one-component integer, such as a pair from an earlier run, stays
            // untouched and is not counted.
            auto* single = data->constantValue.childAs<Ptv::MVXData::Content::ConstantValueInt1>();
            if (!single)
                return false;
            auto* pair = new Ptv::MVXData::Content::ConstantValueInt2();
            // The old number becomes the first component and the second is 0, so 5 turns into (5,
            // 0). It is read before setNoHistory puts the pair in place of the old value.
            pair->setValueNoHistory(Ptv::Data::Vec<int, 2>(single->value()[0], 0));
            data->constantValue.setNoHistory(pair);
            return true;
        }
        // The node has no data entry under the function's name, so one with the pair (0, 0) is
        // added. This counts as a change too.
        auto* data = new Ptv::MVXData::Content::FuncData();
        data->name.setValueNoHistory(name);
        auto* pair = new Ptv::MVXData::Content::ConstantValueInt2();
        pair->setValueNoHistory(Ptv::Data::Vec<int, 2>(0, 0));
        data->constantValue.setNoHistory(pair);
        node->funcDatas.pushBackNoHistory(data);
        return true;
    }
};

namespace Ptv::MVXDataControl {

PackageUpdaterEngineV4::PackageUpdaterEngineV4(const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : PackageUpdater(version, options, true,
                     {"Ptv::MVXDataControl::PackageUpdaterEngineV4",
                      QT_TRANSLATE_NOOP("Ptv::MVXDataControl::PackageUpdaterEngineV4", "Engine V4"),
                      QT_TRANSLATE_NOOP("Ptv::MVXDataControl::PackageUpdaterEngineV4",
                                        "Change Blend Node opacity value.<br>FX-Map's Quadrant Input Image enum "
                                        "value.<br>Functions's SampleNum and SampleCol value type.")},
                     NoConfirmation, AfterUrlConversion)
{
}

bool PackageUpdaterEngineV4::updatePackage(Ptv::MVXData::Content::Package* package, const QString&,
                                           const QSharedPointer<Ptv::Core::Msg>& report) const
{
    if (!package)
        return false;
    // Writes nothing for a count of zero. The texts are looked up in the "QObject" context, which
    // must match the one in the QT_TRANSLATE_NOOP calls below.
    const auto countLine = [&report](const char* text, int count) {
        if (report && count > 0)
            report->addChild(QCoreApplication::translate("QObject", text) + QString::number(count),
                             Ptv::Core::Msg::Notice);
    };

    // This pass runs first, so an opacity parameter it erases is no longer part of the package
    // when the later passes walk it.
    PackageVisitorEngineV4BlendNode blend(package, report);
    blend.visitPackage();
    countLine(QT_TRANSLATE_NOOP("QObject", "Blend Node modified: "), blend.changed);

    PackageVisitorEngineV4FXMapQuadrantInputs quadrants(package, report);
    quadrants.visitPackage();
    countLine(QT_TRANSLATE_NOOP("QObject", "FXMaps Quadrant modified: "), quadrants.changed);

    PackageVisitorEngineV4FunctionSamplers::CBData samplers {package, 0};
    // The callback replaces and appends children of the node it is given. With AfterChildren that
    // happens once the walk is done with those children, not just before it enters them.
    UpdaterTools::Data::recForAllChildren(
        package,
        [&samplers](Ptv::Data::BaseObject* object) {
            return PackageVisitorEngineV4FunctionSamplers::visit(object, samplers);
        },
        UpdaterTools::Data::AfterChildren);
    countLine(QT_TRANSLATE_NOOP("QObject", "Function Samplers modified: "), samplers.changed);
    return true;
}

} // namespace Ptv::MVXDataControl

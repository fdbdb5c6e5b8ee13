/*
 * Reduces the messages of a function-driven parameter to one sentence, and leaves other parameters
 * to the default getter. getMessage takes the severity from the listener and the wording from
 * getParameterLabels, which it calls only once there is something to report. The labels depend on
 * the object two levels above the parameter: its kind decides which description is consulted, and
 * fallbacks fill whatever label is still empty.
 */
#include "mvxdatacontrol/errors/ErrorMessageGetterUpToParameter.h"

#include <QCoreApplication>

#include "core/Msg.h"
#include "data/DataPointerBox.h"
#include "data/FindParent.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompInputBridge.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/FxMapData.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/errors/ErrorMessageGetterAllChildren.h"
#include "mvxdatacontrol/errors/ErrorMessageListener.h"
#include "mvxdatacontrol/graph/CompNodeController.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"

namespace Ptv::MVXDataControl::Errors {

using Ptv::Core::Msg;
namespace Content = Ptv::MVXData::Content;
namespace Desc = Ptv::MVXData::Desc;

// True for every parameter, constant or not; getMessage tells the two apart.
bool ErrorMessageGetterUpToParameter::accepts(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& object) const
{
    return object.as<Content::Parameter>() != nullptr;
}

QSharedPointer<Msg> ErrorMessageGetterUpToParameter::getMessage(ErrorMessageListener& listener) const
{
    Ptv::Data::BaseObject* object = listener.getData().get();
    if (!object || !object->isAttachedToRoot())
        return {};
    auto* parameter = dynamic_cast<Content::Parameter*>(object);
    if (!parameter)
        return {};
    if (!parameter->paramValue.childAs<Content::FuncGraph>())
        return ErrorMessageGetterAllChildren().getMessage(listener);

    // The children's updates may delete the parameter.
    const Ptv::Data::DataPointerBox<Content::Parameter> kept(parameter);
    // This walk covers the parameter's own provider messages too, and can bring children up to
    // date on the way.
    const int type = listener.getChildrenMaxMsgType();
    // Anything below a warning is dropped, so a function with nothing worse shows no message at
    // all.
    if (!kept || type < Msg::Warning)
        return {};
    const auto [nodeLabel, parameterLabel] = getParameterLabels(*parameter);
    const QString word = type == Msg::Warning ? QCoreApplication::translate("QObject", "warnings")
                                              : QCoreApplication::translate("QObject", "errors");
    const QString text = QCoreApplication::translate("QObject", "The <b>%1[%2]</b> parameter has some %3.")
                             .arg(nodeLabel)
                             .arg(parameterLabel)
                             .arg(word);
    return QSharedPointer<Msg>::create(text, type);
}

namespace {

/// The label of the first parameter description with the identifier in the
/// filter's sets, in set order; empty when none has it.
QString labelInFilterSets(const Desc::Filter& filter, const std::string& identifier)
{
    for (const std::shared_ptr<Desc::ParametersSet>& set : filter.parametersSets) {
        if (!set)
            continue;
        if (const Desc::Parameter* description = set->getParameter(identifier))
            return QString::fromStdString(description->label);
    }
    return QString();
}

} // namespace

std::pair<QString, QString> ErrorMessageGetterUpToParameter::getParameterLabels(const Content::Parameter& parameter)
{
    QString nodeLabel;
    QString parameterLabel;
    const std::string& identifier = parameter.name.value();
    // One step above the parent: for a filter, the parent is its parameter list. A parameter
    // without a parent has no owner, and falls back to "unknown" and its own name.
    Ptv::Data::BaseObject* owner = parameter.parent() ? parameter.parent()->parent() : nullptr;
    std::shared_ptr<Desc::Filter> filter;
    DataDescAccessor* library = DataDescAccessor::instance();
    Desc::Filters* filters = library ? library->getFilters() : nullptr;

    if (auto* compFilter = dynamic_cast<Content::CompFilter*>(owner)) {
        if (filters)
            filter = filters->getFilter(compFilter->filter.value());
    } else if (dynamic_cast<Content::CompInstance*>(owner)) {
        // For an instance the description comes from the node's controller, not from a library
        // lookup by name, and stays null when no such controller is found.
        Ptv::Data::DataPointerBox<Content::CompNode> node(Ptv::Data::findParent<Content::CompNode>(owner));
        if (auto* controller = dynamic_cast<CompNodeController*>(CompNodeController::findController(node)))
            filter = controller->getFilterDesc();
    } else if (auto* data = dynamic_cast<Content::FxMapData*>(owner)) {
        if (filters)
            filter = filters->getFilter(int(Desc::FILTER_FXMAPS));
        auto* graph = data->parent() ? dynamic_cast<Content::FxMapGraph*>(data->parent()->parent()) : nullptr;
        if (graph && filter) {
            for (Content::FxMapNode* node : graph->paramsGraphNodes.items()) {
                // The graph node is found through the uid it stores for its data, and the first
                // match ends the search.
                if (node->data.value() != data->uid.value())
                    continue;
                // The set for the node's type gives a closer label than the filter's own. Without
                // such a set both labels stay empty here and are filled from the filter below.
                if (std::shared_ptr<Desc::ParametersSet> set = filter->getParametersSet(node->type.value())) {
                    nodeLabel = QString::fromStdString(set->label);
                    if (const Desc::Parameter* description = set->getParameter(identifier))
                        parameterLabel = QString::fromStdString(description->label);
                }
                break;
            }
        }
    }

    if (nodeLabel.isEmpty() && filter)
        nodeLabel = QString::fromStdString(filter->label);
    if (nodeLabel.isEmpty())
        nodeLabel = QCoreApplication::translate("QObject", "unknown");

    if (parameterLabel.isEmpty()) {
        // With a description, a parameter it does not list stays empty until the last fallback.
        // The raw name is used at once only when there is neither a description nor an input
        // bridge.
        if (filter) {
            parameterLabel = labelInFilterSets(*filter, identifier);
        } else if (dynamic_cast<Content::CompInputBridge*>(owner)) {
            if (library && library->getCommonParameters()) {
                if (const Desc::Parameter* description = library->getCommonParameters()->getParameter(identifier))
                    parameterLabel = QString::fromStdString(description->label);
            }
        } else {
            parameterLabel = QString::fromStdString(identifier);
        }
    }
    // The label itself is the translation key, and a key without a translation comes back
    // unchanged. Labels of instance parameters are shown as they are.
    if (!dynamic_cast<Content::CompInstance*>(owner)) {
        const QByteArray source = parameterLabel.toUtf8();
        parameterLabel = QCoreApplication::translate("Ptv::MVXData::Desc::Filters", source.constData());
    }
    if (parameterLabel.isEmpty())
        parameterLabel = QString::fromStdString(identifier);
    return {nodeLabel, parameterLabel};
}

} // namespace Ptv::MVXDataControl::Errors

#include "app/Informer_Impl.h"

#include <string>
#include <type_traits>

#include "app/KestruneProcessingError.h"
#include "app/PackageLoading.h"
#include "app/ProcessedPackage.h"
#include "app/Services.h"
#include "data/Color.h"
#include "data/Vec.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/Preset.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/content/ParamInputStruct.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/package/PackageController.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/PresetController.h"
#include "mvxdatacontrol/params/PresetInputController.h"
#include "mvxdatacontrol/params/TweakInputController.h"

namespace ProgramCommand {

using Ptv::Data::Color;
using Ptv::Data::Vec;

namespace {

QString informerFloatText(float value)
{
    return QString::number(double(value), 'g', 6);
}

/// The components of an int or float vector, separated by commas.
template <typename T, int N>
QString informerVectorText(const Vec<T, N>& vector)
{
    QString text;
    for (int i = 0; i < N; ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        if constexpr (std::is_same_v<T, float>)
            text += informerFloatText(vector[i]);
        else
            text += QString::number(vector[i]);
    }
    return text;
}

/// The vector of a float value held plainly or as a colour (a default that
/// carries a spot colour is held as a colour of its vector).
template <int N>
const Vec<float, N>* informerFloatVector(const boost::any& value)
{
    if (const auto* plain = boost::any_cast<Vec<float, N>>(&value))
        return plain;
    if (const auto* color = boost::any_cast<Color<Vec<float, N>>>(&value))
        return &color->value;
    return nullptr;
}

const QString& cannotPrintValue()
{
    static const QString text = QStringLiteral("(Cannot print default value)");
    return text;
}

} // namespace

Informer_Impl::Informer_Impl(Services* services)
    : AbstractKestruneCommand_Impl(services)
{
    output.setUnit("  ");
}

void Informer_Impl::loadPackages(const QStringList& inputs)
{
    Ptv::MVXDataControl::PackagesListManager& packagesList = *services()->packagesList();
    if (loadPackagesWithDependencies(packagesList, inputs, aliases(), false) != 0)
        throw KestruneProcessingError("At least one input file cannot be correctly loaded.");
}

QString Informer_Impl::typeName(unsigned int flags)
{
    switch (flags) {
    case 0x1:
        return QStringLiteral("COLOR");
    case 0x2:
        return QStringLiteral("GRAYSCALE");
    case 0x4:
        return QStringLiteral("BOOLEAN");
    case 0x10:
        return QStringLiteral("INTEGER1");
    case 0x20:
        return QStringLiteral("INTEGER2");
    case 0x40:
        return QStringLiteral("INTEGER3");
    case 0x80:
        return QStringLiteral("INTEGER4");
    case 0x100:
        return QStringLiteral("FLOAT1");
    case 0x200:
        return QStringLiteral("FLOAT2");
    case 0x400:
        return QStringLiteral("FLOAT3");
    case 0x800:
        return QStringLiteral("FLOAT4");
    case 0x4000:
        return QStringLiteral("STRING");
    default:
        return QStringLiteral("Unknown type");
    }
}

QString Informer_Impl::valueToText(const boost::any& value, unsigned int flags)
{
    switch (flags) {
    case 0x4:
        if (const auto* flag = boost::any_cast<bool>(&value))
            return *flag ? QStringLiteral("1") : QStringLiteral("0");
        break;
    case 0x10:
        if (const auto* vector = boost::any_cast<Vec<int, 1>>(&value))
            return QString::number(static_cast<unsigned int>((*vector)[0]));
        if (const auto* number = boost::any_cast<unsigned int>(&value))
            return QString::number(*number);
        break;
    case 0x20:
        if (const auto* vector = boost::any_cast<Vec<int, 2>>(&value))
            return informerVectorText(*vector);
        break;
    case 0x40:
        if (const auto* vector = boost::any_cast<Vec<int, 3>>(&value))
            return informerVectorText(*vector);
        break;
    case 0x80:
        if (const auto* vector = boost::any_cast<Vec<int, 4>>(&value))
            return informerVectorText(*vector);
        break;
    case 0x100:
        if (const auto* vector = boost::any_cast<Vec<float, 1>>(&value))
            return informerFloatText((*vector)[0]);
        if (const auto* number = boost::any_cast<float>(&value))
            return informerFloatText(*number);
        break;
    case 0x200:
        if (const auto* vector = boost::any_cast<Vec<float, 2>>(&value))
            return informerVectorText(*vector);
        break;
    case 0x400:
        if (const auto* vector = informerFloatVector<3>(value))
            return informerVectorText(*vector);
        break;
    case 0x800:
        if (const auto* vector = informerFloatVector<4>(value))
            return informerVectorText(*vector);
        break;
    case 0x4000:
    case 0x8000:
        if (const auto* text = boost::any_cast<std::string>(&value))
            return QStringLiteral("\"%3\"").arg(QString::fromStdString(*text));
        break;
    default:
        break;
    }
    return cannotPrintValue();
}

ProcessedPackage Informer_Impl::processInput(const QString&, const QString&, const PackageBox& package)
{
    const bool printInputsFlag = flag(QStringLiteral("print-inputs"));
    const bool printParametersFlag = flag(QStringLiteral("print-input-parameters"));
    const bool printOutputsFlag = flag(QStringLiteral("print-outputs"));
    const bool printAttributesFlag = flag(QStringLiteral("print-attributes"));
    const bool printPresetsFlag = flag(QStringLiteral("print-presets"));
    const bool hideDetails = flag(QStringLiteral("hide-details"));
    const bool printAll =
        !printInputsFlag && !printParametersFlag && !printOutputsFlag && !printAttributesFlag && !printPresetsFlag;

    const auto graphs = Ptv::MVXDataControl::PackageController::getChildElements<Ptv::MVXData::Content::Graph>(
        Ptv::MVXDataControl::PackageController::ObjectBox(package.get()), -1);
    for (const GraphBox& graph : graphs) {
        QString url = Ptv::MVXDataControl::UrlTools::getObjectUrl(graph.get());
        Ptv::MVXDataControl::UrlTools::removeDependencyQuery(url);
        output.printLines(QStringLiteral("GRAPH-URL %1").arg(url));
        output.increaseIndent();
        // The report reads the graph's inputs, outputs and presets only:
        // their controllers are made for this graph and go with it, never
        // the whole graph controller with its node controllers.
        Ptv::MVXData::Content::Graph* data = graph.get();
        const QSharedPointer<Ptv::MVXDataControl::InputsController> inputs =
            data ? Ptv::MVXDataControl::InputsController::getFromGraph(
                       Ptv::MVXDataControl::InputsController::InputsBox(&data->paramInputs))
                 : QSharedPointer<Ptv::MVXDataControl::InputsController>();
        if (data) {
            if (printAll || printInputsFlag)
                printInputs(inputs.get());
            if (printAll || printParametersFlag)
                printInputParameters(inputs.get(), hideDetails);
            if (printAll || printOutputsFlag)
                printOutputs(*data);
        }
        if (printAll || printAttributesFlag)
            printAttributes(graph);
        if (data && (printAll || printPresetsFlag))
            printPresets(*data, hideDetails);
        output.decreaseIndent();
        output.endLine();
    }
    return ProcessedPackage();
}

void Informer_Impl::printInputs(const Ptv::MVXDataControl::InputsController* inputs)
{
    if (!inputs)
        return;
    for (const Ptv::MVXDataControl::EntryInputController* input : inputs->getEntryInputs())
        output.printLines(QStringLiteral("INPUT %1 %2").arg(input->getIdentifier(), typeName(input->getType())));
}

void Informer_Impl::printInputParameters(const Ptv::MVXDataControl::InputsController* inputs, bool hideDetails)
{
    if (!inputs)
        return;
    for (const Ptv::MVXDataControl::TweakInputController* input : inputs->getInputs()) {
        output.printLines(QStringLiteral("INPUT %1 %2").arg(input->getIdentifier(), typeName(input->getType())));
        if (hideDetails)
            continue;
        output.increaseIndent();
        output.printLines(QStringLiteral("DEFAULT %3").arg(valueToText(input->getDefaultValue(), input->getType())));
        const Ptv::MVXDataControl::ParamInputStruct record = input->getParamInputStruct();
        const auto& properties = record.guiProperties();
        const auto line = [this, &properties](const char* key, const char* prefix) {
            const auto found = properties.find(key);
            if (found != properties.end())
                output.printLines(QString::fromLatin1(prefix) + found->second);
        };
        line("valueInterpretation", "INTERPRETATION ");
        line("min", "MIN ");
        line("max", "MAX ");
        line("clamp", "CLAMP ");
        line("step", "STEP ");
        QString labels;
        bool anyLabel = false;
        for (const char* key : {"label0", "label1", "label2", "label3"}) {
            const auto found = properties.find(key);
            if (found == properties.end())
                continue;
            labels += QStringLiteral(" \"%1\"").arg(found->second);
            anyLabel = true;
        }
        if (anyLabel)
            output.printLines(QStringLiteral("    LABELS") + labels);
        const auto parameters = properties.find("parameters");
        if (parameters != properties.end())
            output.printLines(QStringLiteral("PARAMS \"%1\"").arg(parameters->second));
        output.decreaseIndent();
    }
}

void Informer_Impl::printOutputs(const Ptv::MVXData::Content::Graph& graph)
{
    for (Ptv::Data::BaseObject* child : graph.graphOutputs) {
        const Ptv::MVXDataControl::OutputController out(
            Ptv::MVXDataControl::OutputController::OutputBox(static_cast<Ptv::MVXData::Content::GraphOutput*>(child)));
        output.printLines(QStringLiteral("OUTPUT %1").arg(out.getIdentifier()));
    }
}

void Informer_Impl::printAttributes(const GraphBox& graph)
{
    const Ptv::MVXData::Content::Graph* data = graph.get();
    if (!data)
        return;
    const Ptv::MVXData::Content::Attributes& attributes = data->attributes;
    const auto line = [this](const char* prefix, const std::string& text) {
        if (!text.empty())
            output.printLines(QStringLiteral("%1\"%2\"").arg(QString::fromLatin1(prefix), QString::fromStdString(text)));
    };
    line("ATTR description ", attributes.description.value());
    line("ATTR category ", attributes.category.value());
    line("ATTR label ", attributes.label.value());
    line("ATTR author ", attributes.author.value());
    line("ATTR authorURL ", attributes.authorURL.value());
    line("ATTR tags ", attributes.tags.value());
    line("ATTR userTags ", attributes.usertags.value());
    output.printLines(QStringLiteral("ATTR hideInLibrary %1").arg(attributes.hideInLibrary.value() ? 1 : 0));
}

void Informer_Impl::printPresets(const Ptv::MVXData::Content::Graph& graph, bool hideDetails)
{
    for (Ptv::Data::BaseObject* child : graph.presets) {
        const Ptv::MVXDataControl::PresetController controller(
            Ptv::MVXDataControl::PresetController::PresetBox(static_cast<Ptv::MVXData::Content::Preset*>(child)));
        const Ptv::MVXDataControl::PresetController* preset = &controller;
        output.printLines(QStringLiteral("PRESET \"%1\"").arg(QString::fromStdString(preset->getLabel())));
        if (hideDetails)
            continue;
        output.increaseIndent();
        for (std::uint32_t i = 0; i < preset->getPresetInputCount(); ++i) {
            const Ptv::MVXDataControl::PresetInputController* input = preset->getPresetInputController(i);
            output.printLines(QStringLiteral("INPUT %1 %2")
                                  .arg(QString::fromStdString(input->getIdentifier()),
                                       valueToText(input->getValue(), input->getType())));
        }
        if (!preset->getUserTags().empty())
            output.printLines(
                QStringLiteral("ATTR userTags \"%1\"").arg(QString::fromStdString(preset->getUserTags())));
        output.decreaseIndent();
    }
}

} // namespace ProgramCommand

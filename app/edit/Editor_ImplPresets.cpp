// Preset removal and insertion, default values, inputs switched to
// constants and the graph's bit depth.
#include "app/edit/Editor_Impl.h"

#include "app/KestruneLog.h"
#include "app/KestruneProcessingError.h"
#include "app/KestruneSingleProcessingError.h"
#include "core/PathStatus.h"
#include "mvxdata/desc/FunctionsEnum.h"
#include "mvxdata/desc/Type.h"
#include "mvxdatacontrol/content/ParamInputStruct.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/FuncNodeController.h"
#include "mvxdatacontrol/graph/GraphItemIndex.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/ParametersController.h"
#include "mvxdatacontrol/params/PresetController.h"
#include "mvxdatacontrol/params/PresetInfo.h"
#include "mvxdatacontrol/params/PresetInputInfo.h"
#include "mvxdatacontrol/params/PresetValue.h"
#include "mvxdatacontrol/params/PresetsFile.h"
#include "mvxdatacontrol/params/TweakInputController.h"

#include <QPointer>

#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using Ptv::MVXDataControl::TweakInputController;

namespace ProgramCommand {

namespace {

namespace ValueTypeNames = Ptv::MVXData::Desc::Type;

// Parts an identifier from its value text, as in "width@4". Setting a default value demands
// exactly one separator, while switching to a constant accepts none or one.
const QChar presetArgumentSeparator = QLatin1Char('@');

// The value text of an option argument as a value of the input's type; a
// text that does not convert, or gives nan or an infinity, stops the
// command.
boost::any optionValueForInput(const char* option, const QString& argument, const QString& text, unsigned int type)
{
    const boost::any value = convertStringToValue(text, type);
    // Both failures end in the same message, which quotes the whole argument as well as the value
    // so that one of several repeated options can be told apart.
    if (!isFiniteOptionValue(value))
        throw KestruneProcessingError(
            QStringLiteral("Option --%1 was given argument \"%2\" but its value \"%3\" is not a finite number.")
                .arg(QString::fromLatin1(option), argument, text));
    return value;
}

// The value of a preset input of a presets file, of the type the file
// gives it, which must be the type of the graph input or parameter it is
// for (as far as the file's type indices tell them apart). A value that
// names an unknown type, has another type, does not convert or is nan or
// infinite fails the input: no preset input is stored without its value.
boost::any presetFileValue(const Ptv::MVXDataControl::PresetInputInfo& input, int type, unsigned int targetType,
                           const QString& label, const QString& path)
{
    using Ptv::MVXDataControl::PresetValue;
    // Builds the error without throwing it, so each check below keeps its own visible throw. The
    // reason has to read on from the file name, as in "has the unknown type 99.". All five texts
    // go into one arg call, so a "%1" inside a value from the file is not substituted again.
    const auto refuse = [&](const QString& reason) {
        return KestruneSingleProcessingError(
            QStringLiteral("Value \"%1\" of input \"%2\" of preset \"%3\" of presets file \"%4\" %5")
                .arg(input.value, input.identifier, label, path, reason));
    };
    // The caller's index lookup signals an index it does not know with 0. The message shows the
    // raw index from the file, because there is no type name to print.
    if (type == 0)
        throw refuse(QStringLiteral("has the unknown type %1.").arg(input.type));
    // The graph side's type flags are turned into a file index, so the comparison is made in the
    // file's own terms. Where the flags have no index, NoTypeIndex skips the comparison and the
    // value goes on to the conversion.
    const unsigned int expected = PresetValue::indexFromTypeFlags(int(targetType));
    if (expected != PresetValue::NoTypeIndex && expected != input.type)
        throw refuse(QStringLiteral("is of type %1, but graph input or parameter \"%2\" is of type %3.")
                         .arg(ValueTypeNames::toString(type), input.identifier,
                              ValueTypeNames::toString(int(targetType))));
    const boost::any value = PresetValue::fromString(input, type).toAny();
    // An empty any means that the text could not be read as this type. This has to be ruled out
    // before the finite check, so that the user gets the conversion message.
    if (value.empty())
        throw refuse(QStringLiteral("cannot be converted to a value of type %1.").arg(ValueTypeNames::toString(type)));
    // Colours arrive wrapped in their own structs, so for them the first result is replaced by a
    // check of the vector inside. The pointer form of any_cast gives null on a type mismatch
    // instead of throwing, which lets the two colour types be tried in turn.
    bool finite = isFiniteOptionValue(value);
    if (const auto* rgb = boost::any_cast<PresetValue::Color3>(&value))
        finite = isFiniteOptionValue(boost::any(rgb->value));
    else if (const auto* rgba = boost::any_cast<PresetValue::Color4>(&value))
        finite = isFiniteOptionValue(boost::any(rgba->value));
    if (!finite)
        throw refuse(QStringLiteral("is not a finite number: --%1 refuses nan and inf.")
                         .arg(QStringLiteral("insert-mvxprs")));
    return value;
}

} // namespace

// Handles the two removal options. Removing all presets takes precedence: the labels of the other
// option are then not looked at, so they give no warnings either.
void Editor_Impl::processPresetRemoval()
{
    if (flag(QStringLiteral("remove-all-presets"))) {
        // Runs from the last position to the first, so that a removal does not shift the positions
        // still to come. Three presets go as 2, 1, 0. The count is made an int before the
        // subtraction, so an empty graph starts at -1 and the loop does not run.
        for (int position = int(m_outputGraph->getPresetCount()) - 1; position >= 0; --position)
            m_outputGraph->removePresetAt(position);
        return;
    }
    if (!given("remove-preset"))
        return;
    // Each label found without a walk of the presets; a label given twice
    // finds the one before the preset it removed.
    Ptv::MVXDataControl::GraphItemIndex index(*m_outputGraph);
    // A label without a preset only gives a warning, and the remaining labels are still handled.
    for (const QString& label : listOption("remove-preset")) {
        if (Ptv::MVXDataControl::PresetController* preset = index.findPreset(label))
            m_outputGraph->removePreset(preset);
        else
            logKestruneWarning(QStringLiteral("Could not find preset \"%1\" to remove.").arg(label));
    }
}

// Adds the presets of each given file to the output graph in the order of the options. For every
// preset input it finds the graph input or parameter meant, takes the type from there, has
// presetFileValue check the value against it, and only then stores the value.
void Editor_Impl::insertPresetsFiles()
{
    if (!given("insert-mvxprs"))
        return;
    // Either controller may be null. The lookups below then give null as well, so a preset input
    // that needs the absent one ends in the usual "Could not find" error.
    Ptv::MVXDataControl::InputsController* inputs = m_outputGraph->getInputsController();
    Ptv::MVXDataControl::ParametersController* parameters = m_outputGraph->getParametersController();
    // Only presets are added here: the graph's inputs stay as they are.
    const std::optional<Ptv::MVXDataControl::InputsController::TweakIndex> inputIndex =
        inputs ? std::make_optional<Ptv::MVXDataControl::InputsController::TweakIndex>(*inputs) : std::nullopt;
    for (const QString& path : listOption("insert-mvxprs")) {
        Ptv::MVXDataControl::PresetsFile file;
        // Reading a FIFO or a device would block or never end. A look that
        // failed says why.
        const Ptv::Core::PathStatus status(path);
        if (!status.cannotLook().isEmpty())
            throw KestruneSingleProcessingError(
                QStringLiteral("Could not load presets file \"%1\": %2").arg(path, status.cannotLook()));
        // The order of the two tests matters: the read is tried only once the path is known to be
        // a regular file.
        if (!status.isFile() || !file.readFromFile(path))
            throw KestruneSingleProcessingError(QStringLiteral("Could not load presets file \"%1\"").arg(path));

        for (const std::shared_ptr<Ptv::MVXDataControl::PresetInfo>& preset : file.presets) {
            Ptv::MVXDataControl::PresetController* created = m_outputGraph->addPreset(preset->label.toStdString());
            if (!created)
                throw KestruneSingleProcessingError(
                    QStringLiteral("Could not create preset with label \"%1\".").arg(preset->label));
            for (const std::shared_ptr<Ptv::MVXDataControl::PresetInputInfo>& input : preset->inputs) {
                // The file stores a type index, while the graph works with type flags. A result of
                // 0 is not refused here but in presetFileValue, so an input that matches nothing
                // in the graph is reported as missing first.
                const int type = Ptv::MVXDataControl::PresetValue::typeFlagsFromIndex(input->type);
                std::uint32_t uid = input->uid;
                // The type of the graph parameter or graph input the value is for.
                unsigned int targetType = 0;
                // A leading dollar sign marks a graph parameter instead of a graph input. The
                // lookup uses the name without the sign, but the preset input is stored further
                // down with the identifier unchanged, so "$format" is looked up as "format" and
                // stored as "$format".
                if (input->identifier.startsWith(QLatin1Char('$'))) {
                    const std::string parameter = input->identifier.mid(1).toStdString();
                    Ptv::MVXDataControl::ParameterController* target =
                        parameters ? parameters->getParameterController(parameter) : nullptr;
                    if (!target)
                        throw KestruneSingleProcessingError(
                            QStringLiteral("Could not find graph parameter with identifier \"%2\" to match preset "
                                           "input \"%2\" of preset \"%3\" of presets file \"%4\".")
                                .arg(input->identifier, preset->label, path));
                    targetType = target->getType();
                    // Parameters are matched by name alone. Whatever UID the file gave is replaced
                    // by the largest 32-bit value, 4294967295.
                    uid = std::numeric_limits<std::uint32_t>::max();
                } else {
                    // The UID is tried first but counts only if the identifier agrees; otherwise
                    // the identifier decides. If the file has "roughness" with UID 7, and in the
                    // graph 7 is "height" and "roughness" is 12, the value is stored under 12 with
                    // a warning.
                    TweakInputController* byUid = inputIndex ? inputIndex->findByUid(uid) : nullptr;
                    if (!byUid || byUid->getIdentifier() != input->identifier) {
                        TweakInputController* byIdentifier =
                            inputIndex ? inputIndex->findByIdentifierText(input->identifier) : nullptr;
                        if (!byIdentifier)
                            throw KestruneSingleProcessingError(
                                QStringLiteral("Could not find graph input with UID %1 or label \"%2\" to match "
                                               "preset input \"%2\" of preset \"%3\" of presets file \"%4\".")
                                    .arg(QString::number(input->uid), input->identifier, preset->label, path));
                        // From here on the graph's UID is used, so the preset refers to an input
                        // that exists. The warning still prints the file's UID from the untouched
                        // input record.
                        uid = byIdentifier->getUid();
                        logKestruneWarning(
                            QStringLiteral("Input \"%2\" of preset \"%3\" of presets file \"%4\" has UID \"%1\", But "
                                           "graph input \"%2\" has UID \"%5\"")
                                .arg(QString::number(input->uid), input->identifier, preset->label, path,
                                     QString::number(uid)));
                        targetType = byIdentifier->getType();
                    } else {
                        targetType = byUid->getType();
                    }
                }
                const boost::any value = presetFileValue(*input, type, targetType, preset->label, path);
                // The type stored is the flags value, not the index read from the file.
                created->addPresetInput(uid, input->identifier.toStdString(), value, unsigned(type));
            }
        }
    }
}

// Handles each "identifier@value" argument in turn: finds the input, converts the text to its
// type, brings the value into its range and stores it as the default. An input named twice ends up
// with the later value.
void Editor_Impl::processSetDefaultValues()
{
    if (!given("set-default-value"))
        return;
    Ptv::MVXDataControl::InputsController* inputs = m_outputGraph->getInputsController();
    // Setting a default value changes neither the input list nor an input's
    // identifier: one index serves every option.
    const std::optional<Ptv::MVXDataControl::InputsController::TweakIndex> index =
        inputs ? std::make_optional<Ptv::MVXDataControl::InputsController::TweakIndex>(*inputs) : std::nullopt;
    for (const QString& argument : listOption("set-default-value")) {
        const QStringList parts = argument.split(presetArgumentSeparator, Qt::KeepEmptyParts);
        // Empty parts are kept, so "width@" counts as two parts and passes this test with an empty
        // value text. "width" gives one part and "a@b@c" three, which the message reports as 0 and
        // 2 separators.
        if (parts.size() != 2)
            throw KestruneProcessingError(
                QStringLiteral("Option --%1 was given argument \"%2\" but it must have exactly one separator %3, "
                               "not %4.")
                    .arg(QStringLiteral("set-default-value"), argument, QString(presetArgumentSeparator),
                         QString::number(parts.size() - 1)));
        TweakInputController* input = index ? index->findByIdentifier(parts.at(0).toStdString()) : nullptr;
        if (!input)
            throw KestruneSingleProcessingError(
                QStringLiteral("Cannot find input parameter with identifier \"%1\".").arg(parts.at(0)));
        // The conversion depends on the input's type, so the input has to be found first.
        const boost::any given = optionValueForInput("set-default-value", argument, parts.at(1), input->getType());
        // The value lies between the input's min and max, as an editor's
        // widget keeps it.
        const Ptv::MVXDataControl::ParamInputStruct record = input->getParamInputStruct();
        // An input need not have either bound. An absent one becomes a null text, and the key is
        // tested before at() is called.
        const QString minText = record.guiProperties().count("min") ? record.guiProperties().at("min") : QString();
        const QString maxText = record.guiProperties().count("max") ? record.guiProperties().at("max") : QString();
        const boost::any kept = clampOptionValue(given, minText, maxText);
        const QString keptText = optionValueText(kept);
        // The user is told only if the range changed the value. The comparison is between
        // converted values, so a different way of writing the same number gives no warning.
        if (!sameOptionValue(given, kept))
            logKestruneWarning(
                QStringLiteral("Option --%1 was given value \"%2\" for input parameter \"%3\", which lies outside "
                               "its range (min \"%4\", max \"%5\"): the value kept is \"%6\".")
                    .arg(QStringLiteral("set-default-value"), parts.at(1), parts.at(0), minText, maxText, keptText));
        if (!input->setDefaultValue(kept))
            throw KestruneSingleProcessingError(
                QStringLiteral("Cannot set the default value of input parameter \"%1\" to \"%2\".")
                    .arg(parts.at(0), parts.at(1)));
    }
}

// The option has three outcomes: off, which leaves the graph alone; a named depth, which becomes
// an absolute constant; and a valid name that yields no depth, which makes the format follow its
// parent.
void Editor_Impl::processSetBitDepth()
{
    if (!given("set-bit-depth"))
        return;
    const QString text = textOption("set-bit-depth");
    const QString lower = text.toLower();
    // Empty text, "0" and "false" in any letter case mean that nothing is to be changed. They are
    // caught before the parser, which gets the text as typed and whose refusals are errors.
    if (text.isEmpty() || lower == QLatin1String("0") || lower == QLatin1String("false"))
        return;
    bool ok = false;
    const BitDepth depth = stringToBitDepth(text, &ok);
    if (!ok)
        throw KestruneProcessingError(
            QStringLiteral("\"%1\" is not a valid format name for --%2").arg(text, QStringLiteral("set-bit-depth")));

    Ptv::MVXDataControl::ParametersController* parameters = m_outputGraph->getParametersController();
    Ptv::MVXDataControl::ParameterController* format =
        parameters ? parameters->getParameterController("format") : nullptr;
    // Checked ahead of both branches, since each of them writes to the parameter: a graph without
    // a "format" parameter, or with one that has no modifier, is refused before anything is
    // changed.
    if (!format || !format->getModifier())
        throw KestruneSingleProcessingError(
            QStringLiteral("The bit depth of graph \"%1\" cannot be changed.").arg(m_outputGraph->getGraphUrl()));
    if (depth) {
        // A fixed depth must not be read as relative to a parent, so the inheritance is made
        // absolute along with the constant.
        format->setFunctionParameterRelativeTo(Ptv::MVXDataControl::InheritanceAbsolute);
        // A boost::any is matched by its exact type, so the depth is cast to unsigned int before
        // it is wrapped.
        if (!format->switchToConstantValue(boost::any(static_cast<unsigned int>(*depth))))
            throw KestruneSingleProcessingError(
                QStringLiteral("The bit depth of graph \"%1\" cannot be changed.").arg(m_outputGraph->getGraphUrl()));
    } else {
        format->setFunctionParameterRelativeTo(Ptv::MVXDataControl::InheritanceRelativeToParent);
    }
}

/// What a run of `switch-to-constant` over many arguments looks up once:
/// each input is found without a walk of the inputs (one removed by an
/// earlier argument is passed over), and the function nodes reading the
/// inputs named come from one walk of the graph. Switching one input adds
/// no reader of another and removes none, so the readers found for an
/// input hold when its turn comes; a name given again is looked for anew.
struct SwitchToConstantLookups
{
    // Has to be built before the first input is switched, because the readers are collected from
    // the graph as it stands now.
    SwitchToConstantLookups(Ptv::MVXDataControl::CompGraphController& graph, const QStringList& arguments)
        : inputs(graph)
    {
        std::unordered_set<std::string> names;
        // Takes the text before the first separator, the same text the caller later gets as the
        // first part: "width@4" and "width" both give "width". The set merges repeated names.
        for (const QString& argument : arguments)
            names.insert(argument.section(presetArgumentSeparator, 0, 0).toStdString());
        for (auto& [name, found] : graph.getNodesUsingVariables(names)) {
            // Held through QPointer, which turns null when the node is destroyed, so takeReaders
            // can notice a reader that has gone since the walk.
            std::vector<QPointer<Ptv::MVXDataControl::FuncNodeController>>& kept = readers[name];
            kept.reserve(std::size_t(found.size()));
            for (Ptv::MVXDataControl::FuncNodeController* reader : found)
                kept.emplace_back(reader);
        }
    }

    /// The readers of the variable found at the start, when this is the
    /// first time it is asked for and they are all still there.
    std::optional<QList<Ptv::MVXDataControl::FuncNodeController*>> takeReaders(const std::string& name)
    {
        // Only the first request for a name is answered from the stored walk. A repeated name gets
        // nullopt, which tells the caller to search the graph again.
        if (!asked.insert(name).second)
            return std::nullopt;
        QList<Ptv::MVXDataControl::FuncNodeController*> list;
        const auto found = readers.find(name);
        // No entry means the walk found no readers. The empty list is a real answer, unlike
        // nullopt, and spares the caller a second walk.
        if (found == readers.end())
            return list;
        for (const QPointer<Ptv::MVXDataControl::FuncNodeController>& reader : found->second) {
            // One vanished reader makes the whole stored list stale, so it is given up rather than
            // returned in part.
            if (!reader)
                return std::nullopt;
            list.append(reader.data());
        }
        readers.erase(found);
        return list;
    }

    // Finds the input for each argument while earlier arguments take inputs out of the graph.
    Ptv::MVXDataControl::GraphItemIndex inputs;
    // Readers by variable name from the single walk. An entry is erased once it has been handed
    // out.
    std::unordered_map<std::string, std::vector<QPointer<Ptv::MVXDataControl::FuncNodeController>>> readers;
    // Names already requested. It is kept apart from the readers, since an erased entry would
    // otherwise look like a variable without readers.
    std::unordered_set<std::string> asked;
};

void Editor_Impl::processSwitchToConstant()
{
    if (!given("switch-to-constant"))
        return;
    const QStringList arguments = listOption("switch-to-constant");
    SwitchToConstantLookups lookups(*m_outputGraph, arguments);
    for (const QString& argument : arguments) {
        const QStringList parts = argument.split(presetArgumentSeparator, Qt::KeepEmptyParts);
        // One part means the input's default value is used, two parts give the value. "width@" has
        // two parts, but its empty text also leads to the default value.
        if (parts.size() > 2)
            throw KestruneProcessingError(
                QStringLiteral("Option --%1 was given argument \"%2\" but it can have at most one separator %3, "
                               "not %4.")
                    .arg(QStringLiteral("switch-to-constant"), argument, QString(presetArgumentSeparator),
                         QString::number(parts.size() - 1)));
        switchInputToConstant(parts.at(0), parts.size() == 2 ? parts.at(1) : QString(), argument, &lookups);
    }
}

} // namespace ProgramCommand

namespace ProgramCommand {

namespace {

// The constant function node that takes the place of a node reading an
// input: get_bool .. get_float4 give const_bool .. const_float4, get_string
// gives const_string; -1 for any other node.
int constantKindOfReader(int readerKind)
{
    using namespace Ptv::MVXData::Desc;
    // Carries the offset within the get range over to the const range: the kind two past
    // FUNCTION_GET_BOOL becomes the one two past FUNCTION_CONST_BOOL. This holds only while both
    // ranges list their types in the same order without gaps.
    if (readerKind >= FUNCTION_GET_BOOL && readerKind <= FUNCTION_GET_FLOAT4)
        return readerKind - FUNCTION_GET_BOOL + FUNCTION_CONST_BOOL;
    if (readerKind == FUNCTION_GET_STRING)
        return FUNCTION_CONST_STRING;
    return -1;
}

} // namespace

// Removes an input and puts a constant in place of every node that read it. The lookups are
// optional: without them, the input and its readers are found by asking the graph directly.
void Editor_Impl::switchInputToConstant(const QString& identifier, const QString& valueText, const QString& argument,
                                        SwitchToConstantLookups* lookups)
{
    Ptv::MVXDataControl::InputsController* inputs = m_outputGraph->getInputsController();
    TweakInputController* input = !inputs   ? nullptr
                                  : lookups ? lookups->inputs.findValueInput(identifier)
                                            : inputs->findInputByIdentifierText(identifier);
    if (!input)
        throw KestruneSingleProcessingError(
            QStringLiteral("Cannot find input parameter with identifier \"%1\"").arg(identifier));
    // A null argument means the caller had none to pass, so one is put together for the error
    // message, such as "width@4". An argument that is empty but not null is kept as it is.
    const QString argumentText = argument.isNull() ? identifier + presetArgumentSeparator + valueText : argument;
    // The value is taken while the input is still part of the graph; after the removal below, the
    // input pointer is not used again.
    const boost::any constant = valueText.isEmpty()
        ? input->getDefaultValue()
        : optionValueForInput("switch-to-constant", argumentText, valueText, input->getType());

    const std::string name = identifier.toStdString();
    std::optional<QList<Ptv::MVXDataControl::FuncNodeController*>> kept =
        lookups ? lookups->takeReaders(name) : std::nullopt;
    // Tests whether a list was handed over, not whether it has entries: an empty stored list is
    // used as it is, and only nullopt causes a new walk.
    const QList<Ptv::MVXDataControl::FuncNodeController*> readers =
        kept ? std::move(*kept) : m_outputGraph->getNodesUsingVariable(name);
    inputs->removeTweakInput(input);

    // Each reader is replaced inside its own function graph: the constant is created, given its
    // value and position and linked to everything the reader fed, and only then is the reader
    // removed.
    for (Ptv::MVXDataControl::FuncNodeController* reader : readers) {
        Ptv::MVXDataControl::FuncGraphController* function = reader->getFuncGraphController();
        const int kind = constantKindOfReader(reader->getFunctionKind());
        // A node kind without a matching constant, or a reader outside any function graph, leaves
        // this null and ends in the error below.
        Ptv::MVXDataControl::FuncNodeController* replacement =
            function && kind >= 0 ? function->addFunctionNode(kind) : nullptr;
        if (!replacement)
            throw KestruneSingleProcessingError(
                QStringLiteral("--%1 cannot replace a node reading input \"%2\" by a constant.")
                    .arg(QStringLiteral("switch-to-constant"), identifier));
        // The constant has the input's type, but the new node's type follows the reader's kind. If
        // the two disagree, the failed cast is reported as a processing error that names the
        // input.
        try {
            replacement->setConstantValue(constant);
        } catch (const boost::bad_any_cast&) {
            throw KestruneSingleProcessingError(
                QStringLiteral("--%1 cannot give the value of input \"%2\" to a node of another type.")
                    .arg(QStringLiteral("switch-to-constant"), identifier));
        }
        replacement->setPosition(reader->getPosition());

        // The targets are gathered into a list of their own before any link is made, so the loop
        // that relinks them does not depend on the reader's connections staying unchanged.
        QList<Ptv::MVXDataControl::InputConnectorController*> fed;
        for (Ptv::MVXDataControl::OutputConnectorController* output : reader->getOutputConnectorControllers())
            fed += output->getConnectedInputs();
        const auto& outputs = replacement->getOutputConnectorControllers();
        for (Ptv::MVXDataControl::InputConnectorController* target : fed) {
            // All targets are linked to the first output of the constant. A constant without
            // outputs is an error only if the reader fed something.
            if (outputs.isEmpty() || !Ptv::MVXDataControl::GraphController::createLink(outputs.first(), target))
                throw KestruneSingleProcessingError(
                    QStringLiteral("--%1 cannot link the constant of input \"%2\".")
                        .arg(QStringLiteral("switch-to-constant"), identifier));
        }
        // The output role is handed over while the reader still exists, because the reader itself
        // is asked whether it holds that role.
        if (reader->isGraphOutputNode())
            function->setOutputNode(replacement);
        function->removeNode(reader, false);
    }
}

} // namespace ProgramCommand

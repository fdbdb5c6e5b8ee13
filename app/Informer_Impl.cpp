#include "app/Informer_Impl.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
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
#include "mvxdata/content/PresetInput.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/content/ParamInputStruct.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/package/PackageController.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/params/EntryInputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/PresetInputController.h"
#include "mvxdatacontrol/params/TweakInputController.h"
#include "program/StdOutput.h"

namespace ProgramCommand {

using Ptv::Data::Color;
using Ptv::Data::Vec;

namespace {

void informerAppendDecimal(std::string& text, int value)
{
    std::array<char, 12> digits;
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    text.append(digits.data(), std::size_t(end - digits.data()));
}

/// Powers of ten from 1e-45 to 1e45, the nearest doubles.
double informerPowerOfTen(int exponent)
{
    static const std::array<double, 91> powers = [] {
        std::array<double, 91> table{};
        for (int i = 0; i < 91; ++i)
            table[std::size_t(i)] = std::pow(10.0, double(i - 45));
        return table;
    }();
    return powers[std::size_t(exponent + 45)];
}

/// Appends the float in the "g" form with six digits, computed in double
/// precision; false, and `text` unchanged, when that cannot be sure of the
/// correctly rounded digits. A normal float scaled by a power of ten into
/// [1e5, 1e6) is off by far less than 1e-9 there, so its rounding to a
/// whole number is the exact one unless the value lies within 1e-6 of a
/// halfway point: those (the exact ties among them, which Qt rounds up),
/// the subnormals, zeros, infinities and not-a-numbers are left to the
/// caller.
bool informerAppendRoundedFloat(std::string& text, float value)
{
    if (!std::isnormal(value))
        return false;
    const double magnitude = std::fabs(double(value));
    int binaryExponent = 0;
    std::frexp(magnitude, &binaryExponent);
    // 10^exponent <= magnitude < 10^(exponent + 2)
    int exponent = int(std::floor(double(binaryExponent - 1) * 0.30102999566398120));
    double scaled = magnitude * informerPowerOfTen(5 - exponent);
    if (scaled >= 1e6) {
        ++exponent;
        scaled = magnitude * informerPowerOfTen(5 - exponent);
    }
    if (scaled < 99999.5 || scaled >= 1e6)
        return false;
    const double lower = std::floor(scaled);
    const double fraction = scaled - lower;
    if (std::fabs(fraction - 0.5) < 1e-6)
        return false;
    std::uint32_t number = std::uint32_t(lower) + (fraction > 0.5 ? 1u : 0u);
    // Rounded up to the next power of ten.
    if (number == 1000000u) {
        number = 100000u;
        ++exponent;
    }
    std::array<char, 6> digits;
    for (std::size_t i = digits.size(); i-- > 0;) {
        digits[i] = char('0' + number % 10u);
        number /= 10u;
    }
    std::size_t count = digits.size();
    while (count > 1 && digits[count - 1] == '0')
        --count;

    if (value < 0.0f)
        text.push_back('-');
    if (exponent < -4 || exponent >= 6) {
        text.push_back(digits[0]);
        if (count > 1) {
            text.push_back('.');
            text.append(digits.data() + 1, count - 1);
        }
        text.push_back('e');
        text.push_back(exponent < 0 ? '-' : '+');
        const int size = exponent < 0 ? -exponent : exponent;
        if (size < 10)
            text.push_back('0');
        informerAppendDecimal(text, size);
    } else if (exponent < 0) {
        text.append("0.");
        text.append(std::size_t(-exponent - 1), '0');
        text.append(digits.data(), count);
    } else {
        const std::size_t integerDigits = std::size_t(exponent) + 1;
        for (std::size_t i = 0; i < integerDigits; ++i)
            text.push_back(i < count ? digits[i] : '0');
        if (count > integerDigits) {
            text.push_back('.');
            text.append(digits.data() + integerDigits, count - integerDigits);
        }
    }
    return true;
}

/// The text of a float as the report writes it: QString::number's "g"
/// form with six digits.
void informerAppendFloat(std::string& text, float value)
{
    if (informerAppendRoundedFloat(text, value))
        return;
    // Zero is "0" whatever its sign, as Qt writes it. Other values: the
    // standard conversion gives the same correctly rounded digits except
    // where the value lies exactly halfway (Qt rounds such a tie up, the
    // standard conversion to even) and for a not-a-number (Qt writes no
    // sign). A value whose seven-digit form ends in 5 may be a tie: it,
    // the infinities and the not-a-numbers take Qt's way.
    const double number = double(value);
    if (number == 0.0) {
        text.push_back('0');
        return;
    }
    if (std::isfinite(number)) {
        std::array<char, 32> digits;
        const auto seven =
            std::to_chars(digits.data(), digits.data() + digits.size(), number, std::chars_format::scientific, 6);
        const auto mantissaEnd = std::find(digits.data(), seven.ptr, 'e');
        if (seven.ec == std::errc() && mantissaEnd != digits.data() && *(mantissaEnd - 1) != '5') {
            const auto six =
                std::to_chars(digits.data(), digits.data() + digits.size(), number, std::chars_format::general, 6);
            if (six.ec == std::errc()) {
                text.append(digits.data(), std::size_t(six.ptr - digits.data()));
                return;
            }
        }
    }
    const QString qtNumber = QString::number(number, 'g', 6);
    for (const QChar c : qtNumber)
        text.push_back(char(c.unicode()));
}

template <typename T>
void informerAppendInteger(std::string& text, T value)
{
    std::array<char, 24> digits;
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    text.append(digits.data(), std::size_t(end - digits.data()));
}

/// The components of an int or float vector, separated by commas.
template <typename T, int N>
void informerAppendVector(std::string& text, const Vec<T, N>& vector)
{
    for (int i = 0; i < N; ++i) {
        if (i > 0)
            text.push_back(',');
        if constexpr (std::is_same_v<T, float>)
            informerAppendFloat(text, vector[i]);
        else
            informerAppendInteger(text, vector[i]);
    }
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

constexpr const char* informerCannotPrint = "(Cannot print default value)";

/// Appends the text of a value for its type flag (a text value as its
/// bytes, between double quotes).
void informerAppendValue(std::string& text, const boost::any& value, unsigned int flags)
{
    switch (flags) {
    case 0x4:
        if (const auto* flag = boost::any_cast<bool>(&value)) {
            text.push_back(*flag ? '1' : '0');
            return;
        }
        break;
    case 0x10:
        if (const auto* vector = boost::any_cast<Vec<int, 1>>(&value)) {
            informerAppendInteger(text, static_cast<unsigned int>((*vector)[0]));
            return;
        }
        if (const auto* number = boost::any_cast<unsigned int>(&value)) {
            informerAppendInteger(text, *number);
            return;
        }
        break;
    case 0x20:
        if (const auto* vector = boost::any_cast<Vec<int, 2>>(&value)) {
            informerAppendVector(text, *vector);
            return;
        }
        break;
    case 0x40:
        if (const auto* vector = boost::any_cast<Vec<int, 3>>(&value)) {
            informerAppendVector(text, *vector);
            return;
        }
        break;
    case 0x80:
        if (const auto* vector = boost::any_cast<Vec<int, 4>>(&value)) {
            informerAppendVector(text, *vector);
            return;
        }
        break;
    case 0x100:
        if (const auto* vector = boost::any_cast<Vec<float, 1>>(&value)) {
            informerAppendFloat(text, (*vector)[0]);
            return;
        }
        if (const auto* number = boost::any_cast<float>(&value)) {
            informerAppendFloat(text, *number);
            return;
        }
        break;
    case 0x200:
        if (const auto* vector = boost::any_cast<Vec<float, 2>>(&value)) {
            informerAppendVector(text, *vector);
            return;
        }
        break;
    case 0x400:
        if (const auto* vector = informerFloatVector<3>(value)) {
            informerAppendVector(text, *vector);
            return;
        }
        break;
    case 0x800:
        if (const auto* vector = informerFloatVector<4>(value)) {
            informerAppendVector(text, *vector);
            return;
        }
        break;
    case 0x4000:
    case 0x8000:
        if (const auto* string = boost::any_cast<std::string>(&value)) {
            text.push_back('"');
            text.append(*string);
            text.push_back('"');
            return;
        }
        break;
    default:
        break;
    }
    text.append(informerCannotPrint);
}

bool informerIsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

/// The report name of a value-type flag.
const char* informerTypeName(unsigned int flags)
{
    switch (flags) {
    case 0x1:
        return "COLOR";
    case 0x2:
        return "GRAYSCALE";
    case 0x4:
        return "BOOLEAN";
    case 0x10:
        return "INTEGER1";
    case 0x20:
        return "INTEGER2";
    case 0x40:
        return "INTEGER3";
    case 0x80:
        return "INTEGER4";
    case 0x100:
        return "FLOAT1";
    case 0x200:
        return "FLOAT2";
    case 0x400:
        return "FLOAT3";
    case 0x800:
        return "FLOAT4";
    case 0x4000:
        return "STRING";
    default:
        return "Unknown type";
    }
}

/// The names of the widget options the report prints, made once rather
/// than for every lookup.
struct InformerPropertyKeys
{
    std::string interpretation{"valueInterpretation"};
    std::string min{"min"};
    std::string max{"max"};
    std::string clamp{"clamp"};
    std::string step{"step"};
    std::array<std::string, 4> labels{"label0", "label1", "label2", "label3"};
    std::string parameters{"parameters"};
};

const InformerPropertyKeys& informerPropertyKeys()
{
    static const InformerPropertyKeys keys;
    return keys;
}

/// Prints a line put together as bytes when it is ASCII; otherwise the
/// line the function makes of the Unicode texts of what it holds (each
/// text with bytes past ASCII read as UTF-8 on its own, invalid sequences
/// replaced).
template <typename UnicodeLine>
void informerPrint(Ptv::Program::IndentedOutput& output, const std::string& line, const UnicodeLine& unicodeLine)
{
    if (informerIsAscii(line))
        output.printUtf8Lines(line);
    else
        output.printLines(unicodeLine());
}

/// Appends a Unicode text when it is ASCII; false, and `text` left
/// unfinished, when it is not.
bool informerAppendAscii(std::string& text, const QString& unicode)
{
    for (const QChar c : unicode) {
        if (c.unicode() >= 0x80)
            return false;
        text.push_back(char(c.unicode()));
    }
    return true;
}

} // namespace

Informer_Impl::Informer_Impl(Services* services)
    : AbstractKestruneCommand_Impl(services)
{
    output.setUnit("  ");
    // A line at a time would be a write to the system per line: the report
    // of an input leaves in the stream's blocks and is flushed and checked
    // once it is whole.
    output.setFlushEachLine(false);
}

void Informer_Impl::loadPackages(const QStringList& inputs)
{
    Ptv::MVXDataControl::PackagesListManager& packagesList = *services()->packagesList();
    if (loadPackagesWithDependencies(packagesList, inputs, aliases(), false) != 0)
        throw KestruneProcessingError("At least one input file cannot be correctly loaded.");
}

QString Informer_Impl::typeName(unsigned int flags)
{
    return QString::fromLatin1(informerTypeName(flags));
}

QString Informer_Impl::valueToText(const boost::any& value, unsigned int flags)
{
    if (flags == 0x4000 || flags == 0x8000) {
        // A text of any bytes reads as UTF-8 (invalid sequences replaced).
        if (const auto* text = boost::any_cast<std::string>(&value))
            return QStringLiteral("\"%3\"").arg(QString::fromStdString(*text));
    }
    std::string text;
    informerAppendValue(text, value, flags);
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

ProcessedPackage Informer_Impl::processInput(const QString& inputPath, const QString&, const PackageBox& package)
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
    // A report cut short is no report: the run fails, and the inputs still
    // to come are not read for a stream that takes nothing.
    if (!Ptv::Program::checkStdout(QStringLiteral("the report of %1").arg(inputPath)))
        throw KestruneProcessingError("The report could not be written.");
    return ProcessedPackage();
}

// Lines are put together as bytes in `m_line`; a line with a byte past
// ASCII goes through the Unicode text of the report instead, so that
// every text of it is read and replaced as before.

void Informer_Impl::printInputs(const Ptv::MVXDataControl::InputsController* inputs)
{
    if (!inputs)
        return;
    for (const Ptv::MVXDataControl::EntryInputController* input : inputs->getEntryInputs()) {
        const unsigned int type = input->getType();
        m_line.assign("INPUT ").append(input->getIdentifierStdString()).append(" ").append(informerTypeName(type));
        informerPrint(output, m_line,
                      [&] { return QStringLiteral("INPUT %1 %2").arg(input->getIdentifier(), typeName(type)); });
    }
}

void Informer_Impl::printInputParameters(const Ptv::MVXDataControl::InputsController* inputs, bool hideDetails)
{
    if (!inputs)
        return;
    for (const Ptv::MVXDataControl::TweakInputController* input : inputs->getInputs()) {
        const unsigned int type = input->getType();
        m_line.assign("INPUT ").append(input->getIdentifierStdString()).append(" ").append(informerTypeName(type));
        informerPrint(output, m_line,
                      [&] { return QStringLiteral("INPUT %1 %2").arg(input->getIdentifier(), typeName(type)); });
        if (hideDetails)
            continue;
        output.increaseIndent();
        const boost::any defaultValue = input->getDefaultValue();
        m_line.assign("DEFAULT ");
        informerAppendValue(m_line, defaultValue, type);
        informerPrint(output, m_line,
                      [&] { return QStringLiteral("DEFAULT %3").arg(valueToText(defaultValue, type)); });
        const Ptv::MVXDataControl::ParamInputStruct record = input->getParamInputStruct();
        const auto& properties = record.guiProperties();
        const InformerPropertyKeys& keys = informerPropertyKeys();
        const auto line = [this, &properties](const std::string& key, const char* prefix) {
            const auto found = properties.find(key);
            if (found == properties.end())
                return;
            m_line.assign(prefix);
            if (informerAppendAscii(m_line, found->second))
                output.printUtf8Lines(m_line);
            else
                output.printLines(QString::fromLatin1(prefix) + found->second);
        };
        line(keys.interpretation, "INTERPRETATION ");
        line(keys.min, "MIN ");
        line(keys.max, "MAX ");
        line(keys.clamp, "CLAMP ");
        line(keys.step, "STEP ");
        m_line.assign("    LABELS");
        bool anyLabel = false;
        bool ascii = true;
        for (const std::string& key : keys.labels) {
            const auto found = properties.find(key);
            if (found == properties.end())
                continue;
            anyLabel = true;
            m_line.append(" \"");
            ascii = ascii && informerAppendAscii(m_line, found->second);
            m_line.push_back('"');
        }
        if (anyLabel && ascii) {
            output.printUtf8Lines(m_line);
        } else if (anyLabel) {
            QString labels;
            for (const std::string& key : keys.labels) {
                const auto found = properties.find(key);
                if (found != properties.end())
                    labels += QStringLiteral(" \"%1\"").arg(found->second);
            }
            output.printLines(QStringLiteral("    LABELS") + labels);
        }
        const auto parameters = properties.find(keys.parameters);
        if (parameters != properties.end()) {
            m_line.assign("PARAMS \"");
            if (informerAppendAscii(m_line, parameters->second)) {
                m_line.push_back('"');
                output.printUtf8Lines(m_line);
            } else {
                output.printLines(QStringLiteral("PARAMS \"%1\"").arg(parameters->second));
            }
        }
        output.decreaseIndent();
    }
}

void Informer_Impl::printOutputs(const Ptv::MVXData::Content::Graph& graph)
{
    // An output's identifier as its controller gives it; the controller
    // itself, which listens to the output and its usages, is not made for
    // a line.
    for (Ptv::Data::BaseObject* child : graph.graphOutputs) {
        const std::string& identifier = static_cast<Ptv::MVXData::Content::GraphOutput*>(child)->identifier.value();
        m_line.assign("OUTPUT ").append(identifier);
        informerPrint(output, m_line,
                      [&] { return QStringLiteral("OUTPUT %1").arg(QString::fromStdString(identifier)); });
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
    // A preset's label and user tags as its controller gives them, and
    // each preset input through its own controller; the preset controller,
    // which follows the preset's inputs, is not made for a report.
    for (Ptv::Data::BaseObject* child : graph.presets) {
        const auto* preset = static_cast<const Ptv::MVXData::Content::Preset*>(child);
        const std::string& label = preset->label.value();
        m_line.assign("PRESET \"").append(label).push_back('"');
        informerPrint(output, m_line,
                      [&] { return QStringLiteral("PRESET \"%1\"").arg(QString::fromStdString(label)); });
        if (hideDetails)
            continue;
        output.increaseIndent();
        for (Ptv::Data::BaseObject* item : preset->presetInputs) {
            const Ptv::MVXDataControl::PresetInputController input(
                Ptv::MVXDataControl::PresetInputController::PresetInputBox(
                    static_cast<Ptv::MVXData::Content::PresetInput*>(item)));
            const boost::any value = input.getValue();
            const unsigned int type = input.getType();
            m_line.assign("INPUT ").append(input.getIdentifier()).push_back(' ');
            informerAppendValue(m_line, value, type);
            informerPrint(output, m_line, [&] {
                return QStringLiteral("INPUT %1 %2")
                    .arg(QString::fromStdString(input.getIdentifier()), valueToText(value, type));
            });
        }
        const std::string& userTags = preset->userTags.value();
        if (!userTags.empty()) {
            m_line.assign("ATTR userTags \"").append(userTags).push_back('"');
            informerPrint(output, m_line,
                          [&] { return QStringLiteral("ATTR userTags \"%1\"").arg(QString::fromStdString(userTags)); });
        }
        output.decreaseIndent();
    }
}

} // namespace ProgramCommand

/*
 * Turns the node library's records into line-based text and reads the golden file which that text
 * is compared with. The larger dumps build on the smaller ones: parametersSet calls parameter,
 * which calls defaultValue, and the records' strings pass through quote so that they cannot break
 * a line. The functions share no state of their own; those without an argument ask the library's
 * instances and static functions. Several walk a fixed range of numbers instead of a list, so
 * values next to the valid ones are asked for too. A change of format here also changes what the
 * golden sections must hold.
 */
#include "NodeLibraryDump.h"

#include <fstream>
#include <sstream>

#include <QString>

#include "data/Color.h"
#include "data/Vec.h"
#include "mvxdata/desc/AtomicNodeColor.h"
#include "mvxdata/desc/DescFlags.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/Function.h"
#include "mvxdata/desc/Functions.h"
#include "mvxdata/desc/GUIObjectMarkup.h"
#include "mvxdata/desc/OutputComponents.h"
#include "mvxdata/desc/OutputUsage.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdata/desc/StaticVariables.h"
#include "mvxdata/desc/UsageColorSpace.h"

using namespace Ptv::MVXData::Desc;

namespace DescDump {

namespace {

// The cast shows a negative value as its bit pattern: with a 32-bit int, -1 gives 0xffffffff,
// while 0 gives 0x0.
std::string hex(int value)
{
    std::ostringstream out;
    out << "0x" << std::hex << static_cast<unsigned>(value);
    return out.str();
}

// Nine significant digits are enough to tell any two floats apart, and 'g' drops trailing zeros:
// 1.0f gives 1 and 0.1f gives 0.100000001. QString::number does not follow the user's locale, so
// the decimal sign stays a point.
std::string number(float value)
{
    return QString::number(static_cast<double>(value), 'g', 9).toStdString();
}

// The pointer form of any_cast gives null unless the holder is exactly Vec<T, N>. On a miss text
// is left untouched, which lets defaultValue try one type after another with ||.
template <typename T, int N>
bool vecText(const boost::any& value, const char* typeName, std::string& text)
{
    const auto* vec = boost::any_cast<Ptv::Data::Vec<T, N>>(&value);
    if (!vec)
        return false;
    text = std::string("Vec<") + typeName + "," + std::to_string(N) + ">(";
    for (int i = 0; i < N; ++i) {
        if (i)
            text += ",";
        // std::to_string would print a float with six fixed decimals and lose small differences,
        // so floats go through number().
        if constexpr (std::is_same_v<T, float>)
            text += number((*vec)[i]);
        else
            text += std::to_string((*vec)[i]);
    }
    text += ")";
    return true;
}

template <int N>
bool colorText(const boost::any& value, std::string& text)
{
    const auto* color = boost::any_cast<Ptv::Data::Color<Ptv::Data::Vec<float, N>>>(&value);
    if (!color)
        return false;
    // Boxes the inner vector again so that vecText can write it. A colour (1,0,0) with book id 5
    // and spot colour id "a" ends up as Color<Vec<float,3>(1,0,0);5,"a">.
    vecText<float, N>(boost::any(color->value), "float", text);
    text = "Color<" + text + ";" + std::to_string(color->spotColorBookId) + ","
        + quote(color->spotColorId) + ">";
    return true;
}

// Writes one line per entry in the map's own order, and nothing at all for an empty map. The
// caller's indent places the lines under their record.
std::string properties(const Properties& map, const char* indent)
{
    std::string text;
    for (const auto& [key, value] : map)
        text += std::string(indent) + "property " + quote(key) + "=" + quote(value.toStdString())
            + "\n";
    return text;
}

} // namespace

// The surrounding quotes make an empty text and outer spaces visible. Escaping the line feed
// matters most, as readGolden and the comparison work line by line: a label of two lines stays on
// one, with \n between them. Other characters pass through unchanged.
std::string quote(const std::string& text)
{
    std::string result = "\"";
    for (char c : text) {
        switch (c) {
        case '\\': result += "\\\\"; break;
        case '"': result += "\\\""; break;
        case '\t': result += "\\t"; break;
        case '\n': result += "\\n"; break;
        case '\r': result += "\\r"; break;
        default: result += c; break;
        }
    }
    return result + "\"";
}

// any_cast matches the exact type held, so at most one of the attempts succeeds and their order
// does not affect the result. An unsigned default and a Vec<int,1> therefore stay distinct in the
// dump.
std::string defaultValue(const boost::any& value)
{
    if (value.empty())
        return "none";
    if (const auto* b = boost::any_cast<bool>(&value))
        return *b ? "bool(true)" : "bool(false)";
    if (const auto* u = boost::any_cast<unsigned int>(&value))
        return "unsigned(" + std::to_string(*u) + ")";
    if (const auto* s = boost::any_cast<std::string>(&value))
        return "string(" + quote(*s) + ")";
    std::string text;
    // The || chain stops at the first type that fits, and by then text has been filled in.
    if (vecText<int, 1>(value, "int", text) || vecText<int, 2>(value, "int", text)
        || vecText<int, 3>(value, "int", text) || vecText<int, 4>(value, "int", text)
        || vecText<float, 1>(value, "float", text) || vecText<float, 2>(value, "float", text)
        || vecText<float, 3>(value, "float", text) || vecText<float, 4>(value, "float", text)
        || colorText<3>(value, text) || colorText<4>(value, text))
        return text;
    // Other holders are named by the compiler's own type name, which differs between compilers. A
    // default held as const char* also lands here, since the cast above asks for std::string.
    return std::string("unknown(") + value.type().name() + ")";
}

// The first line holds the identifier, type, flags and default; texts, properties and enum items
// follow as indented lines. Items keep their stored order, so a reordered dropdown changes the
// dump.
std::string parameter(const Parameter& p)
{
    std::string text = "parameter " + quote(p.identifier) + " type=" + std::to_string(p.type)
        + " connectable=" + (p.isConnectable ? "1" : "0") + " flags=" + hex(p.flags)
        + " default=" + defaultValue(p.defaultValue) + "\n";
    text += "  label=" + quote(p.label) + "\n";
    text += "  description=" + quote(p.description) + "\n";
    text += properties(p.properties, "  ");
    for (const Parameter::EnumItem& item : p.enumItems) {
        text += "  item " + std::to_string(item.value) + " " + quote(item.identifier)
            + " flags=" + hex(item.flags) + " label=" + quote(item.label)
            + " description=" + quote(item.description) + "\n";
    }
    return text;
}

std::string parametersSet(const ParametersSet& set)
{
    // A set without a main input prints mainInput="", so the null pointer is tested before its
    // identifier is read.
    std::string text = "set " + quote(set.identifier) + " kind=" + std::to_string(set.kind)
        + " flags=" + hex(set.flags) + " structName=" + quote(set.structName)
        + " mainInput=" + quote(set.mainInput ? set.mainInput->identifier : std::string()) + "\n";
    text += "  label=" + quote(set.label) + " description=" + quote(set.description) + "\n";
    // Parameters are dumped in the order of the set, which makes that order part of the golden
    // text.
    for (const Parameter* p : set.parameters)
        text += parameter(*p);
    return text;
}

std::string filterRegistry(const Filters& filters)
{
    std::string text;
    // Asking by kind also reaches filters that the table leaves out. The range goes one past
    // either end of the kinds in use, so a filter registered at -1 or 27 would add a line. A kind
    // above 27 shows up only once this bound is raised.
    for (int kind = -1; kind <= 27; ++kind) {
        const auto filter = filters.getFilter(kind);
        if (!filter)
            continue;
        // Compares pointers, so listed=1 means that the table holds this very filter under its
        // identifier. An unlisted one such as "motionblur" is found by kind but gives listed=0.
        const bool listed = filters.getTable().find(filter->identifier) == filter;
        text += "filter " + std::to_string(filter->kind) + " " + quote(filter->identifier)
            + " label=" + quote(filter->label) + " shortLabel=" + quote(filter->shortLabel)
            + " outputTypes=" + std::to_string(filter->outputTypes) + " flags="
            + hex(filter->flags) + " listed=" + (listed ? "1" : "0") + "\n";
    }
    return text;
}

// Follows the order of registry.functions(), so moving a function changes the dump even when its
// record stays the same.
std::string functions(const Functions& registry)
{
    std::string text;
    for (const auto& f : registry.functions()) {
        std::string templates;
        // The text is empty only before the first mask, so commas fall between masks: 1 and 2 give
        // "1,2", and no masks give "[]" below.
        for (int mask : f->templateTypes)
            templates += (templates.empty() ? "" : ",") + std::to_string(mask);
        text += "function " + quote(f->identifier) + " kind=" + std::to_string(f->kind)
            + " output=" + std::to_string(f->outputType) + " value=" + std::to_string(f->valueType)
            + " flags=" + hex(f->flags) + " templates=[" + templates + "] category="
            + quote(f->category) + " label=" + quote(f->label) + "\n";
        text += "  description=" + quote(f->description) + "\n";
        for (const Function::Input& input : f->inputs) {
            text += "  input " + quote(input.identifier) + " types=" + std::to_string(input.types)
                + " flags=" + hex(input.flags) + " label=" + quote(input.label)
                + " description=" + quote(input.description) + "\n";
        }
        text += properties(f->properties, "  ");
    }
    return text;
}

std::string systemVariables()
{
    const StaticVariables* table = StaticVariables::instance();
    std::string text;
    int position = 0;
    for (const auto& v : table->getVariables()) {
        text += "variable " + std::to_string(position++) + " " + quote(v.name) + " type="
            + std::to_string(v.type) + " contexts=" + std::to_string(v.contexts)
            + " code=" + std::to_string(v.code) + "\n";
    }
    // Dumps the lookup by name beside the list itself, so an index that disagrees with the
    // position printed above can be seen.
    for (const auto& [name, index] : table->getIndex())
        text += "index " + quote(name) + "=" + std::to_string(index) + "\n";
    return text;
}

std::string nodeColors()
{
    std::string text;
    for (int kind = -1; kind <= 27; ++kind) {
        // Starting at -1 shows whether a call wrote to its outputs: a kind that leaves them alone
        // prints rgba=-1,-1,-1,-1. Unlike filterRegistry, this loop prints a line for each kind,
        // found or not.
        int r = -1, g = -1, b = -1, a = -1;
        const bool ok = getAtomicNodeColor(static_cast<FiltersEnum>(kind), r, g, b, a);
        text += "colour " + std::to_string(kind) + " rgba=" + std::to_string(r) + ","
            + std::to_string(g) + "," + std::to_string(b) + "," + std::to_string(a)
            + " result=" + (ok ? "1" : "0") + "\n";
    }
    return text;
}

std::string outputUsages()
{
    const OutputUsage* usages = OutputUsage::instance();
    const OutputComponents* components = OutputComponents::instance();
    // The colour space lookups below are static and take this list as an argument, so each of them
    // works on the same names.
    const auto& table = OutputUsage::colorSpaceNames();
    std::string text = "defaultUsage " + quote(usages->getDefaultUsage())
        + " defaultComponents=" + quote(components->getDefaultComponents()) + "\n";
    for (const std::string& set : components->getComponentSets())
        text += "components " + quote(set) + "\n";
    for (const std::string& name : table)
        text += "colorSpaceNames " + quote(name) + "\n";
    // Covers -1 to 6, so the table also fixes the name and code given for a negative index.
    for (int index = -1; index <= 6; ++index) {
        text += "colorSpace " + std::to_string(index) + " name="
            + quote(OutputUsage::colorSpaceName(table, index))
            + " code=" + std::to_string(OutputUsage::toColorSpaceCode(index)) + "\n";
    }
    const auto& names = usages->getUsageNames();
    // The two colour spaces, parted by "/", are the answers for false and true of the last
    // argument. The later loops write them in the same order.
    for (std::size_t i = 0; i < names.size(); ++i) {
        text += "usage " + std::to_string(i) + " " + quote(names[i]) + " colorSpace="
            + quote(OutputUsage::defaultColorSpace(table, names[i], false)) + "/"
            + quote(OutputUsage::defaultColorSpace(table, names[i], true)) + "\n";
    }
    // These names go through the same call as real usages and record what it answers for them;
    // "Diffuse" differs from "diffuse" only in its capital.
    for (const char* name : {"IOR", "any", "Diffuse", ""}) {
        text += "nonUsage " + quote(name) + " colorSpace="
            + quote(OutputUsage::defaultColorSpace(table, name, false)) + "/"
            + quote(OutputUsage::defaultColorSpace(table, name, true)) + "\n";
    }
    // Here the usage is picked by number and not by name, with -1 as the negative case.
    for (int kind = -1; kind <= 55; ++kind) {
        text += "kind " + std::to_string(kind) + " code="
            + std::to_string(OutputUsage::toUsageCode(kind))
            + " channel=" + std::to_string(OutputUsage::channelType(kind)) + " colorSpace="
            + quote(OutputUsage::defaultColorSpaceForKind(table, kind, false)) + "/"
            + quote(OutputUsage::defaultColorSpaceForKind(table, kind, true)) + "\n";
    }
    return text;
}

// The counterpart of outputUsages for numeric codes. Codes are unsigned, so the loops start at 0
// and have no negative case; they give 57 usage lines followed by 8 colour space lines.
std::string usageColorSpaceCodes()
{
    std::string text;
    for (unsigned code = 0; code <= 56; ++code) {
        text += "usage " + std::to_string(code) + " " + quote(usageCodeName(code))
            + " colorSpace=" + std::to_string(defaultColorSpaceCode(code, false)) + "/"
            + std::to_string(defaultColorSpaceCode(code, true)) + "\n";
    }
    for (unsigned code = 0; code <= 7; ++code)
        text += "colorSpace " + std::to_string(code) + " " + quote(colorSpaceCodeName(code)) + "\n";
    return text;
}

std::string markupNames()
{
    std::string text;
    for (int value : {-1, 0, 1, 2})
        text += "toString " + std::to_string(value) + " "
            + quote(GUIObject::toString(static_cast<GUIObject::TextMarkup>(value))) + "\n";
    // Variants of "html" in case, spacing and length record how strictly fromString matches.
    for (const char* name : {"none", "html", "", "HTML", "html ", " html", "htm"})
        text += "fromString " + quote(name) + " "
            + std::to_string(GUIObject::fromString(name)) + "\n";
    return text;
}

// A file that cannot be opened gives an empty map and no error here; expectSection then reports
// the section as absent.
std::map<std::string, std::string> readGolden(const std::string& path)
{
    std::map<std::string, std::string> sections;
    std::ifstream in(path);
    std::string line;
    // Null until the first section line, so text before it is dropped. The pointer stays valid
    // while sections are added, because std::map does not move its elements.
    std::string* current = nullptr;
    while (std::getline(in, line)) {
        // "[]" is too short to be a heading and counts as content. For "[functions]", 11
        // characters long, substr(1, 9) gives "functions". A heading that comes twice goes on
        // filling the same section.
        if (line.size() > 2 && line.front() == '[' && line.back() == ']') {
            current = &sections[line.substr(1, line.size() - 2)];
            continue;
        }
        // Blank lines and lines starting with "#" are dropped, so a dump must not produce either
        // or it could not match its section.
        if (line.empty() || line.front() == '#' || !current)
            continue;
        *current += line + "\n";
    }
    return sections;
}

} // namespace DescDump

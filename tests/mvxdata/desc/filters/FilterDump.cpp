/*
 * Turns filter descriptions into line-based text, so that two of them can be compared as strings.
 * dumpFilter writes the lines of the filter itself and then walks its parameter sets, handing
 * every set whose kind is not 0 to dumpSet, which in turn writes a block for each parameter.
 * Default values go through dumpDefault, which tries one held type after another and falls back to
 * naming the type. Small helpers fix the spelling of strings, flags and vector components.
 */
#include "FilterDump.h"

#include <cstdio>
#include <sstream>
#include <typeinfo>

#include "data/Color.h"
#include "data/Vec.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"

namespace FilterDump {

namespace {

using namespace Ptv::MVXData::Desc;

// Escapes quotes, backslashes, newlines and tabs, so that the end of a text can be told from its
// content and a line break inside it starts no new dump line. Other bytes pass unchanged.
std::string quote(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

// The cast prints a negative value as its unsigned bit pattern: with a 32-bit int, -1 gives
// 0xffffffff, ten characters that fit the buffer.
std::string hex(int value)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(value));
    return buffer;
}

// Seven significant digits hide the float's rounding noise: 0.1f gives 0.1 and 1.0f gives 1.
std::string component(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(value));
    return buffer;
}

// The overload lets dumpVec format int and float elements with the same call.
std::string component(int value) { return std::to_string(value); }

// The pointer form of any_cast matches the held type exactly and yields null otherwise, so out is
// written only on a match and a failed try leaves it for the next one.
template <typename T, int N>
bool dumpVec(const boost::any& value, const char* typeName, std::string& out)
{
    const auto* vec = boost::any_cast<Ptv::Data::Vec<T, N>>(&value);
    if (!vec)
        return false;
    out = std::string("Vec<") + typeName + ", " + std::to_string(N) + "> (";
    for (int i = 0; i < N; ++i)
        out += (i ? ", " : "") + component((*vec)[i]);
    out += ")";
    return true;
}

template <typename T>
bool dumpVecs(const boost::any& value, const char* typeName, std::string& out)
{
    return dumpVec<T, 1>(value, typeName, out) || dumpVec<T, 2>(value, typeName, out)
        || dumpVec<T, 3>(value, typeName, out) || dumpVec<T, 4>(value, typeName, out);
}

// The attr lines are matched by a regular expression in FilterTranslationTest and the whole text
// is compared with golden files, so neither wording nor spacing can change alone.
void dumpParameter(std::ostringstream& out, const Parameter& parameter)
{
    out << "  entry " << quote(parameter.identifier) << " type " << parameter.type
        << (parameter.isConnectable ? " connector" : " parameter") << " flags "
        << hex(parameter.flags) << " default " << dumpDefault(parameter.defaultValue) << "\n";
    out << "    label " << quote(parameter.label) << "\n";
    out << "    description " << quote(parameter.description) << "\n";
    for (const auto& [key, value] : parameter.properties)
        out << "    attr " << quote(key) << " = " << quote(value.toStdString()) << "\n";
    for (const Parameter::EnumItem& item : parameter.enumItems) {
        out << "    choice " << item.value << " " << quote(item.identifier) << " flags "
            << hex(item.flags) << " label " << quote(item.label) << " description "
            << quote(item.description) << "\n";
    }
}

} // namespace

// The casts convert nothing: a bool is never shown as a uint, and a bare int or float, not wrapped
// in a Vec, ends in the "unknown" line.
std::string dumpDefault(const boost::any& value)
{
    if (value.empty())
        return "none";
    if (const auto* b = boost::any_cast<bool>(&value))
        return *b ? "bool true" : "bool false";
    if (const auto* u = boost::any_cast<unsigned int>(&value))
        return "uint " + std::to_string(*u);
    if (const auto* s = boost::any_cast<std::string>(&value))
        return "string " + quote(*s);
    std::string out;
    if (dumpVecs<float>(value, "float", out) || dumpVecs<int>(value, "int", out))
        return out;
    // The wrapped value is put in an any of its own and dumped again, so the text is the prefix
    // followed by that value's usual form.
    if (const auto* c = boost::any_cast<Ptv::Data::Color4>(&value))
        return "Color4 " + dumpDefault(boost::any(c->value));
    if (const auto* c = boost::any_cast<Ptv::Data::Color3>(&value))
        return "Color3 " + dumpDefault(boost::any(c->value));
    return std::string("unknown ") + value.type().name();
}

std::string dumpSet(const ParametersSet& set)
{
    std::ostringstream out;
    // An absent main input prints as none without quotes, which keeps it apart from an input whose
    // identifier is "none".
    out << "set " << quote(set.identifier) << " kind " << set.kind << " flags " << hex(set.flags)
        << " structName " << quote(set.structName) << " mainInput "
        << (set.mainInput ? quote(set.mainInput->identifier) : std::string("none")) << "\n";
    out << "  label " << quote(set.label) << "\n";
    out << "  description " << quote(set.description) << "\n";
    for (const Parameter* parameter : set.parameters)
        dumpParameter(out, *parameter);
    return out.str();
}

std::string dumpFilter(const Filter& filter)
{
    std::ostringstream out;
    out << "filter " << quote(filter.identifier) << " kind " << static_cast<int>(filter.kind)
        << " outputTypes " << filter.outputTypes << " flags " << hex(filter.flags) << " outputs "
        << filter.outputs.size() << " properties " << filter.properties.size() << "\n";
    out << "  label " << quote(filter.label) << "\n";
    out << "  shortLabel " << quote(filter.shortLabel) << "\n";
    out << "  description " << quote(filter.description) << "\n";
    for (const auto& set : filter.parametersSets) {
        if (set->kind == 0) {
            out << "set " << quote(set->identifier) << " kind 0 common:";
            for (const Parameter* parameter : set->parameters)
                out << " " << parameter->identifier;
            out << "\n";
        } else {
            out << dumpSet(*set);
        }
    }
    return out.str();
}

} // namespace FilterDump

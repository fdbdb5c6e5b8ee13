#include "platform/rsdk/src/SceneText.h"

#include "platform/rsdk/src/ClassicNumbers.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

namespace rsdk::impl {

std::string quoteSceneText(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string sceneNumber(double value)
{
    // std::to_chars writes as "%.*g" does in the "C" locale.
    char buffer[40];
    char* end = buffer;
    for (int precision = 6; precision <= 17; ++precision) {
        end = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::general, precision).ptr;
        *end = '\0';
        if (ClassicNumbers::toDouble(buffer) == value || std::isnan(value))
            break;
    }
    return std::string(buffer, end);
}

bool SceneTokens::parse(const std::string& line)
{
    m_tokens.clear();
    m_next = 0;
    std::size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
            ++i;
            continue;
        }
        std::string token;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    if (i >= line.size())
                        return false;
                    const char escaped = line[i++];
                    if (escaped == 'n')
                        token += '\n';
                    else if (escaped == '"' || escaped == '\\')
                        token += escaped;
                    else
                        return false;
                } else {
                    token += c;
                }
            }
            if (!closed)
                return false;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                token += line[i++];
        }
        m_tokens.push_back(std::move(token));
    }
    return true;
}

bool SceneTokens::next(std::string& token)
{
    if (atEnd())
        return false;
    token = m_tokens[m_next++];
    return true;
}

bool SceneTokens::nextNumber(double& value)
{
    std::string token;
    if (!next(token) || token.empty())
        return false;
    char* end = nullptr;
    value = ClassicNumbers::toDouble(token.c_str(), &end);
    return end && *end == '\0';
}

bool SceneTokens::nextUnsigned(std::size_t& value)
{
    std::string token;
    if (!next(token) || token.empty() || token.size() > 9 || token.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoul(token);
    return true;
}

void writeSceneValue(std::ostream& out, const DataNode& node)
{
    using Kind = DataNode::Kind;
    switch (node.kind) {
    case Kind::String:
        out << quoteSceneText(node.text);
        break;
    case Kind::Ref:
        out << quoteSceneText(node.hasReference ? node.text : std::string());
        break;
    case Kind::Enum:
        out << quoteSceneText((*node.enumNames)[static_cast<std::size_t>(node.number)]);
        break;
    case Kind::Vector:
        for (std::size_t i = 0; i < node.floats.size(); ++i)
            out << (i ? " " : "") << sceneNumber(node.floats[i]);
        break;
    case Kind::Struct:
        out << "{";
        for (const auto& member : node.entries) {
            out << " ";
            writeSceneValue(out, *member.second);
        }
        out << " }";
        break;
    case Kind::Array:
        out << "[ " << node.elements.size();
        for (const auto& element : node.elements) {
            out << " ";
            writeSceneValue(out, *element);
        }
        out << " ]";
        break;
    case Kind::Map:
        out << "{ }";
        break;
    default:
        out << sceneNumber(node.number);
        break;
    }
}

bool readSceneValue(SceneTokens& tokens, DataNode& node)
{
    using Kind = DataNode::Kind;
    std::string token;
    switch (node.kind) {
    case Kind::String:
        return tokens.next(node.text);
    case Kind::Ref:
        if (!tokens.next(node.text))
            return false;
        node.hasReference = !node.text.empty();
        return true;
    case Kind::Enum:
        if (!tokens.next(token))
            return false;
        for (std::size_t i = 0; i < node.enumNames->size(); ++i) {
            if ((*node.enumNames)[i] == token) {
                node.number = static_cast<double>(i);
                return true;
            }
        }
        return false;
    case Kind::Vector:
        for (float& value : node.floats) {
            double number = 0.0;
            if (!tokens.nextNumber(number))
                return false;
            value = static_cast<float>(number);
        }
        return true;
    case Kind::Struct:
        if (!tokens.next(token) || token != "{")
            return false;
        for (auto& member : node.entries) {
            if (!readSceneValue(tokens, *member.second))
                return false;
        }
        return tokens.next(token) && token == "}";
    case Kind::Array: {
        std::size_t count = 0;
        if (!tokens.next(token) || token != "[" || !tokens.nextUnsigned(count))
            return false;
        if (node.fixedLength && count != node.elements.size())
            return false;
        std::vector<std::shared_ptr<DataNode>> elements;
        for (std::size_t i = 0; i < count; ++i) {
            auto element = makeDataNode(node.elementType);
            if (!readSceneValue(tokens, *element))
                return false;
            elements.push_back(std::move(element));
        }
        node.elements = std::move(elements);
        return tokens.next(token) && token == "]";
    }
    case Kind::Map:
        return tokens.next(token) && token == "{" && tokens.next(token) && token == "}";
    default: {
        double number = 0.0;
        if (!tokens.nextNumber(number))
            return false;
        node.setNumber(number);
        return true;
    }
    }
}

bool pathOfUri(const std::string& uri, std::string& path)
{
    const std::string text = uri.rfind("file:", 0) == 0 ? uri.substr(5) : uri;
    path.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            path += text[i];
            continue;
        }
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            || !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return false;
        path += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        i += 2;
    }
    return true;
}

std::string uriOfPath(const std::string& path)
{
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%')
            uri += "%25";
        else if (c == '#')
            uri += "%23";
        else if (c == '?')
            uri += "%3F";
        else
            uri += c;
    }
    return uri;
}

} // namespace rsdk::impl

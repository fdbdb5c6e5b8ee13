#pragma once

// The text form of scene elements (see ImportExport.h): quoting, the tokens
// of one line and typed values.

#include "platform/rsdk/src/TypedData.h"

#include <ostream>
#include <string>
#include <vector>

namespace rsdk::impl {

/// The text in double quotes with '"', '\\' and line feeds escaped.
std::string quoteSceneText(const std::string& text);
/// A number as the shortest decimal text that reads back the same double.
std::string sceneNumber(double value);

/// The tokens of one line: words, and quoted texts with their escapes
/// undone.
class SceneTokens
{
public:
    /// False for an unterminated quote or a bad escape.
    bool parse(const std::string& line);
    bool atEnd() const { return m_next >= m_tokens.size(); }
    /// Tokens not read yet: what the rest of the line can hold.
    std::size_t remaining() const { return atEnd() ? 0 : m_tokens.size() - m_next; }
    /// The next token; false at the end.
    bool next(std::string& token);
    bool nextNumber(double& value);
    bool nextUnsigned(std::size_t& value);

private:
    std::vector<std::string> m_tokens;
    std::size_t m_next = 0;
};

/// Writes the value's text (without line end).
void writeSceneValue(std::ostream& out, const DataNode& node);
/// Reads a value of the node's type into it; false for text that does not
/// fit the type.
bool readSceneValue(SceneTokens& tokens, DataNode& node);

/// Decodes "%XX" in a "file:" URI (or takes a plain path); false for a bad
/// escape.
bool pathOfUri(const std::string& uri, std::string& path);
/// "file:" + the path with '%', '#' and '?' escaped.
std::string uriOfPath(const std::string& path);

} // namespace rsdk::impl

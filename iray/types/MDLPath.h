#pragma once

#include <string>
#include <string_view>

namespace Ptv::IRay {

/// A qualified MDL name in database form ("mdl::" in front): the name of a
/// type, module or definition. Built from any text, which it normalises
/// with `toMDLDatabaseName`.
class MDLPath
{
public:
    MDLPath() = default;
    MDLPath(const std::string& text);
    MDLPath(const char* text);
    /// A path holding the text as it is, not normalised.
    static MDLPath verbatim(std::string text);

    const std::string& str() const { return m_path; }
    const char* c_str() const { return m_path.c_str(); }
    bool empty() const { return m_path.empty(); }
    operator const std::string&() const { return m_path; }

    friend bool operator==(const MDLPath& lhs, const MDLPath& rhs) { return lhs.m_path == rhs.m_path; }
    friend bool operator<(const MDLPath& lhs, const MDLPath& rhs) { return lhs.m_path < rhs.m_path; }

private:
    std::string m_path;
};

} // namespace Ptv::IRay

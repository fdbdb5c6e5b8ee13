/*
 * Draws parameter identifiers against a set of uids parsed once from existing names.
 */
#include "moduledatacontrol/ParameterIdentifiers.h"

#include <QString>

#include "mvxdata/content/UidGenerator.h"

namespace Zel::ModuleDataControl {

ParameterIdentifiers::ParameterIdentifiers(const std::vector<std::string>& names)
{
    m_used.reserve(names.size());
    for (const std::string& name : names) {
        bool ok = false;
        // substr(1) would throw on an empty name; "$42" gives 42, "$x" gives 0.
        const uint number = name.empty() ? 0 : QString::fromStdString(name.substr(1)).toUInt(&ok);
        m_used.insert(ok ? number : 0);
    }
}

std::string ParameterIdentifiers::draw()
{
    const std::uint32_t uid =
        Ptv::MVXData::UidGenerator::draw([this](std::uint32_t candidate) { return m_used.count(candidate) != 0; });
    // Without this, a second draw could repeat the uid just handed out.
    m_used.insert(uid);
    return "$" + std::to_string(uid);
}

} // namespace Zel::ModuleDataControl

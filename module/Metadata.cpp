/*
 * Keeps descriptive texts in one string table and puts typed reads and writes on top of it. The
 * named text, colour and flag accessors go through `get`, `set`, `remove` or `has`, so a change
 * made with plain `set` shows up in them at once. The value ranges live outside the table, in four
 * members of their own.
 */
#include "module/Metadata.h"

namespace Ptv::Module {

// A key stored with an empty text and an absent key return the same empty string; `found` alone
// tells them apart.
std::string Metadata::get(const std::string& key, bool* found) const
{
    const auto it = m_values.find(key);
    if (found)
        *found = it != m_values.end();
    return it != m_values.end() ? it->second : std::string();
}

void Metadata::set(std::string key, std::string value)
{
    m_values[std::move(key)] = std::move(value);
}

void Metadata::remove(const std::string& key)
{
    m_values.erase(key);
}

// The bounds are stored as given, with no check that min lies below max.
void Metadata::setHardRange(Value min, Value max)
{
    m_hardRangeMin = std::move(min);
    m_hardRangeMax = std::move(max);
}

void Metadata::setSoftRange(Value min, Value max)
{
    m_softRangeMin = std::move(min);
    m_softRangeMax = std::move(max);
}

// Keeps the named texts from being present but empty. Plain `set` does not do this: it stores an
// empty text, and `has` then counts the key.
void Metadata::setOrRemove(const char* key, std::string text)
{
    if (text.empty())
        remove(key);
    else
        set(key, std::move(text));
}

bool Metadata::has(const char* key) const
{
    return m_values.find(key) != m_values.end();
}

void Metadata::setDescription(std::string text)
{
    setOrRemove("description", std::move(text));
}

void Metadata::setDisplayName(std::string text)
{
    setOrRemove("displayName", std::move(text));
}

void Metadata::setDisplayGroup(std::string text)
{
    setOrRemove("displayGroup", std::move(text));
}

void Metadata::setGroup(std::string text)
{
    setOrRemove("group", std::move(text));
}

void Metadata::setUsage(std::string text)
{
    setOrRemove("usage", std::move(text));
}

std::string Metadata::getDescription() const
{
    return get("description");
}

std::string Metadata::getDisplayName() const
{
    return get("displayName");
}

std::string Metadata::getDisplayGroup() const
{
    return get("displayGroup");
}

std::string Metadata::getDisplayGroupOrGroup() const
{
    const std::string displayGroup = get("displayGroup");
    return !displayGroup.empty() ? displayGroup : get("group");
}

std::string Metadata::getGroup() const
{
    return get("group");
}

std::string Metadata::getUsage() const
{
    return get("usage");
}

int Metadata::getColorSpace() const
{
    const std::string text = get("colorSpace");
    if (text == "linear")
        return Linear;
    if (text == "srgb")
        return SRGB;
    // "gammaCorrected" is not tested for: it lands here with unknown and absent texts, so code 1
    // still reads back as 1.
    return GammaCorrected;
}

void Metadata::setColorSpace(int colorSpace)
{
    switch (colorSpace) {
    case Linear:
        set("colorSpace", "linear");
        break;
    case GammaCorrected:
        set("colorSpace", "gammaCorrected");
        break;
    case SRGB:
        set("colorSpace", "srgb");
        break;
    default:
        break;
    }
}

bool Metadata::isVisible() const
{
    // Presence decides, not the text: storing "0" under the key hides as well.
    return !has("isHidden");
}

void Metadata::setVisible(bool visible)
{
    if (visible)
        remove("isHidden");
    else
        set("isHidden", "1");
}

bool Metadata::isPinVisible() const
{
    return !has("gui::pin_hidden");
}

void Metadata::setPinVisible(bool visible)
{
    if (visible)
        remove("gui::pin_hidden");
    else
        set("gui::pin_hidden", "1");
}

bool Metadata::isReadOnly() const
{
    return has("isReadOnly");
}

void Metadata::setReadOnly(bool readOnly)
{
    if (readOnly)
        set("isReadOnly", "1");
    else
        remove("isReadOnly");
}

} // namespace Ptv::Module

#pragma once

#include <string>
#include <unordered_map>

#include "module/Value.h"

namespace Ptv::Module {

/// Descriptive texts of a property, plug-in description or graph
/// definition: a table from text keys to text values, with typed accessors
/// for the keys the rest of the system understands (display name,
/// description, group, usage, colour space, visibility, read-only), and
/// the hard and soft value ranges of a property (each bound may be empty).
class Metadata
{
public:
    /// Colour space codes of "colorSpace".
    enum ColorSpace : int { Linear = 0, GammaCorrected = 1, SRGB = 2 };

    /// The value under `key`, empty when absent; `found` (may be null) tells
    /// whether the key is present.
    std::string get(const std::string& key, bool* found = nullptr) const;
    void set(std::string key, std::string value);
    void remove(const std::string& key);
    const std::unordered_map<std::string, std::string>& getValues() const { return m_values; }

    // An empty text removes the key.
    void setDescription(std::string text);
    void setDisplayName(std::string text);
    void setDisplayGroup(std::string text);
    void setGroup(std::string text);
    void setUsage(std::string text);

    std::string getDescription() const;
    std::string getDisplayName() const;
    std::string getDisplayGroup() const;
    /// "displayGroup" when non-empty, else "group".
    std::string getDisplayGroupOrGroup() const;
    std::string getGroup() const;
    std::string getUsage() const;

    /// "linear" 0, "srgb" 2, anything else (also absent) 1.
    int getColorSpace() const;
    /// Codes other than 0, 1 and 2 change nothing.
    void setColorSpace(int colorSpace);

    // The flags count by the key's presence alone.
    bool isVisible() const;
    void setVisible(bool visible);
    bool isPinVisible() const;
    void setPinVisible(bool visible);
    bool isReadOnly() const;
    void setReadOnly(bool readOnly);

    /// Replaces both bounds of the range; empty values clear them.
    void setHardRange(Value min, Value max);
    void setSoftRange(Value min, Value max);
    const Value& getHardRangeMin() const { return m_hardRangeMin; }
    const Value& getHardRangeMax() const { return m_hardRangeMax; }
    const Value& getSoftRangeMin() const { return m_softRangeMin; }
    const Value& getSoftRangeMax() const { return m_softRangeMax; }

private:
    void setOrRemove(const char* key, std::string text);
    bool has(const char* key) const;

    std::unordered_map<std::string, std::string> m_values;
    Value m_hardRangeMin;
    Value m_hardRangeMax;
    Value m_softRangeMin;
    Value m_softRangeMax;
};

} // namespace Ptv::Module

#include "platform/usd/VtDictionary.h"

#include <vector>

namespace Ptv::Usd {

namespace {

std::vector<std::string> splitKeyPath(const std::string& keyPath)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t colon = keyPath.find(':', start);
        parts.push_back(keyPath.substr(start, colon == std::string::npos ? std::string::npos : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return parts;
}

bool eraseAtParts(VtDictionary& dictionary, const std::vector<std::string>& parts, size_t index)
{
    auto found = dictionary.find(parts[index]);
    if (found == dictionary.end())
        return false;
    if (index + 1 == parts.size()) {
        dictionary.erase(found);
        return true;
    }
    if (!found->second.IsHolding<VtDictionary>())
        return false;
    VtDictionary nested = found->second.UncheckedGet<VtDictionary>();
    if (!eraseAtParts(nested, parts, index + 1))
        return false;
    if (nested.empty())
        dictionary.erase(found);
    else
        found->second = VtValue(std::move(nested));
    return true;
}

void setAtParts(VtDictionary& dictionary, const std::vector<std::string>& parts, size_t index, const VtValue& value)
{
    if (index + 1 == parts.size()) {
        dictionary[parts[index]] = value;
        return;
    }
    VtValue& slot = dictionary[parts[index]];
    VtDictionary nested = slot.IsHolding<VtDictionary>() ? slot.UncheckedGet<VtDictionary>() : VtDictionary();
    setAtParts(nested, parts, index + 1, value);
    slot = VtValue(std::move(nested));
}

} // namespace

const VtValue* VtDictionary::GetValueAtPath(const std::string& keyPath) const
{
    const std::vector<std::string> parts = splitKeyPath(keyPath);
    const VtDictionary* current = this;
    for (size_t i = 0; i < parts.size(); ++i) {
        auto found = current->find(parts[i]);
        if (found == current->end())
            return nullptr;
        if (i + 1 == parts.size())
            return &found->second;
        if (!found->second.IsHolding<VtDictionary>())
            return nullptr;
        current = &found->second.UncheckedGet<VtDictionary>();
    }
    return nullptr;
}

void VtDictionary::SetValueAtPath(const std::string& keyPath, const VtValue& value)
{
    setAtParts(*this, splitKeyPath(keyPath), 0, value);
}

void VtDictionary::EraseValueAtPath(const std::string& keyPath)
{
    eraseAtParts(*this, splitKeyPath(keyPath), 0);
}

VtDictionary VtDictionaryOverRecursive(const VtDictionary& strong, const VtDictionary& weak)
{
    VtDictionary result = weak;
    for (const auto& [key, value] : strong) {
        auto found = result.find(key);
        if (found != result.end() && value.IsHolding<VtDictionary>() && found->second.IsHolding<VtDictionary>()) {
            found->second = VtValue(
                VtDictionaryOverRecursive(value.UncheckedGet<VtDictionary>(), found->second.UncheckedGet<VtDictionary>()));
        } else {
            result[key] = value;
        }
    }
    return result;
}

std::ostream& operator<<(std::ostream& out, const VtDictionary& dictionary)
{
    out << '{';
    bool first = true;
    for (const auto& [key, value] : dictionary) {
        out << (first ? "" : ", ") << '"' << key << "\": " << value;
        first = false;
    }
    return out << '}';
}

} // namespace Ptv::Usd

#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace Ptv::Module {

/// The ordered, name-indexed table of the property descriptions of a
/// plug-in description (its inputs or its outputs). Names are unique within
/// one table. The table emits nothing; its owner announces the change.
/// The order is kept in a deque, so descriptions added at the front cost no
/// more than those appended.
template <typename T>
class PropertyDescMapT
{
public:
    /// Adds `desc` under its name at `position` (appended when none is given
    /// or it is not below the count); false and nothing changes when the
    /// name is taken or `desc` is null.
    bool add(std::shared_ptr<T> desc, std::optional<std::uint64_t> position = std::nullopt)
    {
        if (!desc || m_index.find(desc->getName()) != m_index.end())
            return false;
        m_index.emplace(desc->getName(), desc);
        if (position && *position < m_ordered.size())
            m_ordered.insert(m_ordered.begin() + std::ptrdiff_t(*position), std::move(desc));
        else
            m_ordered.push_back(std::move(desc));
        return true;
    }

    /// Removes the description named `name`, keeping the order of the rest;
    /// false when there is none.
    bool remove(const std::string& name)
    {
        const auto it = m_index.find(name);
        if (it == m_index.end())
            return false;
        const std::shared_ptr<T> desc = it->second;
        m_index.erase(it);
        m_ordered.erase(placeOf(desc));
        return true;
    }

    /// Removes every description.
    void clear()
    {
        m_index.clear();
        m_ordered.clear();
    }

    /// Puts `desc` in the place of the description named `oldName` and
    /// indexes it under its own name; false and nothing changes when
    /// `oldName` is absent, `desc` is null or its name is another entry's.
    bool replace(const std::string& oldName, std::shared_ptr<T> desc)
    {
        const auto it = m_index.find(oldName);
        if (it == m_index.end() || !desc)
            return false;
        if (desc->getName() != oldName && m_index.find(desc->getName()) != m_index.end())
            return false;
        const auto place = placeOf(it->second);
        m_index.erase(it);
        *place = desc;
        m_index.emplace(desc->getName(), std::move(desc));
        return true;
    }

    /// The description named `name`; empty when none.
    std::shared_ptr<T> get(const std::string& name) const
    {
        const auto it = m_index.find(name);
        return it != m_index.end() ? it->second : nullptr;
    }

    const std::deque<std::shared_ptr<T>>& getOrdered() const { return m_ordered; }
    std::size_t size() const { return m_ordered.size(); }
    bool empty() const { return m_ordered.empty(); }

private:
    using Ordered = std::deque<std::shared_ptr<T>>;

    /// The place of a description of the table, looked for from both ends
    /// at once: removing descriptions first to last, or last to first,
    /// finds each at once.
    typename Ordered::iterator placeOf(const std::shared_ptr<T>& desc)
    {
        std::size_t front = 0;
        std::size_t back = m_ordered.size();
        while (front < back) {
            if (m_ordered[front] == desc)
                return m_ordered.begin() + std::ptrdiff_t(front);
            --back;
            if (m_ordered[back] == desc)
                return m_ordered.begin() + std::ptrdiff_t(back);
            ++front;
        }
        return m_ordered.end();
    }

    std::unordered_map<std::string, std::shared_ptr<T>> m_index;
    Ordered m_ordered;
};

} // namespace Ptv::Module

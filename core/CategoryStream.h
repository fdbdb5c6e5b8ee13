#pragma once

#include <QString>

namespace Ptv::Core::Log {

/// A category and a level to stream texts into: each text written with <<
/// is dispatched as its own message. The category is not owned.
class CategoryStream
{
public:
    CategoryStream(const QString* category, int level)
        : m_category(category)
        , m_level(level)
    {
    }

    const CategoryStream& operator<<(const QString& text) const;

    const QString* category() const { return m_category; }
    int level() const { return m_level; }

private:
    const QString* m_category;
    int m_level;
};

} // namespace Ptv::Core::Log

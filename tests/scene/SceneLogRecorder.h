// Records the log lines of one category while it lives.
#pragma once

#include "core/Log.h"

#include <QSharedPointer>
#include <QStringList>

#include <memory>

/// Keeps "level text" for every message logged under the category.
class SceneLogRecorder
{
public:
    explicit SceneLogRecorder(QString category)
        : m_delegate(new Delegate(std::move(category)))
        , m_scope(std::make_unique<Ptv::Core::Log::ScopedPushLogDelegate>(m_delegate))
    {
    }

    // The cast holds because the constructor puts nothing but a Delegate into m_delegate.
    const QStringList& lines() const { return static_cast<const Delegate&>(*m_delegate).lines; }
    void clear() { static_cast<Delegate&>(*m_delegate).lines.clear(); }

private:
    class Delegate : public Ptv::Core::Log::AbstractDelegate
    {
    public:
        explicit Delegate(QString category)
            : category(std::move(category))
        {
        }
        void log(int level, const QString& logged, const QString& text) override
        {
            // The category must match exactly. Level 2 with the text "late" is kept as "2 late".
            if (logged == category)
                lines.append(QString::number(level) + QLatin1Char(' ') + text);
        }
        QString category;
        QStringList lines;
    };

    // Must stay declared before m_scope: the constructor hands it to the scope, and members end in
    // reverse order, so the scope ends while the delegate is still held.
    QSharedPointer<Ptv::Core::Log::AbstractDelegate> m_delegate;
    std::unique_ptr<Ptv::Core::Log::ScopedPushLogDelegate> m_scope;
};

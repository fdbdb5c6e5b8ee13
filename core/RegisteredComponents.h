#pragma once

#include <QList>
#include <QSharedPointer>

#include "core/ComponentsTable.h"

namespace Ptv::Core {

/// Components put in the process-wide components table for as long as this
/// lives (the set-up of a benchmark, a fuzz target or a tool run); they are
/// taken out again last first.
class RegisteredComponents
{
public:
    RegisteredComponents() = default;
    ~RegisteredComponents();
    RegisteredComponents(const RegisteredComponents&) = delete;
    RegisteredComponents& operator=(const RegisteredComponents&) = delete;

    /// Registers the object (the table shares it) and answers it.
    template <typename T>
    QSharedPointer<T> add(T* object)
    {
        QSharedPointer<T> shared = ComponentsTable::addComponent<T>(object);
        m_components.append(qSharedPointerCast<QObject>(shared));
        return shared;
    }

private:
    QList<QSharedPointer<QObject>> m_components;
};

} // namespace Ptv::Core

#pragma once

#include <QList>
#include <QSharedPointer>

#include "core/ComponentsTable.h"

namespace Ptv::Bench {

/// Components a benchmark puts in the process-wide components table for as
/// long as this lives; they are taken out again last first.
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
        QSharedPointer<T> shared = Ptv::Core::ComponentsTable::addComponent<T>(object);
        m_components.append(qSharedPointerCast<QObject>(shared));
        return shared;
    }

private:
    QList<QSharedPointer<QObject>> m_components;
};

} // namespace Ptv::Bench

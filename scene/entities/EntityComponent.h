#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>

#include <QObject>

namespace Ptv::SceneGraph {

class Entity;

/// Base of the components an entity carries (location, display, lighting,
/// camera). Each component class numbers its parameters in its own
/// `ParameterId`, names them with `getParameterName` and announces every
/// real change once through its own `parameterChanged` signal, after the
/// new value is stored; it copies from another component of its class and
/// hashes its parameters. A component never has a Qt parent: its entity
/// owns it.
class EntityComponent : public QObject
{
    Q_OBJECT
public:
    EntityComponent();
    ~EntityComponent() override;

    /// The owning entity; null until an entity takes the component.
    Entity* getEntity() const { return m_entity; }

    /// Takes the parameters of another component of the same class, each
    /// with its setter's compare-store-announce step; null or another class
    /// changes nothing.
    virtual void copyFrom(const EntityComponent* other) = 0;
    /// A 64-bit value folded from the parameters (see ComponentHash.h).
    virtual std::uint64_t hash() const = 0;

protected:
    /// Runs the steps in turn (setters, each announcing its change) while
    /// this component lives: a listener of an announcement may end it,
    /// with its entity. Values taken from another component are read
    /// before the first step, as a listener may end that one too. A
    /// listener's exception stops no later step: it reaches the caller once
    /// every step ran.
    void runWhileAlive(std::initializer_list<std::function<void()>> steps);

private:
    friend class Entity;

    Entity* m_entity = nullptr;
};

} // namespace Ptv::SceneGraph

#pragma once

#include <QSharedPointer>
#include <QWeakPointer>

#include "data/AttachedListener.h"
#include "data/DataPointerBox.h"
#include "data/ListenerDeaf.h"

namespace Ptv::MVXDataControl {

/// The listener through which a package folder or function (any data
/// object) hands out one controller shared by its clients: the listener
/// keeps only a weak reference, so the controller lives exactly as long as
/// somebody holds it, and the next request after that makes a fresh one.
/// `Derived` is the concrete listener (for instance the folder's
/// `GroupListener`), `Controller` is built from a box of the object and
/// destroyed through its virtual destructor. The object owns the listener.
template <typename Derived, typename Object, typename Controller>
class SharedControllerListener : public Ptv::Data::ListenerDeaf
{
public:
    using ObjectBox = Ptv::Data::DataPointerBox<Object>;

    explicit SharedControllerListener(const ObjectBox& object)
        : m_object(object)
    {
    }
    ~SharedControllerListener() override = default;
    SharedControllerListener(const SharedControllerListener&) = delete;
    SharedControllerListener& operator=(const SharedControllerListener&) = delete;

    /// The object's listener, attached first when it has none; null for an
    /// empty box.
    static Derived* getOrCreate(const ObjectBox& object)
    {
        Object* data = object.get();
        return Ptv::Data::findOrAttachListener<Derived>(data, [&object] { return new Derived(object); });
    }
    /// The object's listener when it has one, else null.
    static Derived* find(const Object* object) { return Ptv::Data::findAttachedListener<Derived>(object); }
    /// The object's shared controller; null for an empty box.
    static QSharedPointer<Controller> fromBox(const ObjectBox& object)
    {
        Derived* listener = getOrCreate(object);
        return listener ? listener->getController() : QSharedPointer<Controller>();
    }

    /// The controller while a client holds it, else a new one made from the
    /// object's box.
    QSharedPointer<Controller> getController()
    {
        if (QSharedPointer<Controller> living = m_controller.toStrongRef())
            return living;
        QSharedPointer<Controller> created(new Controller(m_object));
        // Handed out before the derived listener finishes it: what it sets
        // up may ask for the controller again.
        m_controller = created;
        static_cast<Derived*>(this)->onControllerMade(*created);
        return created;
    }

    const ObjectBox& getObject() const { return m_object; }

protected:
    /// Called once for each controller made, after it is handed out; the
    /// derived listener hides it to finish the controller.
    void onControllerMade(Controller&) {}

private:
    ObjectBox m_object;
    QWeakPointer<Controller> m_controller;
};

} // namespace Ptv::MVXDataControl

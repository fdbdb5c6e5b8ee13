#pragma once

#include "data/ListenerSimple.h"

namespace Ptv::Data {

/// A listener that hears nothing and is owned by its object: registered on a
/// data object, it dies with it. Ties another object's lifetime to a data
/// object.
class ListenerDeaf : public ListenerSimple<5, 0>
{
public:
    bool isOwnedByObject() const override { return true; }
    void onDataMessage(const DataMessage&) override {}
};

/// A deaf listener owning an object of type T, deleted with the data object
/// it is registered on.
template <typename T>
class ObjectHolder : public ListenerDeaf
{
public:
    explicit ObjectHolder(T* object = nullptr)
        : m_object(object)
    {
    }
    ~ObjectHolder() override { delete m_object; }
    ObjectHolder(const ObjectHolder&) = delete;
    ObjectHolder& operator=(const ObjectHolder&) = delete;

    T* object() const { return m_object; }

private:
    T* m_object;
};

} // namespace Ptv::Data

#pragma once

#include <unordered_map>

namespace Ptv::MVXDataControl {

/// The controllers of one kind whose construction is under way, by the data
/// object each is built for, so that a lookup of the object's controller
/// from inside the construction (something the constructor sets off asking
/// for it) finds the one under way instead of building a second one.
template <typename Data, typename Controller>
class ControllersUnderConstruction
{
public:
    /// Files the controller under the object while the scope lasts (a
    /// constructor that throws leaves no entry behind).
    class Scope
    {
    public:
        Scope(const Data* data, Controller* controller)
            : m_data(data)
        {
            building()[data] = controller;
        }
        ~Scope() { building().erase(m_data); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        const Data* m_data;
    };

    /// The controller under way for the object, or null.
    static Controller* find(const Data* data)
    {
        const auto found = building().find(data);
        return found != building().end() ? found->second : nullptr;
    }

    /// Drops the entries of a controller that ends (by the controller, not
    /// the object: the object may no longer be a `Data`).
    static void forget(const Controller* controller)
    {
        std::erase_if(building(), [controller](const auto& entry) { return entry.second == controller; });
    }

private:
    static std::unordered_map<const Data*, Controller*>& building()
    {
        static std::unordered_map<const Data*, Controller*> controllers;
        return controllers;
    }
};

} // namespace Ptv::MVXDataControl

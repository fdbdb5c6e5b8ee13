#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

#include <QObject>

#include "moduledatacontrol/ModuleOperandBaseController.h"

namespace Zel::ModuleDataControl {

/// The position of the first operand controller of each name in a list of
/// operand controllers (the parameters of a node), so that finding a
/// parameter by name reads one entry instead of every operand. Its owner
/// marks it stale after every change of the list (`invalidate`) and hands it
/// every controller it adds (`follow`), whose renames mark it stale too; the
/// names are read again at the next lookup. A hit is checked against the
/// operand's live name: a rename not yet delivered (inside a running
/// modification) stops the old name answering at once (the lookup walks the
/// list instead), and the new name answers once the rename is delivered.
class OperandNameIndex : public QObject
{
public:
    OperandNameIndex() = default;
    OperandNameIndex(const OperandNameIndex&) = delete;
    OperandNameIndex& operator=(const OperandNameIndex&) = delete;

    /// Marks the index stale when the controller's operand is renamed. The
    /// index may die first: the connection goes with it.
    void follow(const ModuleOperandBaseController& controller);
    /// The list changed: the names are read again at the next lookup.
    void invalidate() { m_current = false; }

    /// The first controller of the list (a sequence of shared pointers to
    /// operand controllers, in list order) whose live operand has exactly
    /// the name; null when none has.
    template <typename Controllers>
    typename Controllers::value_type find(const Controllers& controllers, const std::string& name) const
    {
        using Position = decltype(controllers.size());
        if (!m_current) {
            m_first.clear();
            m_first.reserve(std::size_t(controllers.size()));
            std::size_t position = 0;
            for (const auto& controller : controllers) {
                if (controller && controller->getOperand())
                    m_first.emplace(controller->getName(), position);
                ++position;
            }
            m_current = true;
        }
        const auto found = m_first.find(name);
        if (found == m_first.end())
            return {};
        if (found->second < std::size_t(controllers.size())) {
            const auto& hit = controllers[Position(found->second)];
            if (isNamed(hit.get(), name))
                return hit;
        }
        // Renamed away without the rename delivered yet.
        for (const auto& controller : controllers) {
            if (isNamed(controller.get(), name))
                return controller;
        }
        return {};
    }

private:
    static bool isNamed(const ModuleOperandBaseController* controller, const std::string& name)
    {
        return controller && controller->getOperand() && controller->getName() == name;
    }

    mutable std::unordered_map<std::string, std::size_t> m_first;
    mutable bool m_current = false;
};

} // namespace Zel::ModuleDataControl

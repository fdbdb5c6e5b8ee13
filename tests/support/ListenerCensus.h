// The listeners registered on a branch of data, counted by class: what a
// test compares between an item brought back and one built afresh.
#pragma once

#include <map>
#include <string>
#include <typeinfo>

#include <boost/core/demangle.hpp>

#include "data/BaseObject.h"
#include "data/ListenerBase.h"

namespace TestSupport {

/// "class xN, ..." over every object of the branch, classes in name order;
/// empty for a branch without listeners (or none).
inline std::string listenerCensus(const Ptv::Data::BaseObject* branch)
{
    std::map<std::string, int> counts;
    const auto visit = [&counts](const auto& self, const Ptv::Data::BaseObject* object) -> void {
        for (std::size_t i = 0; i < object->listenerCount(); ++i) {
            if (const Ptv::Data::ListenerBase* listener = object->listenerAt(i))
                ++counts[boost::core::demangle(typeid(*listener).name())];
        }
        object->forEachChild([&](Ptv::Data::BaseObject* child) {
            self(self, child);
            return false;
        });
    };
    if (branch)
        visit(visit, branch);
    std::string text;
    for (const auto& [name, count] : counts)
        text += (text.empty() ? "" : ", ") + name + " x" + std::to_string(count);
    return text;
}

} // namespace TestSupport

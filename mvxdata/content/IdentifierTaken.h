#pragma once

#include <string>

#include <QString>

#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/ParamInput.h"

namespace Ptv::MVXData {

/// Tells whether an identifier is already used in one list of a graph (its
/// outputs or its inputs): exact, case-sensitive comparison of the UTF-8
/// texts. Used to number new identifiers until one is free.
template <typename List>
class IdentifierTaken
{
public:
    explicit IdentifierTaken(const List& list)
        : m_list(list)
    {
    }

    bool operator()(const QString& identifier) const
    {
        const std::string wanted = identifier.toStdString();
        for (const auto* item : m_list.items()) {
            if (item->identifier.value() == wanted)
                return true;
        }
        return false;
    }

private:
    const List& m_list;
};

/// The test over a graph's outputs.
using GraphOutputIdentifierTaken = IdentifierTaken<Content::GraphOutputsList>;
/// The test over a graph's inputs.
using GraphInputIdentifierTaken = IdentifierTaken<Content::GraphInputsList>;

} // namespace Ptv::MVXData

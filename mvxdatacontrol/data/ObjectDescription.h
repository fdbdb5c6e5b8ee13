#pragma once

#include <QString>

namespace Ptv::MVXDataControl {

/// How a content object is described for display: a heading, an
/// explanatory text, a short name, the object's own description and label.
/// All five start empty.
struct ObjectDescription
{
    QString title;
    QString help;
    QString identifier;
    QString description;
    QString label;

    friend bool operator==(const ObjectDescription&, const ObjectDescription&) = default;
};

} // namespace Ptv::MVXDataControl

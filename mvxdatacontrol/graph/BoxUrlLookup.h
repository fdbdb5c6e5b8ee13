#pragma once

// Object file URLs resolved through every registered data component, in the
// order of the component table.

#include <QUrl>

#include "data/DataPointerBox.h"

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXDataControl {

/// The first live box a data component finds for the URL; an empty box, with
/// the warning "Unable to find box for Url <url>", when none does.
Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> findBoxFromUrl(const QUrl& url);

/// The first valid URL a data component gives the box; empty when none does.
QUrl findUrlFromBox(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& box);

/// The same as `findBoxFromUrl`.
inline Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> getBoxFromQUrlOfComponents(const QUrl& url)
{
    return findBoxFromUrl(url);
}

/// The same as `findUrlFromBox`.
inline QUrl getQUrlFromBoxOfComponents(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& box)
{
    return findUrlFromBox(box);
}

} // namespace Ptv::MVXDataControl

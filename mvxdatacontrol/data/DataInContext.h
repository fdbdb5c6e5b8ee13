#pragma once

#include <vector>

#include "data/DataPointerBox.h"

class QMimeData;

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXDataControl {

/// A data object together with the context it was reached in: the objects
/// through which it is reached (outermost first) and the object in whose
/// frame it is edited. Travels through copy, paste and drag and drop as
/// object URLs: the URL list holds the object's URL, the MIME formats
/// "DataContext" and "EditionContext" the URLs of its context (UTF-8).
class DataInContext
{
public:
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

    DataInContext() = default;
    DataInContext(const ObjectBox& data, std::vector<ObjectBox> dataContext, ObjectBox editionContext);

    /// New MIME data (owned by the caller) naming the record.
    QMimeData* toMimeData() const;
    /// The record the payload names when its URL list designates exactly
    /// one loaded object; the empty record otherwise. Context entries that
    /// name nothing loaded drop out.
    static DataInContext fromMimeData(const QMimeData* mime);

    ObjectBox data;
    std::vector<ObjectBox> dataContext;
    ObjectBox editionContext;
};

} // namespace Ptv::MVXDataControl

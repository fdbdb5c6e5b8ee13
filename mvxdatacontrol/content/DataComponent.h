#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include "data/DataPointerBox.h"

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXDataControl {

class GraphController;

/// What one family of content (the package content model, module and MDL
/// graphs) answers for the objects of the data tree. Each family registers
/// one component in the component table; services ask every registered
/// component in table order and take the first answer that is not a
/// refusal (false, empty, 0 or null).
class DataComponent : public QObject
{
public:
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

    ~DataComponent() override = default;

    /// Whether the box holds a live graph of this family.
    virtual bool isGraph(const ObjectBox& box) = 0;
    /// The object URL of the boxed object; the flag (may be null) tells
    /// whether the family recognises the object.
    virtual QString buildUrl(const ObjectBox& box, bool* recognised) = 0;
    /// The object the URL's query names inside the root item, the root
    /// itself, or null.
    virtual Ptv::Data::BaseObject* parseUrl(const ObjectBox& root, const QString& url) = 0;
    /// The item with the uid at or below the package item.
    virtual ObjectBox findItem(Ptv::Data::BaseObject* item, quint32 uid) = 0;
    /// The uid of a package item; 0 when the family knows none.
    virtual quint32 getUid(const ObjectBox& box) = 0;
    /// The object that an object file URL designates.
    virtual ObjectBox getBoxFromQUrl(const QUrl& url) = 0;
    /// The object file URL of the boxed object.
    virtual QUrl getQUrlFromBox(const ObjectBox& box) = 0;
    /// A new parentless default object of the boxed object's class, owned by
    /// the caller.
    virtual Ptv::Data::BaseObject* createEmptyObject(const ObjectBox& box) = 0;
    /// The controller of the boxed graph: a new one owned by the caller, or
    /// one the graph itself owns (a component that keeps its controllers on
    /// their graph says so).
    virtual GraphController* createGraphController(const ObjectBox& box) = 0;
};

} // namespace Ptv::MVXDataControl

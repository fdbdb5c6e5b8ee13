#pragma once

#include <QList>
#include <QSharedPointer>
#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::Data {
class BaseObject;
}

// Object URLs to data objects and back, through the data components of every
// content family (the package content model first registers its own).
namespace Ptv::MVXDataControl {

class DataComponent;

/// The registered data components in table order; the package content
/// model's component is registered first when missing.
QList<QSharedPointer<DataComponent>> getDataComponents();

/// The object the URL designates: the item its path names in the packages
/// list, refined by the first data component that resolves the URL's query
/// inside it. Null when the path names nothing or no packages list is
/// registered.
Ptv::Data::BaseObject* getObjectFromUrl(const QString& url);

/// The URL of the boxed object from the first data component that
/// recognises it (`ok`, when given, is then set to true); otherwise the
/// text of the last component asked, `ok` untouched.
QString getUrlFromObject(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& box, bool* ok = nullptr);

} // namespace Ptv::MVXDataControl

#pragma once

#include <QSharedPointer>
#include <QWeakPointer>

#include "mvxdatacontrol/content/DataComponent.h"

namespace Ptv::MVXDataControl {

class PackagesListManager;

/// The data component of the package content model: object URLs of
/// graphs, folders, functions, resources and of the nodes, outputs, GUI
/// objects and UV-set maps inside them; uids and lookups of package items;
/// empty copies of items. It holds the packages-list manager weakly.
class MVXDataComponent : public DataComponent
{
public:
    explicit MVXDataComponent(const QSharedPointer<PackagesListManager>& packagesList);
    ~MVXDataComponent() override;

    bool isGraph(const ObjectBox& box) override;
    QString buildUrl(const ObjectBox& box, bool* recognised) override;
    Ptv::Data::BaseObject* parseUrl(const ObjectBox& root, const QString& url) override;
    ObjectBox findItem(Ptv::Data::BaseObject* item, quint32 uid) override;
    quint32 getUid(const ObjectBox& box) override;
    ObjectBox getBoxFromQUrl(const QUrl& url) override;
    QUrl getQUrlFromBox(const ObjectBox& box) override;
    Ptv::Data::BaseObject* createEmptyObject(const ObjectBox& box) override;
    /// Compositing graph controllers are created elsewhere: always null.
    GraphController* createGraphController(const ObjectBox& box) override;

private:
    QWeakPointer<PackagesListManager> m_packagesList;
};

} // namespace Ptv::MVXDataControl

#pragma once

// The private part of `MaterialInstanceMgr`.

#include "iray/materials/MaterialInstanceMgr.h"
#include "iray/runtime/Context.h"

#include <QObject>
#include <QPointer>

#include <list>
#include <unordered_map>

namespace Ptv::IRay {

class MaterialInstanceMgr::Data : public QObject
{
    Q_OBJECT

public:
    explicit Data(Context* context) : context(context) {}

    /// One registered key: the proxy held weakly and the object whose
    /// destruction announces the proxy's end.
    struct Entry
    {
        std::string key;
        std::weak_ptr<MaterialInstanceProxy> proxy;
        const QObject* object = nullptr;
    };
    using Registry = std::list<Entry>;

    /// The key's entry, `registry.end()` when none.
    Registry::iterator find(const std::string& key);
    Registry::const_iterator find(const std::string& key) const;
    void setEntry(const std::string& key, const std::shared_ptr<MaterialInstanceProxy>& proxy);
    std::shared_ptr<MaterialInstanceProxy> registerProxy(const std::string& key,
                                                         std::shared_ptr<MaterialInstanceProxy> proxy);

    QPointer<Context> context;
    /// Registered proxies in registration order, each key's entry, and the
    /// entries of each proxy object: a destroyed proxy's entry is found
    /// without a walk and erased without moving the others.
    Registry registry;
    std::unordered_map<std::string, Registry::iterator> positions;
    std::unordered_multimap<const QObject*, Registry::iterator> entriesOfObject;
    /// Objects kept alive on behalf of callers.
    std::vector<std::shared_ptr<void>> kept;

public Q_SLOTS:
    /// Erases an entry whose proxy is gone: one of the destroyed object's.
    void onMaterialInstanceProxyDestroyed(QObject* objDestroyed);

private:
    void forgetObjectEntry(const QObject* object, Registry::iterator entry);
};

} // namespace Ptv::IRay

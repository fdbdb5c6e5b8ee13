#pragma once

// The private part of `MaterialInstanceMgr`.

#include "iray/MaterialInstanceMgr.h"

#include <QObject>

#include <unordered_map>

namespace Ptv::IRay {

class MaterialInstanceMgr::Data : public QObject
{
    Q_OBJECT

public:
    explicit Data(Context* context) : context(context) {}

    /// Entry of a key, -1 when none.
    std::ptrdiff_t find(const std::string& key) const;
    void setEntry(const std::string& key, const std::shared_ptr<MaterialInstanceProxy>& proxy);
    std::shared_ptr<MaterialInstanceProxy> registerProxy(const std::string& key,
                                                         std::shared_ptr<MaterialInstanceProxy> proxy);

    Context* context;
    /// Registered proxies in registration order, and each key's position.
    std::vector<std::pair<std::string, std::weak_ptr<MaterialInstanceProxy>>> registry;
    std::unordered_map<std::string, std::size_t> positions;

public Q_SLOTS:
    /// Erases the first entry whose proxy is gone.
    void onMaterialInstanceProxyDestroyed(QObject* objDestroyed);
};

} // namespace Ptv::IRay

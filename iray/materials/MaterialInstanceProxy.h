#pragma once

#include <QObject>

#include <memory>

namespace Ptv::IRay {

class MaterialInstance;

/// Stands for one material instance and can be re-pointed to another (or
/// none); holders keep the proxy so that the instance behind it can be
/// replaced, and are told through the signal.
class MaterialInstanceProxy : public QObject
{
    Q_OBJECT

public:
    using SPtr = std::shared_ptr<MaterialInstanceProxy>;

    explicit MaterialInstanceProxy(std::shared_ptr<MaterialInstance> instance);
    ~MaterialInstanceProxy() override;

    const std::shared_ptr<MaterialInstance>& getMaterialInstance() const { return m_instance; }
    /// Replaces the instance and announces it; the same pointer does nothing.
    void setMaterialInstance(std::shared_ptr<MaterialInstance> instance);

Q_SIGNALS:
    void signalMaterialInstanceChanged();

private:
    std::shared_ptr<MaterialInstance> m_instance;
};

} // namespace Ptv::IRay

#pragma once

#include "iray/runtime/RenderMode.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <vector>

namespace Ptv::IRay {

class Context;

/// The context's record of how rendering is done: render mode, scheduler
/// mode, two further settings and the render modes available now (the
/// local ones of the loaded render-mode plug-ins, and their cloud
/// counterparts while the cluster manager holds reserved nodes). Every
/// change of a setting is announced once.
class RenderingConfigurationMgr : public QObject
{
    Q_OBJECT

public:
    enum ParameterId : std::int32_t { RenderModeId = 0, SchedulerModeId = 1, FractionValueId = 2, SwitchValueId = 3 };
    Q_ENUM(ParameterId)

    explicit RenderingConfigurationMgr(Context* context);
    ~RenderingConfigurationMgr() override;

    void setRenderMode(std::int32_t mode);
    void setSchedulerMode(std::int32_t mode);
    /// Above 1.0 (or not a number) stores 1.0; a negative value is refused.
    bool setFractionValue(float value);
    bool setSwitchValue(bool value);

    std::int32_t getRenderMode() const { return m_renderMode; }
    std::int32_t getSchedulerMode() const { return m_schedulerMode; }
    float getFractionValue() const { return m_fractionValue; }
    bool getSwitchValue() const { return m_switchValue; }
    const std::vector<std::int32_t>& getAvailableRenderModes() const { return m_availableModes; }
    bool isRenderModeAvailable(std::int32_t mode) const;

    /// Drops the cloud modes and, while cloud rendering is available, adds
    /// the cloud counterparts of the modes listed.
    void updateAvailableRenderModes();
    /// The cluster manager is connected and its cluster has nodes.
    bool isRemoteRenderingAvailable() const;

Q_SIGNALS:
    void signalParameterChanged(Ptv::IRay::RenderingConfigurationMgr::ParameterId parameter);

private:
    void onClusterChanged();
    void fallBackToLocalMode();

    QPointer<Context> m_context;
    std::vector<std::int32_t> m_availableModes;
    std::int32_t m_renderMode = NoRenderMode;
    std::int32_t m_schedulerMode = NoSchedulerMode;
    float m_fractionValue = 1.0f;
    bool m_switchValue = true;
};

} // namespace Ptv::IRay

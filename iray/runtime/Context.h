#pragma once

#include "platform/rsdk/Configuration.h"
#include "platform/rsdk/Mdl.h"

#include <QObject>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Ptv::IRay {

class BSDFMeasurementMgr;
class BridgeMgr;
class ClusterMgr;
class DataFactory;
class Database;
class FunctionDefinitionMgr;
class HardwareMgr;
class ImageMgr;
class LightProfileMgr;
class LogMgr;
class MDLModuleMgr;
class MDLTypeEnumMgr;
class MDLTypeFactory;
class MaterialDefinitionMgr;
class MaterialInstanceMgr;
class PathMgr;
class PluginMgr;
class RenderingConfigurationMgr;
class ResourceMgr;
class SceneOptions;
class SdkLibraryLease;
class TypeMgr;

/// The hub of the renderer runtime: owns the log manager and every renderer
/// service, creates them in two phases (`initialize`, then `start` once the
/// SDK runs) and drops them in two (`stop`, then `release`), and counts the
/// transactions taken on the renderer database. Callers reach a service
/// through its weak reference, locked for one operation; an expired lock
/// means the service is absent. The one concrete context is `IRayContext`.
class Context : public QObject
{
    Q_OBJECT

public:
    /// Four texts: product version, interface version, then what the SDK's
    /// version text gives.
    using Version = std::array<std::string, 4>;

    Context();
    ~Context() override;

    /// Keeps the log manager (a new one when empty), attaches it to the SDK
    /// and creates the database, data factory, type, plug-in, module and
    /// hardware managers.
    virtual bool initialize(std::shared_ptr<LogMgr> logMgr);
    /// Drops the module, plug-in and type managers, the data factory and the
    /// database, then detaches and drops the log manager.
    virtual bool release();
    /// Starts the hardware manager, creates the thirteen start-time services
    /// and imports the standard MDL modules.
    virtual bool start();
    /// Empties the module table and drops the start-time services.
    virtual bool stop();
    virtual bool getVersion(Version& version) = 0;

    const std::shared_ptr<LogMgr>& getLogMgr() const { return m_logMgr; }
    /// Raised by every counted opening, on whichever thread opens it (reads
    /// of definitions on several threads open some).
    std::uint32_t getTransactionTimeStamp() const { return m_timeStamp.load(std::memory_order_relaxed); }

    /// The innermost pushed scope, else the global scope (not a new
    /// reference); null without a running SDK.
    rsdk::IScope* getCurrentScope() const;
    /// Raises the time stamp by one, announces it, then creates a
    /// transaction on the current scope (or the given one).
    rsdk::Handle<rsdk::ITransaction> createTransaction();
    rsdk::Handle<rsdk::ITransaction> createTransaction(rsdk::IScope* scope);
    /// Factories of the MDL factory component bound to the transaction;
    /// empty without the component.
    rsdk::Handle<rsdk::IType_factory> createTypeFactory(rsdk::ITransaction* transaction) const;
    rsdk::Handle<rsdk::IValue_factory> createValueFactory(rsdk::ITransaction* transaction) const;
    rsdk::Handle<rsdk::IExpression_factory> createExpressionFactory(rsdk::ITransaction* transaction) const;
    /// The MDL factory and evaluator components (not new references), null
    /// when absent.
    rsdk::IMdl_factory* getMdlFactory() const;
    rsdk::IMdl_evaluator_api* getMdlEvaluator() const;
    /// The SDK's rendering configuration, fetched anew; empty when absent.
    rsdk::Handle<rsdk::IRendering_configuration> getRenderingConfiguration() const;
    /// The holder that type conversion is given.
    std::shared_ptr<MDLTypeFactory> getMDLTypeFactory() const { return m_mdlTypeFactory; }
    /// The share of the SDK library that what holds SDK objects keeps
    /// beyond the context (`SdkLibraryLease`); empty for a context that
    /// no renderer manager made.
    const std::shared_ptr<const SdkLibraryLease>& getSdkLibraryLease() const { return m_sdkLibraryLease; }
    void setSdkLibraryLease(std::shared_ptr<const SdkLibraryLease> lease) { m_sdkLibraryLease = std::move(lease); }

    std::weak_ptr<MaterialDefinitionMgr> getMaterialDefinitionMgr() const { return m_materialDefinitionMgrRef; }
    std::weak_ptr<MaterialInstanceMgr> getMaterialInstanceMgr() const { return m_materialInstanceMgrRef; }
    std::weak_ptr<ImageMgr> getImageMgr() const { return m_imageMgrRef; }
    std::weak_ptr<FunctionDefinitionMgr> getFunctionDefinitionMgr() const { return m_functionDefinitionMgrRef; }
    std::weak_ptr<ResourceMgr> getResourceMgr() const { return m_resourceMgrRef; }
    std::weak_ptr<RenderingConfigurationMgr> getRenderingConfigurationMgr() const
    {
        return m_renderingConfigurationMgrRef;
    }
    std::weak_ptr<HardwareMgr> getHardwareMgr() const { return m_hardwareMgrRef; }
    std::weak_ptr<BridgeMgr> getBridgeMgr() const { return m_bridgeMgrRef; }
    std::weak_ptr<ClusterMgr> getClusterMgr() const { return m_clusterMgrRef; }
    std::weak_ptr<SceneOptions> getSceneOptions() const { return m_sceneOptionsRef; }
    std::weak_ptr<MDLTypeEnumMgr> getMDLTypeEnumMgr() const { return m_mdlTypeEnumMgrRef; }
    std::weak_ptr<MDLModuleMgr> getMDLModuleMgr() const { return m_mdlModuleMgrRef; }
    std::weak_ptr<TypeMgr> getTypeMgr() const { return m_typeMgrRef; }
    std::weak_ptr<LightProfileMgr> getLightProfileMgr() const { return m_lightProfileMgrRef; }
    std::weak_ptr<BSDFMeasurementMgr> getBSDFMeasurementMgr() const { return m_bsdfMeasurementMgrRef; }
    std::weak_ptr<DataFactory> getDataFactory() const { return m_dataFactoryRef; }
    std::weak_ptr<Database> getDatabase() const { return m_databaseRef; }
    std::weak_ptr<PluginMgr> getPluginMgr() const { return m_pluginMgrRef; }
    std::weak_ptr<PathMgr> getPathMgr() const { return m_pathMgrRef; }

Q_SIGNALS:
    /// Emitted each time a counted transaction guard raises the time stamp.
    void signalTransactionTimeStampChanged();

protected:
    /// What the concrete context reads from its SDK components.
    virtual rsdk::IScope* currentScope() const = 0;
    virtual rsdk::IMdl_factory* mdlFactory() const = 0;
    virtual rsdk::IMdl_evaluator_api* mdlEvaluator() const = 0;
    virtual rsdk::Handle<rsdk::IRendering_configuration> renderingConfiguration() const = 0;
    /// Keeps the holder that type conversion is given.
    void setMDLTypeFactory(std::shared_ptr<MDLTypeFactory> factory) { m_mdlTypeFactory = std::move(factory); }

private:
    std::atomic<std::uint32_t> m_timeStamp{0};
    std::shared_ptr<MaterialDefinitionMgr> m_materialDefinitionMgr;
    std::shared_ptr<MaterialInstanceMgr> m_materialInstanceMgr;
    std::shared_ptr<ImageMgr> m_imageMgr;
    std::shared_ptr<FunctionDefinitionMgr> m_functionDefinitionMgr;
    std::shared_ptr<ResourceMgr> m_resourceMgr;
    std::shared_ptr<RenderingConfigurationMgr> m_renderingConfigurationMgr;
    std::shared_ptr<HardwareMgr> m_hardwareMgr;
    std::shared_ptr<BridgeMgr> m_bridgeMgr;
    std::shared_ptr<ClusterMgr> m_clusterMgr;
    std::shared_ptr<SceneOptions> m_sceneOptions;
    std::shared_ptr<MDLTypeEnumMgr> m_mdlTypeEnumMgr;
    std::shared_ptr<LogMgr> m_logMgr;
    std::shared_ptr<MDLModuleMgr> m_mdlModuleMgr;
    std::shared_ptr<TypeMgr> m_typeMgr;
    std::shared_ptr<LightProfileMgr> m_lightProfileMgr;
    std::shared_ptr<BSDFMeasurementMgr> m_bsdfMeasurementMgr;
    std::shared_ptr<DataFactory> m_dataFactory;
    std::shared_ptr<Database> m_database;
    std::shared_ptr<PluginMgr> m_pluginMgr;
    std::shared_ptr<PathMgr> m_pathMgr;

    std::weak_ptr<MaterialDefinitionMgr> m_materialDefinitionMgrRef;
    std::weak_ptr<MaterialInstanceMgr> m_materialInstanceMgrRef;
    std::weak_ptr<ImageMgr> m_imageMgrRef;
    std::weak_ptr<FunctionDefinitionMgr> m_functionDefinitionMgrRef;
    std::weak_ptr<ResourceMgr> m_resourceMgrRef;
    std::weak_ptr<RenderingConfigurationMgr> m_renderingConfigurationMgrRef;
    std::weak_ptr<HardwareMgr> m_hardwareMgrRef;
    std::weak_ptr<BridgeMgr> m_bridgeMgrRef;
    std::weak_ptr<ClusterMgr> m_clusterMgrRef;
    std::weak_ptr<SceneOptions> m_sceneOptionsRef;
    std::weak_ptr<MDLTypeEnumMgr> m_mdlTypeEnumMgrRef;
    std::weak_ptr<MDLModuleMgr> m_mdlModuleMgrRef;
    std::weak_ptr<TypeMgr> m_typeMgrRef;
    std::weak_ptr<LightProfileMgr> m_lightProfileMgrRef;
    std::weak_ptr<BSDFMeasurementMgr> m_bsdfMeasurementMgrRef;
    std::weak_ptr<DataFactory> m_dataFactoryRef;
    std::weak_ptr<Database> m_databaseRef;
    std::weak_ptr<PluginMgr> m_pluginMgrRef;
    std::weak_ptr<PathMgr> m_pathMgrRef;

    std::shared_ptr<MDLTypeFactory> m_mdlTypeFactory;
    std::shared_ptr<const SdkLibraryLease> m_sdkLibraryLease;
};

/// The context's log manager; empty without a context, as for a holder
/// whose weakly held context is gone.
std::shared_ptr<LogMgr> logMgrOf(const Context* context);
/// The context's share of the SDK library; empty without a context.
std::shared_ptr<const SdkLibraryLease> sdkLibraryLeaseOf(const Context* context);

} // namespace Ptv::IRay

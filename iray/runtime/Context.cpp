/*
 * Builds and takes down the renderer's services in a fixed order, and opens transactions and MDL
 * factories through hooks that a derived class implements. The phases run as initialize, start,
 * stop, release; a service can look up another through the context only once that one is
 * published. Taking down mirrors creation, with the log manager attached first and dropped last.
 * Opening a transaction raises a time stamp and signals it before any scope is used.
 */
#include "iray/runtime/Context.h"

#include "core/LifeGuard.h"

#include "iray/materials/FunctionDefinitionMgr.h"
#include "iray/materials/MaterialDefinitionMgr.h"
#include "iray/materials/MaterialInstanceMgr.h"
#include "iray/modules/MDLModuleMgr.h"
#include "iray/modules/PathMgr.h"
#include "iray/runtime/BridgeMgr.h"
#include "iray/runtime/ClusterMgr.h"
#include "iray/runtime/Database.h"
#include "iray/runtime/HardwareMgr.h"
#include "iray/runtime/LoggerPrivate.h"
#include "iray/runtime/PluginMgr.h"
#include "iray/runtime/RenderingConfigurationMgr.h"
#include "iray/scene/BSDFMeasurementMgr.h"
#include "iray/scene/ImageMgr.h"
#include "iray/scene/LightProfileMgr.h"
#include "iray/scene/ResourceMgr.h"
#include "iray/scene/SceneOptions.h"
#include "iray/types/DataFactory.h"
#include "iray/types/MDLTypeEnumMgr.h"
#include "iray/types/MDLTypeFactory.h"
#include "iray/types/TypeMgr.h"

namespace Ptv::IRay {

namespace {

/// Creates a service with the context, keeps it and publishes it.
template<class T, class... Args>
void createService(std::shared_ptr<T>& service, std::weak_ptr<T>& reference, Args&&... arguments)
{
    // The reference is set only after the constructor has returned, so on first creation a service
    // that looks itself up through the context while being constructed gets an expired lock.
    service = std::make_shared<T>(std::forward<Args>(arguments)...);
    reference = service;
}

/// Drops a service: the context's share and its published reference, so
/// that a new lock yields nothing even while a caller still holds the
/// object.
template<class T>
void dropService(std::shared_ptr<T>& service, std::weak_ptr<T>& reference)
{
    reference.reset();
    // Destroys the object only if no caller holds a lock on it; otherwise its destructor runs
    // later, when the last holder lets go.
    service.reset();
}

} // namespace

Context::Context() = default;

// Calls neither stop nor release: services still held go in reverse order of declaration, after
// the derived part with its hooks is gone.
Context::~Context() = default;

bool Context::initialize(std::shared_ptr<LogMgr> logMgr)
{
    m_logMgr = logMgr ? std::move(logMgr) : std::make_shared<LoggerPrivate>();
    // Comes before the first service, so that constructors can already log through the context.
    m_logMgr->attach(*this);
    createService(m_database, m_databaseRef, this);
    createService(m_dataFactory, m_dataFactoryRef, this);
    createService(m_typeMgr, m_typeMgrRef, this);
    createService(m_pluginMgr, m_pluginMgrRef, this);
    createService(m_mdlModuleMgr, m_mdlModuleMgrRef, this);
    createService(m_hardwareMgr, m_hardwareMgrRef, this);
    return true;
}

bool Context::start()
{
    // Empty if initialize has not run or stop has dropped it.
    if (m_hardwareMgr)
        m_hardwareMgr->start();
    createService(m_clusterMgr, m_clusterMgrRef, this);
    createService(m_bridgeMgr, m_bridgeMgrRef, this);
    createService(m_pathMgr, m_pathMgrRef, this);
    createService(m_resourceMgr, m_resourceMgrRef, this);
    createService(m_renderingConfigurationMgr, m_renderingConfigurationMgrRef, this);
    createService(m_materialDefinitionMgr, m_materialDefinitionMgrRef, this);
    createService(m_materialInstanceMgr, m_materialInstanceMgrRef, this);
    createService(m_functionDefinitionMgr, m_functionDefinitionMgrRef, this);
    createService(m_mdlTypeEnumMgr, m_mdlTypeEnumMgrRef, this);
    createService(m_imageMgr, m_imageMgrRef, this);
    // Probes the database in the current scope, giving for example "options_1700000000_3"; without
    // a database the plain "options" is used unprobed.
    const std::string optionsName = m_database ? m_database->makeUniqueElementName("options") : "options";
    createService(m_sceneOptions, m_sceneOptionsRef, this, optionsName);
    createService(m_lightProfileMgr, m_lightProfileMgrRef, this);
    createService(m_bsdfMeasurementMgr, m_bsdfMeasurementMgrRef, this);
    // Runs last, when the start-time services are published.
    if (m_mdlModuleMgr)
        m_mdlModuleMgr->importStandardModules();
    return true;
}

bool Context::stop()
{
    // Modules are cleared while the other services are still published; the manager itself stays
    // until release.
    if (m_mdlModuleMgr)
        m_mdlModuleMgr->clearModules();
    dropService(m_bsdfMeasurementMgr, m_bsdfMeasurementMgrRef);
    dropService(m_lightProfileMgr, m_lightProfileMgrRef);
    dropService(m_sceneOptions, m_sceneOptionsRef);
    dropService(m_imageMgr, m_imageMgrRef);
    dropService(m_mdlTypeEnumMgr, m_mdlTypeEnumMgrRef);
    dropService(m_functionDefinitionMgr, m_functionDefinitionMgrRef);
    dropService(m_materialInstanceMgr, m_materialInstanceMgrRef);
    dropService(m_materialDefinitionMgr, m_materialDefinitionMgrRef);
    // Made in initialize, yet dropped here, ahead of the rendering configuration manager that it
    // consults about render modes.
    dropService(m_hardwareMgr, m_hardwareMgrRef);
    dropService(m_renderingConfigurationMgr, m_renderingConfigurationMgrRef);
    dropService(m_resourceMgr, m_resourceMgrRef);
    dropService(m_pathMgr, m_pathMgrRef);
    dropService(m_bridgeMgr, m_bridgeMgrRef);
    dropService(m_clusterMgr, m_clusterMgrRef);
    return true;
}

bool Context::release()
{
    dropService(m_mdlModuleMgr, m_mdlModuleMgrRef);
    dropService(m_pluginMgr, m_pluginMgrRef);
    dropService(m_typeMgr, m_typeMgrRef);
    dropService(m_dataFactory, m_dataFactoryRef);
    dropService(m_database, m_databaseRef);
    // A caller may share the log manager and keep it beyond the context, so it is detached
    // explicitly rather than left to its destructor.
    if (m_logMgr)
        m_logMgr->detach();
    m_logMgr.reset();
    return true;
}

rsdk::IScope* Context::getCurrentScope() const
{
    return currentScope();
}

rsdk::Handle<rsdk::ITransaction> Context::createTransaction()
{
    // Raised before the signal, so a slot reading the stamp sees the new value: from 4 it reads 5,
    // and 5 stays even if no transaction can be opened.
    ++m_timeStamp;
    // A slot may end the context: then there is no scope to open in.
    const Core::LifeGuard alive(this);
    Q_EMIT signalTransactionTimeStampChanged();
    if (!alive)
        return {};
    // Looked up after the signal, so a scope pushed or popped by a slot is taken into account.
    rsdk::IScope* scope = currentScope();
    return rsdk::Handle<rsdk::ITransaction>(scope ? scope->create_transaction() : nullptr);
}

rsdk::Handle<rsdk::ITransaction> Context::createTransaction(rsdk::IScope* scope)
{
    ++m_timeStamp;
    // The scope is the caller's, the context may end in a slot.
    Q_EMIT signalTransactionTimeStampChanged();
    // Reads only the parameter and no member; the caller must keep the scope valid while the slots
    // run.
    return rsdk::Handle<rsdk::ITransaction>(scope ? scope->create_transaction() : nullptr);
}

rsdk::Handle<rsdk::IType_factory> Context::createTypeFactory(rsdk::ITransaction* transaction) const
{
    // Asked anew on each call, as in the two methods below, so nothing stale is kept once the
    // component is gone.
    rsdk::IMdl_factory* factory = mdlFactory();
    return rsdk::Handle<rsdk::IType_factory>(factory ? factory->create_type_factory(transaction) : nullptr);
}

rsdk::Handle<rsdk::IValue_factory> Context::createValueFactory(rsdk::ITransaction* transaction) const
{
    rsdk::IMdl_factory* factory = mdlFactory();
    return rsdk::Handle<rsdk::IValue_factory>(factory ? factory->create_value_factory(transaction) : nullptr);
}

rsdk::Handle<rsdk::IExpression_factory> Context::createExpressionFactory(rsdk::ITransaction* transaction) const
{
    rsdk::IMdl_factory* factory = mdlFactory();
    return rsdk::Handle<rsdk::IExpression_factory>(factory ? factory->create_expression_factory(transaction)
                                                           : nullptr);
}

rsdk::IMdl_factory* Context::getMdlFactory() const
{
    return mdlFactory();
}

rsdk::IMdl_evaluator_api* Context::getMdlEvaluator() const
{
    return mdlEvaluator();
}

rsdk::Handle<rsdk::IRendering_configuration> Context::getRenderingConfiguration() const
{
    return renderingConfiguration();
}

std::shared_ptr<LogMgr> logMgrOf(const Context* context)
{
    // Returned by value: the caller's share keeps the log manager alive even if release drops the
    // context's meanwhile.
    return context ? context->getLogMgr() : nullptr;
}

std::shared_ptr<const SdkLibraryLease> sdkLibraryLeaseOf(const Context* context)
{
    return context ? context->getSdkLibraryLease() : nullptr;
}

} // namespace Ptv::IRay

#pragma once

#include "iray/runtime/Context.h"
#include "platform/rsdk/Data.h"
#include "platform/rsdk/Neuray.h"

#include <vector>

namespace Ptv::IRay {

/// The renderer context bound to one SDK instance: fetches the SDK's API
/// components at the lifecycle steps that need them and holds them for the
/// services, keeps the global scope and a stack of temporary child scopes,
/// and reports the SDK's version.
class IRayContext final : public Context
{
public:
    /// Keeps a reference of the instance (which may be null).
    explicit IRayContext(rsdk::INeuray* neuray);
    ~IRayContext() override;

    bool initialize(std::shared_ptr<LogMgr> logMgr) override;
    bool release() override;
    bool start() override;
    bool stop() override;
    /// "2021.1.6" and "4.1", then the comma-separated parts of the SDK's
    /// version text, trimmed; false without an instance or version text.
    bool getVersion(Version& version) override;

    /// A temporary child scope of the global scope, one privacy level
    /// above it, becomes the current scope; false when none is made.
    bool pushScope();
    /// Removes the innermost scope from the stack and the database; false
    /// for an empty stack.
    bool popScope();

    /// The components (not new references); null when absent.
    rsdk::INeuray* getNeuray() const { return m_neuray.get(); }
    rsdk::IDatabase* getDatabaseComponent() const { return m_database.get(); }
    rsdk::IFactory* getFactory() const { return m_factory.get(); }
    rsdk::IScope* getGlobalScope() const { return m_globalScope.get(); }
    rsdk::IMdle_api* getMdleApi() const { return m_mdle.get(); }
    rsdk::IMdl_impexp_api* getMdlImpexpApi() const { return m_impexp.get(); }
    rsdk::IMdl_configuration* getMdlConfiguration() const { return m_mdlConfiguration.get(); }
    const std::vector<rsdk::Handle<rsdk::IScope>>& getScopes() const { return m_scopes; }

protected:
    rsdk::IScope* currentScope() const override;
    rsdk::IMdl_factory* mdlFactory() const override { return m_mdlFactory.get(); }
    rsdk::IMdl_evaluator_api* mdlEvaluator() const override { return m_evaluator.get(); }
    rsdk::Handle<rsdk::IRendering_configuration> renderingConfiguration() const override;

private:
    rsdk::Handle<rsdk::INeuray> m_neuray;
    rsdk::Handle<rsdk::IDatabase> m_database;
    rsdk::Handle<rsdk::IFactory> m_factory;
    rsdk::Handle<rsdk::IMdl_factory> m_mdlFactory;
    rsdk::Handle<rsdk::IScope> m_globalScope;
    std::vector<rsdk::Handle<rsdk::IScope>> m_scopes;
    rsdk::Handle<rsdk::IMdle_api> m_mdle;
    rsdk::Handle<rsdk::IMdl_impexp_api> m_impexp;
    rsdk::Handle<rsdk::IMdl_configuration> m_mdlConfiguration;
    rsdk::Handle<rsdk::IMdl_evaluator_api> m_evaluator;
};

/// The SDK's API component of interface T (a new reference); empty when the
/// context is no renderer context, has no SDK instance or the SDK lacks the
/// component.
template<class T>
rsdk::Handle<T> apiComponent(const Context* context)
{
    const auto* iray = dynamic_cast<const IRayContext*>(context);
    rsdk::INeuray* neuray = iray ? iray->getNeuray() : nullptr;
    return rsdk::Handle<T>(neuray ? static_cast<T*>(neuray->get_api_component(T::IID)) : nullptr);
}

} // namespace Ptv::IRay

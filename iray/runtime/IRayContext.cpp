/*
 * Follows the SDK's lifecycle with a set of component handles: what is needed before the SDK runs
 * is fetched in `initialize`, the database, scope and MDL components in `start`. `stop` and
 * `release` give them up again around the base class's own steps. Without an SDK instance the
 * handles stay empty, so scope calls fail and the accessors return null.
 */
#include "iray/runtime/IRayContext.h"

#include "iray/runtime/TextTrim.h"
#include "iray/types/MDLText.h"
#include "iray/types/MDLTypeFactory.h"

namespace Ptv::IRay {

IRayContext::IRayContext(rsdk::INeuray* neuray) : m_neuray(rsdk::Handle<rsdk::INeuray>::retained(neuray))
{
}

// Drops references only; scopes still stacked are not removed from the database here, that is
// `popScope`'s work. The instance goes last, after everything obtained through it.
IRayContext::~IRayContext()
{
    m_evaluator.reset();
    m_mdlConfiguration.reset();
    m_impexp.reset();
    m_mdle.reset();
    m_scopes.clear();
    setMDLTypeFactory(nullptr);
    m_globalScope.reset();
    m_mdlFactory.reset();
    m_factory.reset();
    m_database.reset();
    m_neuray.reset();
}

bool IRayContext::initialize(std::shared_ptr<LogMgr> logMgr)
{
    if (m_neuray) {
        m_factory = apiComponent<rsdk::IFactory>(this);
        m_mdlConfiguration = apiComponent<rsdk::IMdl_configuration>(this);
        if (m_mdlConfiguration) {
            // Made before the SDK starts; the stand-in stores them only.
            m_mdlConfiguration->set_lenient_casts(true);
            m_mdlConfiguration->set_ior_frequency(0);
        }
    }
    const bool result = Context::initialize(std::move(logMgr));
    setMDLTypeFactory(std::make_shared<MDLTypeFactory>(this));
    return result;
}

bool IRayContext::start()
{
    if (m_neuray) {
        m_database = apiComponent<rsdk::IDatabase>(this);
        m_mdlFactory = apiComponent<rsdk::IMdl_factory>(this);
        m_globalScope.reset(m_database ? m_database->get_global_scope() : nullptr);
        m_mdle = apiComponent<rsdk::IMdle_api>(this);
        m_impexp = apiComponent<rsdk::IMdl_impexp_api>(this);
        m_evaluator = apiComponent<rsdk::IMdl_evaluator_api>(this);
    }
    return Context::start();
}

bool IRayContext::stop()
{
    // Must run while `m_database` is held, because `popScope` needs it to remove each scope by id.
    while (!m_scopes.empty())
        popScope();
    const bool result = Context::stop();
    m_mdle.reset();
    m_impexp.reset();
    m_evaluator.reset();
    m_database.reset();
    m_mdlFactory.reset();
    m_globalScope.reset();
    return result;
}

bool IRayContext::release()
{
    const bool result = Context::release();
    m_factory.reset();
    return result;
}

bool IRayContext::getVersion(Version& version)
{
    version[0] = rsdk::PRODUCT_VERSION;
    version[1] = rsdk::API_VERSION;
    if (!m_neuray)
        return false;
    const char* text = m_neuray->get_version();
    if (!text)
        return false;
    // The parts overwrite the entries from index 0: a text "a, b" leaves "a" and "b" in the first
    // two, and the constants set above survive only where the text has fewer parts.
    const std::vector<std::string> parts = splitString(text, ',');
    for (std::size_t i = 0; i < parts.size() && i < version.size(); ++i)
        version[i] = trim(parts[i]);
    return true;
}

bool IRayContext::pushScope()
{
    if (!m_database || !m_globalScope)
        return false;
    // The parent is the global scope however deep the stack is: with a global level of 0, every
    // pushed scope gets level 1.
    const auto privacy = static_cast<std::uint8_t>(m_globalScope->get_privacy_level() + 1);
    rsdk::Handle<rsdk::IScope> scope(m_database->create_scope(m_globalScope.get(), privacy, true));
    if (!scope)
        return false;
    m_scopes.push_back(std::move(scope));
    return true;
}

bool IRayContext::popScope()
{
    if (m_scopes.empty())
        return false;
    // Moved out of the stack first, so the handle keeps the scope valid until its id has been
    // read.
    rsdk::Handle<rsdk::IScope> scope = std::move(m_scopes.back());
    m_scopes.pop_back();
    if (m_database)
        m_database->remove_scope(scope->get_id());
    return true;
}

rsdk::IScope* IRayContext::currentScope() const
{
    return m_scopes.empty() ? m_globalScope.get() : m_scopes.back().get();
}

rsdk::Handle<rsdk::IRendering_configuration> IRayContext::renderingConfiguration() const
{
    return apiComponent<rsdk::IRendering_configuration>(this);
}

} // namespace Ptv::IRay

/*
 * Handles a texture element purely by name: each operation opens its own transaction, fetches the
 * element by that name and lets it go again, so no database handle outlives a call. `create` and
 * `clone` first put an element in the database under a unique name and then wrap that name in a
 * new object. Changes that fail abort their transaction.
 */
#include "iray/Texture.h"

#include "iray/TransactionGuard.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/Database.h"
#include "iray/runtime/LogMgr.h"
#include "platform/rsdk/Scene.h"

namespace Ptv::IRay {

namespace {

// Codes without a case of their own, such as -1, fall to the default text.
std::string copyErrorText(std::int32_t code)
{
    switch (code) {
    case -2:
        return "Invalid parameters (empty name).";
    case -3:
        return "The transaction is not open.";
    case -4:
        return "There is no element to copy.";
    case -5:
        return "Invalid privacy level.";
    case -9:
        return "The target name holds a module or a definition.";
    default:
        return "Unknown Error";
    }
}

} // namespace

Texture::Texture(Context& context, const std::string& name) : m_context(&context), m_name(name)
{
}

// Leaves the database element in place; destroying the object drops only the name and the weak
// context pointer.
Texture::~Texture() = default;

Texture::SPtr Texture::create(Context& context)
{
    const auto database = context.getDatabase().lock();
    TransactionGuard guard(context);
    if (!database || !guard.isValid())
        return nullptr;
    // The name is made in the same transaction that stores the element.
    const std::string name = database->makeUniqueElementName(guard.get(), "texture");
    rsdk::Handle<rsdk::IInterface> element(guard->create("Texture"));
    if (!element || guard->store(element.get(), name.c_str()) != 0) {
        guard.abort();
        return nullptr;
    }
    return std::make_shared<Texture>(context, name);
}

Texture::SPtr Texture::clone() const
{
    // The weak pointer is null once the context is destroyed, and the clone then comes back empty.
    Context* context = m_context.data();
    const auto database = context ? context->getDatabase().lock() : nullptr;
    if (!database)
        return nullptr;
    TransactionGuard guard(*context);
    if (!guard.isValid())
        return nullptr;
    const std::string name = database->makeUniqueElementName(guard.get(), m_name);
    const std::int32_t result = guard->copy(m_name.c_str(), name.c_str());
    if (result != 0) {
        // Logged before the abort; the log manager may be missing, and then only the empty result
        // tells of the failure.
        if (context->getLogMgr())
            logError(*context->getLogMgr(), copyErrorText(result));
        guard.abort();
        return nullptr;
    }
    return std::make_shared<Texture>(*context, name);
}

float Texture::getGamma() const
{
    if (!m_context)
        return 0.0f;
    const TransactionGuard guard = TransactionGuard::plain(*m_context);
    if (!guard.isValid())
        return 0.0f;
    const rsdk::Handle<const rsdk::IInterface> element(guard->access(m_name.c_str()));
    // Null both when no element has the name and when it is not a texture, so either case reads as
    // 0.0.
    const auto texture = element.as<const rsdk::ITexture>();
    return texture ? texture->get_gamma() : 0.0f;
}

bool Texture::setGamma(float gamma)
{
    if (!m_context)
        return false;
    TransactionGuard guard(*m_context);
    if (!guard.isValid())
        return false;
    const rsdk::Handle<rsdk::IInterface> element(guard->edit(m_name.c_str()));
    const auto texture = element.as<rsdk::ITexture>();
    // Nothing was changed, so the transaction is aborted rather than left to finish normally.
    if (!texture) {
        guard.abort();
        return false;
    }
    texture->set_gamma(gamma);
    return true;
}

bool Texture::setGammaMode(std::int32_t mode)
{
    float gamma = 0.0f;
    switch (mode) {
    case 0:
        gamma = 0.0f;
        break;
    case 1:
        gamma = 2.2f;
        break;
    case 2:
        gamma = 1.0f;
        break;
    default:
        return false;
    }
    // The comparison is exact: with mode 1, a current gamma of 2.2f returns here, while 2.19f goes
    // on to be edited.
    if (getGamma() == gamma)
        return true;
    return setGamma(gamma);
}

} // namespace Ptv::IRay

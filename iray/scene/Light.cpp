/*
 * Keeps a light element in the renderer database and the material proxy it refers to. Construction
 * looks the element up by name and creates it only if it does not exist. Changes then go through
 * the element's own write helpers, while creation opens its own transaction. The proxy held here
 * is replaced only after the database has accepted the reference, so the two stay in step.
 */
#include "iray/scene/Light.h"

#include "iray/materials/MaterialInstance.h"
#include "iray/materials/MaterialInstanceProxy.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/IRayContext.h"
#include "iray/scene/SceneElement.h"
#include "platform/rsdk/SceneElements.h"

#include <QPointer>

namespace Ptv::IRay {

class Light::Data
{
public:
    Data(Context* context_, const std::string& name)
        : context(dynamic_cast<IRayContext*>(context_)),
          element(std::make_unique<SceneElement<rsdk::ILight>>(context_, name, "Light"))
    {
    }
    ~Data()
    {
        // The element goes before the material it refers to.
        element.reset();
        material.reset();
    }

    // The type is set between create and store, so that the stored element already carries it; a
    // failure of either step aborts the transaction.
    bool createElement()
    {
        // Opened for the element: a slot of the opening may end it (and the
        // light with it).
        TransactionGuard guard = element->openCounted();
        // Returns without touching any member, since the light may be gone by now.
        if (!guard.isValid())
            return false;
        bool made = element->create(guard.get());
        if (made) {
            element->get()->set_type(0);
            made = element->store(guard.get());
        }
        if (!made)
            guard.abort();
        return made;
    }

    QPointer<IRayContext> context;
    std::shared_ptr<MaterialInstanceProxy> material;
    std::unique_ptr<SceneElement<rsdk::ILight>> element;
};

Light::Light(Context* context, const std::string& name) : m_data(new Data(context, name))
{
    // An element found under the name keeps the type it has, as the default is set only on
    // creation. The result cannot be returned from here; callers ask exists().
    if (!m_data->element->exists())
        m_data->createElement();
}

Light::~Light()
{
    delete m_data;
}

bool Light::setMaterial(const std::shared_ptr<MaterialInstanceProxy>& material)
{
    if (!material || !material->getMaterialInstance())
        return false;
    const std::string instanceName = material->getMaterialInstance()->getName();
    const bool set = m_data->element->write([&](rsdk::IScene_element* set_) {
        // The attribute has to be there before a reference can be put into it.
        const rsdk::Handle<rsdk::IInterface> attribute = SceneAttributes::editOrCreate(set_, "material", "Ref");
        if (!attribute)
            return false;
        const ReferenceResult result = SceneAttributes::setReference(set_, "material", instanceName);
        // Only code 0 counts as success; code 1 also fails the call but is not logged.
        if (result.code != 0 && result.code != 1)
            m_data->element->logError(result.text);
        return result.code == 0;
    });
    // Sharing ownership keeps the proxy alive while the element refers to its instance.
    if (set)
        m_data->material = material;
    return set;
}

std::shared_ptr<MaterialInstanceProxy> Light::getMaterial() const
{
    return m_data->material;
}

void Light::setMatte(bool matte)
{
    // The outcome of the write is not passed on to the caller.
    m_data->element->writeAttribute("matte", matte, "Boolean");
}

void Light::setShadowCast(bool shadowCast)
{
    m_data->element->writeAttribute("shadow_cast", shadowCast, "Boolean");
}

const std::string& Light::getName() const
{
    return m_data->element->getName();
}

bool Light::exists() const
{
    return m_data->element->exists();
}

bool Light::createElement()
{
    return m_data->createElement();
}

} // namespace Ptv::IRay

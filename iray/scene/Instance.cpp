/*
 * Creates, opens and edits Instance elements and keeps the objects attached to them alive. Data
 * pairs the element with shared pointers to its item and material and with the last approximation
 * settings. Constructors that take a guard work inside the caller's transaction, which lets
 * createBatch() make many instances in one; the setters go through the element's own write
 * helpers. Item setters detach, attach and only then keep the pointer. setMatrix() and
 * setTransform() invert the object-to-world matrix they are given, while setLookAt() stores its
 * matrix unchanged.
 */
#include "iray/scene/Instance.h"

#include "core/LifeGuard.h"

#include "iray/materials/MaterialInstance.h"
#include "iray/materials/MaterialInstanceProxy.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/Database.h"
#include "iray/scene/Camera.h"
#include "iray/scene/InstanceMatrix.h"
#include "iray/scene/Light.h"
#include "iray/scene/SceneElement.h"
#include "iray/scene/TriangleMesh.h"
#include "platform/rsdk/SceneElements.h"
#include "platform/rsdk/TypedData.h"

#include <QObject>
#include <QPointer>

namespace Ptv::IRay {

namespace {

/// The text of an attach result, empty for 0 and unknown codes.
std::string attachErrorText(std::int32_t result)
{
    switch (result) {
    case -1:
        return "Invalid parameters(NULL pointer).";
    case -2:
        return "There is no element with that name.";
    case -3:
        return "The element can not be attached to the instance because it is in a more private scope than the "
               "instance.";
    // attachOn() logs only a non-empty text, so a code without one makes the attach fail silently.
    default:
        return {};
    }
}

} // namespace

// The state behind Instance. Its strong references keep the attached objects alive, and since the
// item setters clear all three item pointers before setting one, at most one of mesh, camera and
// light is held.
class Instance::Data
{
public:
    Data(Context* context, const std::string& name) : context(context), element(context, name, "Instance") {}

    /// Attaches the item on an editable instance; logs the known failures.
    bool attachOn(rsdk::IInstance* instance, const std::string& itemName)
    {
        const std::int32_t result = instance->attach(itemName.c_str());
        if (result != 0) {
            const std::string text = attachErrorText(result);
            if (!text.empty())
                element.logError(text);
        }
        return result == 0;
    }

    /// The creation steps in the caller's transaction; the mesh (when
    /// given, named `itemName`) is kept when it could be attached.
    bool createIn(rsdk::ITransaction* transaction, const std::string& itemName, const float* matrix,
                  const std::shared_ptr<TriangleMesh>& mesh = {})
    {
        // The order is fixed: create the element, fill it in, store it last. A false return before
        // store() leaves it unstored, and the calling constructor then aborts the guard.
        if (!element.create(transaction))
            return false;
        rsdk::IInstance* instance = element.get();
        if (matrix) {
            InstanceMatrix::Matrix world = InstanceMatrix::fromFloats(matrix);
            // A singular matrix does not fail the creation: set_matrix() is skipped and the new
            // instance keeps its initial matrix. setMatrix() on an existing instance returns false
            // instead.
            if (InstanceMatrix::invert(world))
                instance->set_matrix(world.data());
        }
        // A missing item does not fail the creation.
        if (!itemName.empty() && attachOn(instance, itemName))
            triangleMesh = mesh;
        if (!SceneAttributes::write(instance, "visible", true, "Boolean"))
            return false;
        return element.store(transaction);
    }

    /// Writes the matrix computed from the current one.
    bool writeMatrix(const std::function<bool(InstanceMatrix::Matrix&)>& compute)
    {
        // Reading, computing and writing happen in one callback, on the same edited instance. If
        // compute returns false, set_matrix() is not reached.
        return element.writeElement([&](rsdk::IInstance* instance) {
            InstanceMatrix::Matrix matrix{};
            instance->get_matrix(matrix.data());
            if (!compute(matrix))
                return false;
            instance->set_matrix(matrix.data());
            return true;
        });
    }

    /// Reads the item and the material of the existing element.
    void loadExisting(const std::string& itemName)
    {
        if (!itemName.empty()) {
            // The name does not tell the item's type, so each type is probed in turn. An item of
            // another type leaves all three pointers empty, although getItemName() still reports
            // it.
            if (SceneElement<rsdk::ITriangle_mesh>(context, itemName, "Triangle_mesh").exists())
                triangleMesh = std::make_shared<TriangleMesh>(context, itemName);
            else if (SceneElement<rsdk::ICamera>(context, itemName, "Camera").exists())
                camera = std::make_shared<Camera>(context, itemName);
            else if (SceneElement<rsdk::ILight>(context, itemName, "Light").exists())
                light = std::make_shared<Light>(context, itemName);
        }
        std::string materialName;
        element.readAttribute("material", materialName);
        // Without a material name no proxy is made, and getMaterial() returns null.
        if (!materialName.empty())
            material = std::make_shared<MaterialInstanceProxy>(
                std::make_shared<MaterialInstance>(context, materialName, nullptr));
    }

    // Drops only the pointers held here. The attachment in the database is undone separately, by
    // detach().
    void clearItems()
    {
        triangleMesh.reset();
        light.reset();
        camera.reset();
    }

    /// Points "material" at the held proxy's instance, or removes it.
    bool writeMaterial()
    {
        // Runs both from setMaterial() and from the proxy's change signal, so it looks up the
        // instance afresh instead of relying on one seen earlier.
        const auto instance = material ? material->getMaterialInstance() : nullptr;
        if (!instance) {
            return element.write(
                [](rsdk::IScene_element* set) { return SceneAttributes::remove(set, "material"); });
        }
        const Core::LifeGuard alive(element.life()); // the write's opening may end the instance
        const ReferenceResult result = element.setReference("material", instance->getName());
        // The result is a local and can be read in any case, but the element is a member and may
        // be used for logging only while the instance lives.
        if (result.code != 0 && alive)
            element.logError(result.text);
        return result.code == 0;
    }

    // Turns null by itself if the context is destroyed before the instance.
    QPointer<Context> context;
    std::shared_ptr<TriangleMesh> triangleMesh;
    std::shared_ptr<MaterialInstanceProxy> material;
    std::shared_ptr<Light> light;
    std::shared_ptr<Camera> camera;
    // Kind 4 stands for no "approx" attribute. These three record what setApproximation() last
    // applied; they are not read back from the element.
    std::int32_t approximationKind = 4;
    float approximationConstU = 0.0f;
    float approximationConstV = 0.0f;
    // Declared after the pointers above, so it is destroyed before them: the element is let go
    // while the material proxy it refers to is still held.
    SceneElement<rsdk::IInstance> element;
    /// Receives the re-pointing of the bound proxy; goes first.
    QObject materialReceiver;
};

Instance::Instance(TransactionGuard& guard, Context* context, const std::string& name, const std::string& itemName,
                   const float* matrix)
    : m_data(new Data(context, name))
{
    // A constructor has no return value, so failure is reported through the guard's abort flag,
    // which createBatch() checks after each instance.
    if (!guard.isValid() || !m_data->createIn(guard.get(), itemName, matrix))
        guard.abort();
}

Instance::Instance(TransactionGuard& guard, Context* context, const std::string& name,
                   const std::shared_ptr<TriangleMesh>& mesh, const float* matrix)
    : m_data(new Data(context, name))
{
    // A null mesh becomes an empty item name, which createIn() takes as no item.
    if (!guard.isValid() || !m_data->createIn(guard.get(), mesh ? mesh->getName() : std::string(), matrix, mesh))
        guard.abort();
}

Instance::Instance(Context* context, const std::string& name) : m_data(new Data(context, name))
{
    std::string itemName;
    // The callback returns true, so a false result means that the element could not be read, which
    // is taken as not existing. The item name is copied inside the callback because the pointer
    // comes from the instance being read, and it may be null.
    const bool existing = m_data->element.readElement([&](const rsdk::IInstance* instance) {
        const char* item = instance->get_item();
        itemName = item ? item : "";
        return true;
    });
    if (!existing) {
        // Without a context no transaction can be opened; the object remains, but with no stored
        // element.
        if (!context)
            return;
        // Nothing holds the instance yet: a slot of the opening may end
        // only the context.
        TransactionGuard guard(*context);
        if (!guard.isValid() || !m_data->createIn(guard.get(), {}, nullptr))
            guard.abort();
        return;
    }
    m_data->loadExisting(itemName);
}

Instance::~Instance()
{
    // Only an element this object made is changed on the way out: an
    // instance opened by name keeps its item.
    if (m_data->element.isStored())
        detach();
    delete m_data;
}

std::vector<Instance::SPtr> Instance::createInstances(Context* context, const std::string& itemName,
                                                      const float* matrices, std::size_t count,
                                                      const std::string& prefix)
{
    // The lambda captures by reference, which holds because createBatch() calls it before
    // returning and does not keep it.
    return createBatch(context, matrices, count, prefix,
                       [&](TransactionGuard& guard, const std::string& name, const float* matrix) {
                           return std::make_shared<Instance>(guard, context, name, itemName, matrix);
                       });
}

std::vector<Instance::SPtr> Instance::createInstances(Context* context, const std::shared_ptr<TriangleMesh>& mesh,
                                                      const float* matrices, std::size_t count,
                                                      const std::string& prefix)
{
    return createBatch(context, matrices, count, prefix,
                       [&](TransactionGuard& guard, const std::string& name, const float* matrix) {
                           return std::make_shared<Instance>(guard, context, name, mesh, matrix);
                       });
}

// The loop shared by both createInstances() overloads; make builds one instance in the open
// transaction. It is all or nothing: the first failure ends the loop and the result is empty. A
// zero count, a null context, a missing database or an invalid guard also give an empty result.
std::vector<Instance::SPtr> Instance::createBatch(
    Context* context, const float* matrices, std::size_t count, const std::string& prefix,
    const std::function<SPtr(TransactionGuard&, const std::string&, const float*)>& make)
{
    std::vector<SPtr> instances;
    if (count == 0 || !context)
        return instances;
    const auto names = context->getDatabase().lock();
    if (!names)
        return instances;
    TransactionGuard guard(*context);
    if (!guard.isValid())
        return instances; // a slot of the opening may have ended the context
    instances.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The index goes into the requested name, so prefix "tree_" with count 3 asks for tree_0,
        // tree_1 and tree_2.
        const std::string name = names->makeUniqueElementName(guard.get(), prefix + std::to_string(i));
        // Instance 2 reads floats 32 to 47, so the caller must supply 16 * count floats. A null
        // array gives each instance a null matrix.
        instances.push_back(make(guard, name, matrices ? matrices + 16 * i : nullptr));
        // Tested after the push, so the instance that failed is in the list too and goes through
        // the cleanup below.
        if (guard.isAborting())
            break;
    }
    if (guard.isAborting()) {
        // Nothing of an aborted batch reaches the database: its instances
        // must not claim elements.
        for (const SPtr& instance : instances)
            instance->m_data->element.forgetStored();
        // Must follow forgetStored(): the destructor asks isStored() and would otherwise call
        // detach() for elements that the abort discards.
        instances.clear();
    }
    return instances;
}

const std::string& Instance::getName() const
{
    return m_data->element.getName();
}

bool Instance::ownsElement() const
{
    return m_data->element.isStored();
}

bool Instance::exists() const
{
    return m_data->element.exists();
}

// Asks the element rather than the held pointers, so it also names items attached through
// setItem(). An element that cannot be read gives an empty name.
std::string Instance::getItemName() const
{
    std::string itemName;
    m_data->element.readElement([&](const rsdk::IInstance* instance) {
        const char* item = instance->get_item();
        itemName = item ? item : "";
        return true;
    });
    return itemName;
}

// The pointers are cleared whatever the write returns, so after a false result the held item is
// gone here even though the element was not changed.
bool Instance::detach()
{
    m_data->clearItems();
    return m_data->element.writeElement([](rsdk::IInstance* instance) {
        instance->detach();
        return true;
    });
}

// Detaching and attaching are two separate writes, so a failed attach leaves the instance without
// an item. The mesh, camera and light pointers stay empty here; the typed setters fill theirs
// after success.
bool Instance::setItem(const std::string& itemName)
{
    detach();
    return m_data->element.writeElement([&](rsdk::IInstance* instance) { return m_data->attachOn(instance, itemName); });
}

bool Instance::setCamera(const std::shared_ptr<Camera>& camera)
{
    if (!camera || !setItem(camera->getName()))
        return false;
    // Has to come after setItem(), whose detach() clears all three item pointers. The mesh and
    // light setters keep the same order.
    m_data->camera = camera;
    return true;
}

bool Instance::setTriangleMesh(const std::shared_ptr<TriangleMesh>& mesh)
{
    if (!mesh || !setItem(mesh->getName()))
        return false;
    m_data->triangleMesh = mesh;
    return true;
}

bool Instance::setLight(const std::shared_ptr<Light>& light)
{
    if (!light || !setItem(light->getName()))
        return false;
    m_data->light = light;
    return true;
}

std::shared_ptr<Camera> Instance::getCamera() const
{
    return m_data->camera;
}

std::shared_ptr<TriangleMesh> Instance::getTriangleMesh() const
{
    return m_data->triangleMesh;
}

std::shared_ptr<Light> Instance::getLight() const
{
    return m_data->light;
}

bool Instance::setMaterial(const std::shared_ptr<MaterialInstanceProxy>& material)
{
    Data& d = *m_data;
    // Without this, a proxy no longer bound would go on triggering writes, and binding the same
    // proxy twice would connect it twice. Naming the receiver leaves the proxy's other listeners
    // connected.
    if (d.material)
        QObject::disconnect(d.material.get(), nullptr, &d.materialReceiver, nullptr);
    d.material = material;
    // With materialReceiver as the context object, the connection ends when Data is destroyed, so
    // the lambda's reference to Data is not used after that.
    if (d.material)
        QObject::connect(d.material.get(), &MaterialInstanceProxy::signalMaterialInstanceChanged, &d.materialReceiver,
                         [&d] { d.writeMaterial(); });
    // The result covers only the write. On false the new proxy stays held and connected, and its
    // next change signal tries the write again.
    return d.writeMaterial();
}

std::shared_ptr<MaterialInstanceProxy> Instance::getMaterial() const
{
    return m_data->material;
}

bool Instance::setVisible(bool visible)
{
    return m_data->element.writeAttribute("visible", visible, "Boolean");
}

// The attribute has the opposite sense: setEnabled(false) writes "disable" as true.
bool Instance::setEnabled(bool enabled)
{
    return m_data->element.writeAttribute("disable", !enabled, "Boolean");
}

// Writes only when one of the three values differs from the record, and updates the record only
// after a successful write. A failed call can therefore be repeated with the same arguments
// without being taken for unchanged.
bool Instance::setApproximation(std::int32_t kind, float constU, float constV)
{
    Data& d = *m_data;
    if (kind == d.approximationKind && constU == d.approximationConstU && constV == d.approximationConstV)
        return true;
    std::int32_t method = 0;
    switch (kind) {
    case 0:
    case 4:
        // Never written as a method: a negative value tells the callback below to remove the
        // attribute.
        method = -1;
        break;
    case 1:
        method = 0;
        break;
    case 2:
        method = 1;
        break;
    case 3:
        method = 3;
        break;
    default:
        return false;
    }
    const bool written = d.element.write([&](rsdk::IScene_element* set) {
        if (method < 0) {
            // The result is not looked at, so removing an attribute that is not there counts as
            // success.
            set->destroy_attribute("approx");
            return true;
        }
        const rsdk::Handle<rsdk::IInterface> attribute = SceneAttributes::editOrCreate(set, "approx", "Approx");
        const auto structure = attribute.as<rsdk::IStructure>();
        if (!structure)
            return false;
        const rsdk::Handle<rsdk::IInterface> methodValue(structure->get_value("method"));
        const rsdk::Handle<rsdk::IInterface> uValue(structure->get_value("const_u"));
        const rsdk::Handle<rsdk::IInterface> vValue(structure->get_value("const_v"));
        // Stops at the first field that cannot be written; the false result then keeps the
        // recorded settings as they were.
        return SceneAttributes::writeNumber(methodValue.get(), method)
               && SceneAttributes::writeNumber(uValue.get(), constU) && SceneAttributes::writeNumber(vValue.get(), constV);
    });
    if (!written)
        return false;
    d.approximationKind = kind;
    // The constants are recorded even when the attribute was removed. With kind 4,
    // setApproximationConstU(0.5f) only stores 0.5; a later setApproximationKind(2) writes method
    // 1 with const_u 0.5.
    d.approximationConstU = constU;
    d.approximationConstV = constV;
    return true;
}

bool Instance::setApproximationKind(std::int32_t kind)
{
    return setApproximation(kind, m_data->approximationConstU, m_data->approximationConstV);
}

bool Instance::setApproximationConstU(float constU)
{
    return setApproximation(m_data->approximationKind, constU, m_data->approximationConstV);
}

bool Instance::setApproximationConstV(float constV)
{
    return setApproximation(m_data->approximationKind, m_data->approximationConstU, constV);
}

std::int32_t Instance::getApproximationKind() const
{
    return m_data->approximationKind;
}

float Instance::getApproximationConstU() const
{
    return m_data->approximationConstU;
}

float Instance::getApproximationConstV() const
{
    return m_data->approximationConstV;
}

bool Instance::setMatrix(const float* matrix)
{
    if (!matrix)
        return false;
    return m_data->writeMatrix([&](InstanceMatrix::Matrix& current) {
        // Replaces all of the matrix just read, so nothing of the earlier transform remains. The
        // result of invert() decides whether the new one is written.
        current = InstanceMatrix::fromFloats(matrix);
        return InstanceMatrix::invert(current);
    });
}

bool Instance::setTransform(const float* a)
{
    if (!a)
        return false;
    // Expands twelve floats to sixteen by adding the column 0, 0, 0, 1. The input 1,0,0, 0,1,0,
    // 0,0,1, 5,6,7 is a translation whose 5, 6 and 7 land at indices 12, 13 and 14.
    const float matrix[16] = {a[0], a[1], a[2], 0, a[3], a[4], a[5], 0, a[6], a[7], a[8], 0, a[9], a[10], a[11], 1};
    return setMatrix(matrix);
}

bool Instance::setTranslation(float x, float y, float z)
{
    return m_data->writeMatrix([&](InstanceMatrix::Matrix& current) {
        current[12] = x;
        current[13] = y;
        current[14] = z;
        return InstanceMatrix::invert(current);
    });
}

bool Instance::setRotation(float x, float y, float z)
{
    return m_data->writeMatrix([&](InstanceMatrix::Matrix& current) {
        // Replaces the whole matrix, so a translation or scale set earlier is lost.
        current = InstanceMatrix::rotation(x, y, z);
        return InstanceMatrix::invert(current);
    });
}

bool Instance::setLookAt(const std::array<float, 3>& position, const std::array<float, 3>& target,
                         const std::array<float, 3>& up)
{
    return m_data->writeMatrix([&](InstanceMatrix::Matrix& current) {
        // A viewing matrix already maps world to object, the form the element stores; inverting it
        // here would turn the mapping round.
        current = InstanceMatrix::lookAt(position, target, up);
        return true;
    });
}

// Gives the matrix as stored, not as passed to setMatrix(): after setting a translation by (5, 0,
// 0), index 12 reads -5.
bool Instance::getMatrix(std::array<double, 16>& matrix) const
{
    return m_data->element.readElement([&](const rsdk::IInstance* instance) {
        instance->get_matrix(matrix.data());
        return true;
    });
}

} // namespace Ptv::IRay

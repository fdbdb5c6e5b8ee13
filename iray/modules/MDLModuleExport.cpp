#include "iray/modules/MDLModule.h"

#include "iray/ElementReadAccess.h"
#include "iray/modules/MDLModuleData.h"
#include "iray/modules/VisitorBase.h"
#include "iray/modules/saver/MDLModuleSaver.h"
#include "iray/runtime/IRayContext.h"

#include "platform/rsdk/ImportExport.h"
#include "platform/rsdk/Resources.h"
#include "platform/rsdk/Scene.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Ptv::IRay {

namespace {

/// Copies the files of the light profiles and BSDF measurements it meets
/// into one folder.
class VisitorDumpResources final : public VisitorBase
{
public:
    VisitorDumpResources(QDir folder, rsdk::Handle<rsdk::IExport_api> api)
        : directory(std::move(folder)), exportApi(std::move(api))
    {
    }

    void visitLightProfile(const rsdk::ILightprofile* element) override
    {
        if (element)
            copyFile(element->get_filename());
    }
    void visitBsdfMeasurement(const rsdk::IBsdf_measurement* element) override
    {
        if (element)
            copyFile(element->get_filename());
    }

    QDir directory;
    rsdk::Handle<rsdk::IExport_api> exportApi;

private:
    /// An existing target stays as it is; a missing source copies nothing.
    void copyFile(const char* fileName) const
    {
        if (!fileName || !*fileName)
            return;
        const QString source = QString::fromUtf8(fileName);
        QFile::copy(source, directory.filePath(QFileInfo(source).fileName()));
    }
};

/// The walk of one module's resources inside one transaction.
class ResourceWalk
{
public:
    ResourceWalk(rsdk::ITransaction* transaction, VisitorBase& visitor)
        : m_transaction(transaction), m_visitor(visitor)
    {
    }

    void walkArguments(const rsdk::IExpression_list* list, const rsdk::ICompiled_material* compiled)
    {
        for (std::size_t i = 0; list && i < list->get_size(); ++i) {
            const rsdk::Handle<const rsdk::IExpression> expression(list->get_expression(i));
            walk(expression.get(), compiled);
        }
    }

    /// Hooks of a resource element of the module's list.
    void visitResource(const rsdk::IValue_resource* value)
    {
        const char* name = value ? value->get_value() : nullptr;
        const rsdk::Handle<const rsdk::IType> type(value ? value->get_type() : nullptr);
        if (!name || !type)
            return;
        switch (type->get_kind()) {
        case rsdk::IType::TK_TEXTURE:
            if (m_visitor.visitTextures)
                m_visitor.visitTexture(element<rsdk::ITexture>(name).get());
            break;
        case rsdk::IType::TK_LIGHT_PROFILE:
            if (m_visitor.visitLightProfiles)
                m_visitor.visitLightProfile(element<rsdk::ILightprofile>(name).get());
            break;
        case rsdk::IType::TK_BSDF_MEASUREMENT:
            if (m_visitor.visitBsdfMeasurements)
                m_visitor.visitBsdfMeasurement(element<rsdk::IBsdf_measurement>(name).get());
            break;
        default:
            break;
        }
    }

private:
    template<class T>
    rsdk::Handle<const T> element(const char* name) const
    {
        if (!name)
            return {};
        const rsdk::Handle<const rsdk::IInterface> found(m_transaction->access(name));
        return found.as<const T>();
    }

    void walk(const rsdk::IExpression* expression, const rsdk::ICompiled_material* compiled)
    {
        if (!expression)
            return;
        switch (expression->get_kind()) {
        case rsdk::IExpression::EK_CONSTANT:
            visitConstant(expression);
            break;
        case rsdk::IExpression::EK_CALL: {
            const auto call = rsdk::queryInterface<const rsdk::IExpression_call>(expression);
            const auto called = element<rsdk::IScene_element>(call ? call->get_call() : nullptr);
            if (!called)
                break;
            if (called->get_element_type() == rsdk::ELEMENT_TYPE_FUNCTION_CALL) {
                const auto function = called.as<const rsdk::IFunction_call>();
                walkArguments(rsdk::Handle<const rsdk::IExpression_list>(function ? function->get_arguments() : nullptr).get(),
                              compiled);
            } else if (called->get_element_type() == rsdk::ELEMENT_TYPE_MATERIAL_INSTANCE) {
                const auto instance = called.as<const rsdk::IMaterial_instance>();
                walkArguments(rsdk::Handle<const rsdk::IExpression_list>(instance ? instance->get_arguments() : nullptr).get(),
                              compiled);
            }
            break;
        }
        case rsdk::IExpression::EK_DIRECT_CALL: {
            const auto direct = rsdk::queryInterface<const rsdk::IExpression_direct_call>(expression);
            if (direct)
                walkArguments(rsdk::Handle<const rsdk::IExpression_list>(direct->get_arguments()).get(), compiled);
            break;
        }
        case rsdk::IExpression::EK_TEMPORARY: {
            const auto temporary = rsdk::queryInterface<const rsdk::IExpression_temporary>(expression);
            if (temporary && compiled) {
                const rsdk::Handle<const rsdk::IExpression> value(compiled->get_temporary(temporary->get_index()));
                walk(value.get(), compiled);
            }
            break;
        }
        default:
            break;
        }
    }

    /// Only the constant's own type counts: compound values are not
    /// entered and an alias (a type with a modifier) is no resource.
    void visitConstant(const rsdk::IExpression* expression)
    {
        const rsdk::Handle<const rsdk::IType> type(expression->get_type());
        const auto constant = rsdk::queryInterface<const rsdk::IExpression_constant>(expression);
        if (!type || !constant)
            return;
        const rsdk::Handle<const rsdk::IValue> value(constant->get_value());
        switch (type->get_kind()) {
        case rsdk::IType::TK_TEXTURE:
            if (m_visitor.visitTextures) {
                const auto texture = value.as<const rsdk::IValue_texture>();
                m_visitor.visitTextureValue(texture.get());
                m_visitor.visitTexture(element<rsdk::ITexture>(texture ? texture->get_value() : nullptr).get());
            }
            break;
        case rsdk::IType::TK_LIGHT_PROFILE:
            if (m_visitor.visitLightProfiles) {
                const auto profile = value.as<const rsdk::IValue_light_profile>();
                m_visitor.visitLightProfileValue(profile.get());
                m_visitor.visitLightProfile(
                    element<rsdk::ILightprofile>(profile ? profile->get_value() : nullptr).get());
            }
            break;
        case rsdk::IType::TK_BSDF_MEASUREMENT:
            if (m_visitor.visitBsdfMeasurements) {
                const auto measurement = value.as<const rsdk::IValue_bsdf_measurement>();
                m_visitor.visitBsdfMeasurementValue(measurement.get());
                m_visitor.visitBsdfMeasurement(
                    element<rsdk::IBsdf_measurement>(measurement ? measurement->get_value() : nullptr).get());
            }
            break;
        default:
            break;
        }
    }

    rsdk::ITransaction* m_transaction;
    VisitorBase& m_visitor;
};

} // namespace

bool MDLModule::save(const std::string& path)
{
    return d->save(path);
}

void MDLModule::visitResources(VisitorBase& visitor) const
{
    d->visitResources(d->databaseName, visitor);
}

bool MDLModule::Data::save(const std::string& path)
{
    if (!context)
        return false;
    if (exportElement(context.data(), path, databaseName) != 0)
        return false;
    _FABLON5492Patch(path);
    return true;
}

void MDLModule::Data::_FABLON5492Patch(const std::string& path) const
{
    const QDir folder = QFileInfo(QString::fromStdString(path)).absoluteDir();
    if (!folder.exists() || !context)
        return;
    rsdk::Handle<rsdk::IExport_api> api = apiComponent<rsdk::IExport_api>(context.data());
    if (!api)
        return;
    VisitorDumpResources visitor(folder, std::move(api));
    visitor.visitMaterials = true;
    visitor.visitTextures = false;
    visitor.visitLightProfiles = true;
    visitor.visitBsdfMeasurements = true;
    visitResources(databaseName, visitor);
}

void MDLModule::Data::visitResources(const std::string& moduleName, VisitorBase& visitor) const
{
    if (!context)
        return;
    const auto factory = rsdk::Handle<rsdk::IMdl_factory>::retained(context->getMdlFactory());
    TransactionGuard guard(*context);
    if (!guard.isValid())
        return;
    const auto module =
        rsdk::queryInterface<const rsdk::IModule>(rsdk::Handle<const rsdk::IInterface>(guard->access(moduleName.c_str())).get());
    if (!module)
        return;
    ResourceWalk walk(guard.get(), visitor);
    for (std::size_t i = 0; i < module->get_material_count(); ++i) {
        const char* name = module->get_material(i);
        if (!name)
            continue;
        const ElementReadAccess access(guard.get(), name, factory.get());
        if (!visitor.visitMaterials)
            continue;
        const auto instance = instantiateWithDefaults(access).as<rsdk::IMaterial_instance>();
        if (!instance)
            continue;
        const rsdk::Handle<rsdk::ICompiled_material> compiled(instance->create_compiled_material(0, nullptr));
        const rsdk::Handle<const rsdk::IExpression_direct_call> body(compiled ? compiled->get_body() : nullptr);
        if (!body)
            continue;
        walk.walkArguments(rsdk::Handle<const rsdk::IExpression_list>(body->get_arguments()).get(), compiled.get());
    }
    for (std::size_t i = 0; i < module->get_resources_count(); ++i) {
        const rsdk::Handle<const rsdk::IValue_resource> resource(module->get_resource(i));
        walk.visitResource(resource.get());
    }
    // The walk never changes the database.
    guard.abort();
}

} // namespace Ptv::IRay

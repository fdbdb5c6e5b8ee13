#include "iray/modules/MDLModule.h"

#include "core/LifeGuard.h"
#include "core/PathStatus.h"

#include "iray/materials/ElementReadAccess.h"
#include "iray/modules/MDLFiles.h"
#include "iray/modules/MDLModuleData.h"
#include "iray/modules/VisitorBase.h"
#include "iray/modules/saver/MDLModuleSaver.h"
#include "iray/runtime/IRayContext.h"
#include "iray/runtime/LogMgr.h"

#include "platform/MdlResourceReferences.h"
#include "platform/rsdk/ImportExport.h"
#include "platform/rsdk/Resources.h"
#include "platform/rsdk/Scene.h"

#include <QDir>
#include <QFileInfo>

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Ptv::IRay {

namespace {

using MdlReferences = Ptv::Platform::MdlResourceReferences;

/// Whether a reference is relative and stays inside the module's folder,
/// however it is spelled ("./a.png", "sub/../a.png"): it never climbs
/// above that folder.
bool staysInside(const QString& reference)
{
    if (reference.isEmpty() || reference.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(reference))
        return false;
    int depth = 0;
    for (const QString& part : reference.split(QLatin1Char('/'))) {
        if (part == QLatin1String(".."))
            --depth;
        else if (!part.isEmpty() && part != QLatin1String("."))
            ++depth;
        if (depth < 0)
            return false;
    }
    return true;
}

/// Gives the saved module every light-profile and BSDF-measurement file it
/// uses: a reference that already finds its file beside the module (the
/// export wrote it there) stays; any other file is copied into the module's
/// folder under a name no other file there bears, and its references are
/// rewritten to the copy.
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
            place(MdlReferences::Kind::LightProfile, element->get_original_filename(), element->get_filename());
    }
    void visitBsdfMeasurement(const rsdk::IBsdf_measurement* element) override
    {
        if (element)
            place(MdlReferences::Kind::BsdfMeasurement, element->get_original_filename(), element->get_filename());
    }

    /// Why a file the module uses could not be copied beside it (the
    /// first such file); empty when every copy was made.
    const std::string& failure() const { return m_failure; }

    /// Rewrites the references of the module file to the copies; false
    /// when the file cannot be read or written.
    bool rewriteReferences(const std::string& moduleFile) const
    {
        if (m_rewrites.empty())
            return true;
        std::vector<std::string> lines;
        if (!readLines(moduleFile, lines))
            return false;
        const std::string text = MdlReferences::rewrite(
            joinLines(lines), [this](const MdlReferences::Reference& reference) -> std::optional<std::string> {
                const auto found = m_rewrites.find(rewriteKey(reference.kind, reference.path));
                if (found == m_rewrites.end())
                    return std::nullopt;
                return found->second;
            });
        return writeLines(moduleFile, splitLines(text));
    }

    QDir directory;
    rsdk::Handle<rsdk::IExport_api> exportApi;

private:
    /// The key of a reference to rewrite: its kind and the path it names.
    static std::string rewriteKey(MdlReferences::Kind kind, const std::string& path)
    {
        return std::to_string(static_cast<int>(kind)) + ':' + path;
    }

    void place(MdlReferences::Kind kind, const char* original, const char* file)
    {
        if (!file || !*file)
            return;
        const std::string reference = original ? original : "";
        if (foundBeside(reference))
            return;
        const std::string source = QDir::cleanPath(QString::fromUtf8(file)).toStdString();
        auto copied = m_copies.find(source);
        if (copied == m_copies.end()) {
            const auto taken = [this](const std::string& name) {
                return m_names.count(name) > 0 || Ptv::Core::PathStatus(directory.filePath(QString::fromStdString(name))).exists();
            };
            const std::string name =
                makeDistinctFileName(QFileInfo(QString::fromStdString(source)).fileName().toStdString(), taken, m_tried);
            // A source that is no longer a regular file (a FIFO would block
            // the copy for good) is not copied: the reference stays as it
            // was. One that is and cannot be copied fails the save.
            if (!QFileInfo(QString::fromStdString(source)).isFile())
                return;
            const std::string target = directory.filePath(QString::fromStdString(name)).toStdString();
            std::string reason;
            if (!copyFile(source, target, &reason)) {
                if (m_failure.empty())
                    m_failure = "cannot copy '" + source + "' to '" + target + "': " + reason;
                return;
            }
            m_names.insert(name);
            copied = m_copies.emplace(source, name).first;
        }
        const std::string to = "./" + copied->second;
        if (!reference.empty() && reference != to)
            m_rewrites.emplace(rewriteKey(kind, reference), to);
    }

    /// A relative reference that stays inside the module's folder and
    /// names a file there, as spelled: it moves with the module.
    bool foundBeside(const std::string& reference) const
    {
        return staysInside(QString::fromStdString(reference))
            && QFileInfo(directory.filePath(QString::fromStdString(reference))).isFile();
    }

    std::unordered_map<std::string, std::string> m_copies; // source file to the name of its copy
    std::unordered_set<std::string> m_names;              // names given to copies
    std::unordered_map<std::string, int> m_tried;         // file name to the next number to try
    /// The first path each reference (rewriteKey) is given.
    std::unordered_map<std::string, std::string> m_rewrites;
    std::string m_failure;
};

/// The textures the saved module names beside itself (a relative
/// reference that stays inside its folder, however it is spelled, no tile
/// marker) whose files are not there, as spelled, while they are beside the
/// module's source: the export left them behind, and the saved module
/// would name files that are not there.
std::vector<std::string> texturesLeftBehind(const std::string& savedFile, const std::string& sourceFile)
{
    std::vector<std::string> missing;
    std::vector<std::string> lines;
    if (sourceFile.empty() || !readLines(savedFile, lines))
        return missing;
    const QDir saved = QFileInfo(QString::fromStdString(savedFile)).absoluteDir();
    const QDir source = QFileInfo(QString::fromStdString(sourceFile)).absoluteDir();
    for (const auto& found : MdlReferences::find(joinLines(lines))) {
        if (!MdlReferences::isTexture(found.kind))
            continue;
        const QString reference = QString::fromStdString(found.path);
        if (!staysInside(reference) || reference.contains(QLatin1Char('<')))
            continue;
        if (!QFileInfo(saved.filePath(reference)).isFile() && QFileInfo(source.filePath(reference)).isFile())
            missing.push_back(reference.toStdString());
    }
    return missing;
}

/// The walk of one module's resources inside one transaction.
class ResourceWalk
{
public:
    ResourceWalk(rsdk::ITransaction* transaction, VisitorBase& visitor)
        : m_transaction(transaction), m_visitor(visitor)
    {
    }

    /// Walks the expressions of the list (one material's tree) depth first
    /// in argument order. Each temporary of the compiled material and each
    /// called element is entered once per tree, at its first use: a shared sub-graph is not
    /// walked again for each of its uses (which would grow with the square
    /// and worse along chains of them), and a cycle of calls ends. The
    /// expressions still to walk are kept on an explicit stack: a chain of
    /// calls is as deep as the module makes it.
    void walkArguments(const rsdk::IExpression_list* list, const rsdk::ICompiled_material* compiled)
    {
        m_enteredTemporaries.clear();
        m_enteredCalls.clear();
        std::vector<rsdk::Handle<const rsdk::IExpression>> pending;
        pushArguments(list, pending);
        while (!pending.empty()) {
            const rsdk::Handle<const rsdk::IExpression> expression = std::move(pending.back());
            pending.pop_back();
            walk(expression.get(), compiled, pending);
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

    /// The list's expressions, to be walked in argument order.
    static void pushArguments(const rsdk::IExpression_list* list,
                              std::vector<rsdk::Handle<const rsdk::IExpression>>& pending)
    {
        for (std::size_t i = list ? list->get_size() : 0; i > 0; --i)
            pending.emplace_back(list->get_expression(i - 1));
    }

    /// Visits a constant, or puts what the expression leads to on the
    /// stack.
    void walk(const rsdk::IExpression* expression, const rsdk::ICompiled_material* compiled,
              std::vector<rsdk::Handle<const rsdk::IExpression>>& pending)
    {
        if (!expression)
            return;
        switch (expression->get_kind()) {
        case rsdk::IExpression::EK_CONSTANT:
            visitConstant(expression);
            break;
        case rsdk::IExpression::EK_CALL: {
            const auto call = rsdk::queryInterface<const rsdk::IExpression_call>(expression);
            const char* name = call ? call->get_call() : nullptr;
            if (!name || !m_enteredCalls.insert(name).second)
                break;
            const auto called = element<rsdk::IScene_element>(name);
            if (!called)
                break;
            if (called->get_element_type() == rsdk::ELEMENT_TYPE_FUNCTION_CALL) {
                const auto function = called.as<const rsdk::IFunction_call>();
                pushArguments(rsdk::Handle<const rsdk::IExpression_list>(function ? function->get_arguments() : nullptr).get(),
                              pending);
            } else if (called->get_element_type() == rsdk::ELEMENT_TYPE_MATERIAL_INSTANCE) {
                const auto instance = called.as<const rsdk::IMaterial_instance>();
                pushArguments(rsdk::Handle<const rsdk::IExpression_list>(instance ? instance->get_arguments() : nullptr).get(),
                              pending);
            }
            break;
        }
        case rsdk::IExpression::EK_DIRECT_CALL: {
            const auto direct = rsdk::queryInterface<const rsdk::IExpression_direct_call>(expression);
            if (direct)
                pushArguments(rsdk::Handle<const rsdk::IExpression_list>(direct->get_arguments()).get(), pending);
            break;
        }
        case rsdk::IExpression::EK_TEMPORARY: {
            const auto temporary = rsdk::queryInterface<const rsdk::IExpression_temporary>(expression);
            if (temporary && compiled && m_enteredTemporaries.insert(temporary->get_index()).second)
                pending.emplace_back(compiled->get_temporary(temporary->get_index()));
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
    /// The temporaries and the called elements the tree walked now entered.
    std::unordered_set<std::size_t> m_enteredTemporaries;
    std::unordered_set<std::string> m_enteredCalls;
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
    // The export's counted transaction may end the module in a slot: the
    // file is written then, and nothing is left to patch it with.
    const Core::LifeGuard alive(life);
    const std::string source = sourceFile();
    if (!alive || exportElement(context.data(), path, databaseName) != 0 || !alive)
        return false;
    // A module whose textures did not come along is no save.
    const std::vector<std::string> missing = texturesLeftBehind(path, source);
    if (!missing.empty()) {
        if (context->getLogMgr())
            context->getLogMgr()->log(("The saved module '" + path + "' names the texture '" + missing.front()
                                       + "', which was not written beside it")
                                          .c_str(),
                                      nullptr, 1);
        return false;
    }
    return _FABLON5492Patch(path);
}

std::string MDLModule::Data::sourceFile() const
{
    if (!context)
        return std::string();
    TransactionGuard guard(*context, Core::LifeGuard(life));
    if (!guard.isValid())
        return std::string();
    const auto module = rsdk::queryInterface<const rsdk::IModule>(
        rsdk::Handle<const rsdk::IInterface>(guard->access(databaseName.c_str())).get());
    const char* file = module ? module->get_filename() : nullptr;
    std::string result = file ? file : "";
    guard.abort();
    return result;
}

bool MDLModule::Data::_FABLON5492Patch(const std::string& path) const
{
    const QDir folder = QFileInfo(QString::fromStdString(path)).absoluteDir();
    if (!folder.exists() || !context)
        return true;
    rsdk::Handle<rsdk::IExport_api> api = apiComponent<rsdk::IExport_api>(context.data());
    if (!api)
        return true;
    VisitorDumpResources visitor(folder, std::move(api));
    visitor.visitMaterials = true;
    visitor.visitTextures = false;
    visitor.visitLightProfiles = true;
    visitor.visitBsdfMeasurements = true;
    visitResources(databaseName, visitor);
    // A module that still names files where they are not is no save, nor
    // one whose files could not come along.
    if (!visitor.failure().empty()) {
        if (context->getLogMgr())
            context->getLogMgr()->log(("Fail to save the module '" + path + "': " + visitor.failure()).c_str(), nullptr,
                                      1);
        return false;
    }
    return visitor.rewriteReferences(path);
}

void MDLModule::Data::visitResources(const std::string& moduleName, VisitorBase& visitor) const
{
    if (!context)
        return;
    const auto factory = rsdk::Handle<rsdk::IMdl_factory>::retained(context->getMdlFactory());
    TransactionGuard guard(*context, Core::LifeGuard(life));
    if (!guard.isValid())
        return; // a slot of the opening may have ended the module (and its name) or the context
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

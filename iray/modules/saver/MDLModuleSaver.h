#pragma once

#include "core/LifeMark.h"
#include "iray/modules/saver/AnnotationRecord.h"

#include <QPointer>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rsdk/Database.h"
#include "platform/rsdk/Expressions.h"

namespace Ptv::IRay {

class Context;
class Definition;
class DefinitionInstance;
class MDLModule;
class MaterialPreset;
struct ExposedParameter;

/// Writes MDL modules of the renderer database back as source text: the
/// module is exported into a working folder beside the target, the text is
/// rewritten by two ordered lists of passes and the folder's files replace
/// the target's. Also the annotation helpers that the wrapping and
/// restoring of annotations the renderer refuses rely on.
class MDLModuleSaver
{
public:
    /// One rewrite of the module text: the path of the working copy and its
    /// lines in, the new lines out, or why the pass failed. Passes keep no
    /// state between runs.
    class PostProcess
    {
    public:
        /// What a run gives: the new lines, and for a pass that failed the
        /// reason. A failed pass's lines are the text as far as it got,
        /// matching the files it touched; the save fails with the reason.
        struct Result
        {
            /// The lines of a pass that went through.
            Result(std::vector<std::string> output)
                : lines(std::move(output))
            {
            }
            static Result failed(std::vector<std::string> output, std::string reason);

            bool done() const { return !failure.has_value(); }

            std::vector<std::string> lines;
            std::optional<std::string> failure;

            friend bool operator==(const Result&, const Result&) = default;
        };

        virtual ~PostProcess() = default;
        virtual Result run(const std::string& modulePath, const std::vector<std::string>& lines) = 0;
        virtual std::string name() const = 0;
    };
    using PassList = std::vector<std::shared_ptr<PostProcess>>;

    /// An argument of a call or instance below a material that becomes a
    /// parameter of the new material.
    struct ExposedArgument
    {
        std::string name;
        std::shared_ptr<DefinitionInstance> owner;
        std::string argumentName;
        std::vector<AnnotationRecord> annotations;
        bool enforceUniform = false;
    };
    /// One material of a new module: an existing material instance, the
    /// name wanted, the arguments exposed and the material's annotations.
    struct MaterialSource
    {
        std::shared_ptr<DefinitionInstance> instance;
        std::string name;
        std::vector<ExposedArgument> exposedArguments;
        std::vector<AnnotationRecord> annotations;
    };

    /// First list NotExportableAnnotations, CleanAnnotations, MoveTextures;
    /// second RemoveEmptyAnnotationsBlock, then EmbedImports of the "ptv"
    /// package when `embedImports`.
    MDLModuleSaver(Context* context, bool embedImports);

    /// Exports the module into a fresh working folder beside the target,
    /// runs the passes and moves the result over the target folder. False
    /// for an empty module, a working folder that cannot be made, a failed
    /// export, an unreadable, malformed or unwritable working copy, a pass
    /// that fails (a texture that cannot be copied, an imported module that
    /// cannot be read) or a failed transfer, each logged with its reason. The working folder goes however the save ends (also
    /// when a pass throws); a failed save also removes the folders it made
    /// for the target, those it leaves empty (what another process put into
    /// one meanwhile stays, and so does a folder it made at one of their
    /// names), and the previous target stays as it was.
    bool save(const std::shared_ptr<MDLModule>& module, const std::string& path);
    /// Runs both pass lists over the working copy at `workingFile` and
    /// writes the result back; false when it cannot be read, has a
    /// malformed version line, a pass fails (the passes after it do not
    /// run) or it cannot be written. `failure`, when given, receives why.
    bool processWorkingCopy(const std::string& workingFile, std::string* failure = nullptr) const;

    const std::array<PassList, 2>& passes() const { return m_passes; }
    /// Replaces the pass lists (tests and tools that resolve imports
    /// themselves).
    void setPasses(std::array<PassList, 2> passes) { m_passes = std::move(passes); }

    /// The working copy of a target: its file name inside the first of
    /// ".temp", ".temp_0", ".temp_1", ... that names no entry beside it
    /// and is not the target itself, made on the way; empty on failure.
    static std::string makeTemporaryFilePath(const std::string& path);
    /// Copies the working folder's files over the target's folder, then
    /// removes the working folder; the copy result. Every file is first
    /// written whole beside its target, then each replaces its target, the
    /// module last: a file that cannot be written (or a target that is no
    /// file) removes what was written and leaves the target folder as it
    /// was. `failure`, when given, receives why it failed.
    static bool transferTemporaryFolder(const std::string& tempFile, const std::string& target,
                                        std::string* failure = nullptr);
    /// "material" for an empty name; blanks become '_'; "material_" in front
    /// of a name that does not begin with a letter.
    static std::string makeMaterialIdentifier(const std::string& name);
    static std::string spacesToUnderscores(const std::string& text);
    static void replaceChar(std::string& text, char from, char to);
    static std::string replaceChar(const std::string& text, char from, char to);
    /// Every occurrence, scanning on after each inserted text; true when one
    /// was replaced.
    static bool replaceAll(std::string& text, const std::string& from, const std::string& to);
    /// Fixes the names of a list of materials in order: identifiers, then,
    /// for a name another entry bears, the identifier with one "_<n>"
    /// suffix, n the identifier's next number that no other entry bears
    /// (three 'x' become 'x_1', 'x_2' and 'x'). Each change is logged
    /// through the context.
    void fixMaterialNames(std::vector<std::string>& names) const;

    /// One variant of a new module: its name (blanks become '_') and the
    /// material instance or function call whose arguments become defaults.
    struct VariantSource
    {
        std::string variantName;
        std::shared_ptr<DefinitionInstance> instance;
    };

    /// Writes the definition of that qualified database name as an MDLE
    /// file; false (the renderer's messages logged) when it fails.
    bool exportMDLE(const std::string& definitionName, const std::string& filePath);
    /// The instance's own element (the definition with the instance's
    /// arguments); false for an instance without element.
    bool exportMDLE(const DefinitionInstance& instance, const std::string& filePath);
    bool exportMDLE(const std::shared_ptr<Definition>& definition, const std::string& filePath);
    /// Creates the module (database name) of variants of the sources; one
    /// slot per source, empty where the module holds no material of the
    /// variant's name.
    std::vector<std::shared_ptr<MaterialPreset>> createVariantsModule(const std::string& moduleName,
                                                                      const std::vector<VariantSource>& sources);

    /// Creates a module of copies of the materials with their exposed
    /// arguments as parameters: 0 done, 4 renderer data not created, 5 the
    /// parameter paths not found, 6 the module not created.
    int createMaterialsModule(std::shared_ptr<MDLModule>& module, const std::vector<MaterialSource>& materials);
    /// The renderer's type names of the arrays a materials module is made
    /// from: "Material_data[N]" (also for none), and "Parameter_data[M]" or,
    /// for a material without parameter, "Parameter_data[]" (an array
    /// without element).
    static std::string materialDataTypeName(std::size_t materials);
    static std::string parameterDataTypeName(std::size_t parameters);
    /// The exposed arguments as parameters: each name once, its arguments
    /// routed through one ternary call whose both branches hold the former
    /// value; sorted by "::anno::ui_order(int)", records without it first.
    std::vector<ExposedParameter> collectExposedParameters(const std::vector<ExposedArgument>& arguments) const;

    /// The renderer annotation of a record; empty for a rejected record or
    /// an argument that does not convert.
    static rsdk::Handle<rsdk::IAnnotation> createAnnotation(Context* context, rsdk::ITransaction* transaction,
                                                            const AnnotationRecord& record,
                                                            rsdk::IExpression_factory* expressionFactory);
    /// A new block of the records, refused ones wrapped first.
    static rsdk::Handle<rsdk::IAnnotation_block> createAnnotationBlock(Context* context,
                                                                       rsdk::ITransaction* transaction,
                                                                       rsdk::IExpression_factory* expressionFactory,
                                                                       const std::vector<AnnotationRecord>& records);
    /// The records of a block (none for null).
    static std::vector<AnnotationRecord> readAnnotationBlock(Context* context, const rsdk::IAnnotation_block* block);

    /// Parameter paths of the exposed parameters of a material instance
    /// (appended to `out`); false when the instance's element cannot be
    /// accessed.
    bool findParameterPaths(rsdk::ITransaction* transaction, const DefinitionInstance& material,
                            const std::vector<ExposedParameter>& parameters,
                            std::vector<ExposedParameter>& out) const;
    /// The search below one element: every element once, the first path
    /// met for one reachable along several, a call cycle logged and not
    /// followed; false when the element has no argument list.
    bool findParameterPath(rsdk::ITransaction* transaction, const rsdk::IScene_element* element,
                           const ExposedParameter& parameter, const std::string& pathSoFar,
                           std::vector<ExposedParameter>& out) const;

    /// Annotations that the renderer refuses become "::anno::unused" markers
    /// carrying their MDL text in Base64; the others stay.
    static std::vector<AnnotationRecord> wrapNotExportableAnnotations(Context* context,
                                                                      const std::vector<AnnotationRecord>& records);
    /// False for annotations of the "ptv" package (not reachable in the
    /// database) and for arguments of deferred-size array types.
    static bool isAnnotationAccepted(Context* context, const AnnotationRecord& record);
    /// "::anno::in_group("A","B")": the call with positional arguments.
    static std::string annotationToMDLText(const AnnotationRecord& record);
    /// The value as an MDL source expression; strings are quoted and
    /// escaped, infinite floats and doubles become the largest finite ones.
    static std::string valueToMDLText(const Data::SPtr& value);
    /// The annotation's module, then the modules of its parameter types, in
    /// MDL form, repetitions kept.
    static std::vector<std::string> getAnnotationModules(const std::string& signature);
    /// 'g' notation with `precision` significant digits, 18 for a negative
    /// precision.
    static std::string doubleToText(double value, int precision = -1);

    /// The text logged for a refused module creation (codes -1 to -10),
    /// the module named as given; empty for other codes.
    static std::string moduleCreationMessage(int code, const std::string& moduleName);

private:
    class ParameterPathWalk;

    void log(const std::string& text, int level) const;

    QPointer<Context> m_context;
    std::array<PassList, 2> m_passes;
    /// What its counted transactions are opened for: a slot of their
    /// announcement may end the saver.
    Core::LifeMark m_life;
};

/// Exports named database elements (with "recurse") to a file: 0 exported,
/// 1 no export component, 2 no URI for the file name, 3 a name that does
/// not go into the element list, 7 the export reported errors (logged).
int exportElements(Context* context, const std::string& filePath, const std::vector<std::string>& elementNames);
int exportElement(Context* context, const std::string& filePath, const std::string& elementName);

} // namespace Ptv::IRay

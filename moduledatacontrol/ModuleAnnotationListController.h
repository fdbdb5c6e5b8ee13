#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "data/DataPointerBox.h"
#include "mdldata/content/MDLAnnotation.h"
#include "module/Type.h"

namespace Ptv::Module {
class Metadata;
class Value;
} // namespace Ptv::Module

namespace Zel::ModuleDataControl {

class ModuleAnnotationController;
class ModuleRangeAnnotationController;

/// The annotation controllers of one annotation list (of a graph, a graph
/// input or output, ...), one per key, made on demand (and at construction
/// for every annotation with a typed value). It knows the fixed keys and
/// their value types, gives the texts graph and node controllers show, and
/// copies description, display name, group and ranges into a property's
/// metadata.
class ModuleAnnotationListController : public QObject
{
    Q_OBJECT

public:
    using AnnotationListBox = Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLAnnotationList>;
    using AnnotationPtr = std::shared_ptr<ModuleAnnotationController>;

    /// The list must be alive.
    explicit ModuleAnnotationListController(const AnnotationListBox& annotationList);
    ~ModuleAnnotationListController() override;

    static std::shared_ptr<ModuleAnnotationListController> create(const AnnotationListBox& annotationList);

    /// Makes a controller, as the constructor does, for every annotation of
    /// the list with a typed value that has none yet (range controllers so
    /// made are announced by `signalRangeAdded`). The list controller does
    /// not follow the list: annotations stored later by other means than
    /// its controllers are taken in here.
    void adoptAnnotations();

    /// The controller of the key, made with the type when there is none.
    AnnotationPtr getAnnotation(const std::string& name, const Ptv::Module::Type& type);
    AnnotationPtr getAnnotation(const std::string& name);
    /// The existing controller of the key, or null.
    AnnotationPtr findAnnotation(const std::string& name) const;
    /// The soft or hard range controller of the range vector type, made
    /// (and announced by `signalRangeAdded`) when there is none.
    std::shared_ptr<ModuleRangeAnnotationController> getRangeAnnotation(bool isSoftRange,
                                                                        const Ptv::Module::Type& type);
    bool hasRangeAnnotation(bool isSoftRange) const;

    AnnotationPtr getAuthorAnnotation();
    AnnotationPtr getContributorAnnotation();
    AnnotationPtr getCopyrightNoticeAnnotation();
    AnnotationPtr getDescriptionAnnotation();
    AnnotationPtr getDisplayNameAnnotation();
    AnnotationPtr getGammaTypeAnnotation();
    AnnotationPtr getHiddenAnnotation();
    AnnotationPtr getInGroupAnnotation();
    AnnotationPtr getKeyWordsAnnotation();
    AnnotationPtr getSamplerUsageAnnotation();
    AnnotationPtr getVisibleByDefaultAnnotation();
    AnnotationPtr getVisibleIfAnnotation();

    /// Texts of "description" and "display_name" (empty unless strings).
    QString getDescription();
    QString getDisplayName();
    /// The "in_group" text split at "/", empty parts left out.
    std::vector<std::string> getInGroupPath();

    /// Description, display name and group of the existing controllers, and
    /// the four range values (empty without range controller).
    void applyToMetadata(Ptv::Module::Metadata& metadata) const;

    static const std::string& getRangeAnnotationName(bool isSoftRange);
    /// True for "soft_range", false for "hard_range", none for other names.
    static std::optional<bool> getRangeKind(const std::string& name);
    /// The text of a string value; empty (and `ok` false) for other values.
    static std::string getText(const Ptv::Module::Value& value, bool* ok = nullptr);

Q_SIGNALS:
    void signalRangeAdded(bool isSoftRange);

private:
    AnnotationListBox m_annotationList;
    std::vector<AnnotationPtr> m_controllers;
};

} // namespace Zel::ModuleDataControl

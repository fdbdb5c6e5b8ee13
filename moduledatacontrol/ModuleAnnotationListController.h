#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <QObject>
#include <QString>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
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
/// metadata. It follows the list for its controllers: after each insertion,
/// removal or move it finds the first annotation of every name in one walk
/// and tells each controller the one of its key, so that lists of many
/// annotations cost one walk per change, not one per controller.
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
    using AnnotationBox = Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLAnnotation>;

    /// Rebuilds the index of the first annotation of each name.
    void indexAnnotations();
    /// The first annotation stored under the name in the live list (null:
    /// none), from the index; a list of another size than indexed, or an
    /// entry the list no longer backs (a change not yet announced, or made
    /// without history), rebuilds it first.
    Zel::MDLData::Content::MDLAnnotation* storedUnder(const std::string& name);
    /// Re-indexes and tells every controller the annotation of its key.
    void onListChanged();
    void addController(const AnnotationPtr& controller);

    AnnotationListBox m_annotationList;
    std::vector<AnnotationPtr> m_controllers;
    /// The controllers by their names.
    std::unordered_map<std::string, AnnotationPtr> m_byName;
    /// The first annotation under each name it answers to: its stored name,
    /// and its key when it has one.
    std::unordered_map<std::string, AnnotationBox> m_firstByName;
    /// The size of the list when it was indexed.
    std::size_t m_indexedCount = 0;
    Ptv::Data::ListenerBridge<5, 152> m_listListener;
};

} // namespace Zel::ModuleDataControl

#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QList>
#include <QObject>
#include <QString>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "iray/types/Data.h"
#include "mdldata/content/MDLAnnotation.h"

namespace Zel::MDLDataControl {

class MDLAnnotationController;
class MDLAnnotationParamController;

/// The controller of one MDL annotation list (of a graph, a constant node,
/// a graph input or output): one annotation controller per annotation, in
/// list order, kept in step with the list; annotations found by their key
/// (the database name without its parameter list, so every overload
/// matches); creation and removal as undo steps; typed readers and writers
/// of the annotations the editor manages, each writer one command group.
/// Values need the renderer context: without it readers give empty
/// results and writers write nothing, while annotations are still created
/// and removed.
class MDLAnnotationListController : public QObject
{
    Q_OBJECT

public:
    using SPtr = std::shared_ptr<MDLAnnotationListController>;
    using ListBox = Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLAnnotationList>;
    using AnnotationSPtr = std::shared_ptr<MDLAnnotationController>;
    using Annotations = std::vector<AnnotationSPtr>;

    explicit MDLAnnotationListController(const ListBox& list);
    ~MDLAnnotationListController() override;

    static SPtr create(const ListBox& list);

    const ListBox& getList() const { return m_list; }
    /// The controllers, in list order.
    const Annotations& getAnnotationControllers() const { return m_annotations; }

    /// The key annotations are compared by: the database name cut before
    /// its last "(" ("mdl::anno::author" for "::anno::author(string)").
    static std::string annotationKey(const std::string& name);

    // ---- Lookup ---------------------------------------------------------------
    /// The first annotation with the name's key; null when none.
    AnnotationSPtr getAnnotation(const std::string& name) const;
    /// Every annotation with the name's key, in list order.
    Annotations getAnnotations(const std::string& name) const;
    Annotations getAuthorAnnotations() const;
    Annotations getContributorAnnotations() const;
    AnnotationSPtr getCopyrightNoticeAnnotation() const;
    AnnotationSPtr getDescriptionAnnotation() const;
    AnnotationSPtr getDisplayNameAnnotation() const;
    AnnotationSPtr getGammaTypeAnnotation() const;
    AnnotationSPtr getHiddenAnnotation() const;
    AnnotationSPtr getInGroupAnnotation() const;
    AnnotationSPtr getKeyWordsAnnotation() const;
    AnnotationSPtr getVisibleByDefaultAnnotation() const;
    /// "mdl::anno::usage", else the program's sampler usage annotation.
    AnnotationSPtr getSamplerUsageAnnotation() const;

    // ---- Values -----------------------------------------------------------------
    /// The first argument's text of every author annotation, in list order.
    QList<std::string> getAuthors() const;
    QList<std::string> getContributors() const;
    /// The non-empty group levels, in order.
    QList<std::string> getInGroup() const;
    /// The strings of the key words array.
    QList<std::string> getKeyWords() const;
    std::string getCopyrightNotice() const;
    std::string getSamplerUsage() const;
    QString getDescription() const;
    QString getDisplayName() const;
    /// The gamma mode code; 0 when missing.
    int getGammaType() const;
    bool isHidden() const;
    bool isVisibleByDefault() const;

    /// "Set Author": one author annotation per text (created or removed at
    /// the end), then the texts written in order.
    void setAuthors(const QList<std::string>& authors);
    /// "Set Contributors": the same for contributors.
    void setContributors(const QList<std::string>& contributors);
    /// "Set In Group": the first texts into the group levels (three at
    /// most); the annotation is created first, as an undo step of its own.
    void setInGroup(const QList<std::string>& groups);
    /// "Set Keywords": needs the renderer to build the array.
    void setKeyWords(const QList<std::string>& keyWords);
    void setCopyrightNotice(const std::string& text);
    void setSamplerUsage(const std::string& text);
    void setDescription(const QString& text);
    void setDisplayName(const QString& text);
    /// "Set Gamma Type": false, recording nothing, for a code the gamma mode
    /// enumeration lacks (and without a renderer).
    bool setGammaType(int code);
    /// "Set Hidden": creates the hidden annotation, or removes it.
    void setHidden(bool hidden);
    void setVisibleByDefault(bool visible);

    // ---- Get or create ------------------------------------------------------
    AnnotationSPtr getOrCreateCopyrightNoticeAnnotation();
    AnnotationSPtr getOrCreateDescriptionAnnotation();
    AnnotationSPtr getOrCreateDisplayNameAnnotation();
    /// Null, creating nothing, without a renderer (the gamma mode comes from
    /// it) unless the annotation exists.
    AnnotationSPtr getOrCreateGammaTypeAnnotation();
    AnnotationSPtr getOrCreateHiddenAnnotation();
    AnnotationSPtr getOrCreateInGroupAnnotation();
    AnnotationSPtr getOrCreateKeyWordsAnnotation();
    AnnotationSPtr getOrCreateSamplerUsageAnnotation();
    AnnotationSPtr getOrCreateVisibleByDefaultAnnotation();
    /// The annotation of the signature's key, else a new one of that
    /// signature with one string argument of the name.
    AnnotationSPtr getOrCreateStringAnnotation(const std::string& signature, const std::string& argumentName);

    // ---- Ranges ---------------------------------------------------------------
    // Soft and hard ranges are annotations "mdl::anno::soft_range" and
    // "mdl::anno::hard_range" of any signature, with arguments "min" and
    // "max". Writers open no command group: a creation and each bound are
    // steps of their own. Whenever a bound changes, the list keeps the
    // ranges straight (min not above max), widens the hard range to hold the
    // soft one, and narrows the soft range to fit a changed hard one, in the
    // same undo step.
    AnnotationSPtr getSoftRangeAnnotation() const;
    AnnotationSPtr getHardRangeAnnotation() const;
    AnnotationSPtr getRangeAnnotation(bool hard) const;
    /// Sets both to the annotation's "min" and "max" parameters (null when
    /// missing); unchanged for no annotation.
    static void getRangeParameters(const AnnotationSPtr& annotation, std::shared_ptr<MDLAnnotationParamController>& min,
                                   std::shared_ptr<MDLAnnotationParamController>& max);
    /// The value of the named parameter; null when it or the annotation is
    /// missing.
    static Ptv::IRay::Data::SPtr getParameterValue(const AnnotationSPtr& annotation, const std::string& name);
    Ptv::IRay::Data::SPtr getRangeMin(bool hard) const;
    Ptv::IRay::Data::SPtr getRangeMax(bool hard) const;
    /// Each output set from its parameter when there is one.
    static void getRangeValues(const AnnotationSPtr& annotation, Ptv::IRay::Data::SPtr& min,
                               Ptv::IRay::Data::SPtr& max);
    void getRangeValues(bool hard, Ptv::IRay::Data::SPtr& min, Ptv::IRay::Data::SPtr& max) const;
    /// The first annotation of the base's key; else a new one
    /// "<base>(<type>,<type>)" with arguments "min" and "max" of the type.
    AnnotationSPtr getOrCreateRangeAnnotation(const std::string& signatureBase, const Ptv::IRay::Type::SPtr& type);
    AnnotationSPtr getOrCreateRangeAnnotation(bool hard, const Ptv::IRay::Type::SPtr& type);
    AnnotationSPtr getOrCreateSoftRangeAnnotation(const Ptv::IRay::Type::SPtr& type);
    AnnotationSPtr getOrCreateHardRangeAnnotation(const Ptv::IRay::Type::SPtr& type);
    /// The value into the named parameter (not as a default); false for no
    /// annotation, value or parameter, or a refused write.
    static bool setParameterValue(const AnnotationSPtr& annotation, const std::string& name,
                                  const Ptv::IRay::Data::SPtr& value);
    bool setRangeMin(bool hard, const Ptv::IRay::Data::SPtr& value);
    bool setRangeMax(bool hard, const Ptv::IRay::Data::SPtr& value);
    /// The min first, then the max, each when its parameter exists.
    static bool setRangeValues(const AnnotationSPtr& annotation, const Ptv::IRay::Data::SPtr& min,
                               const Ptv::IRay::Data::SPtr& max);
    /// Both bounds, the range made for the min's type when missing; false
    /// without both values.
    bool setRange(bool hard, const Ptv::IRay::Data::SPtr& min, const Ptv::IRay::Data::SPtr& max);

    /// "Remove MDL annotation"; nothing for a controller of another list.
    void removeAnnotation(const AnnotationSPtr& annotation);

    /// Brings the controllers in step with the list's insertions, removals
    /// and moves, and keeps the ranges consistent after a command changed a
    /// bound.
    void onDataMessage(const Ptv::Data::DataMessage& message);

Q_SIGNALS:
    /// The controllers were rebuilt after annotations were inserted, removed
    /// or moved.
    void signalListChanged();

private:
    /// An argument of an annotation to create.
    struct Argument
    {
        std::string name;
        Ptv::IRay::Type::SPtr type;
    };
    using Arguments = std::vector<Argument>;

    /// "Add new MDL annotation": a new annotation of the signature with one
    /// default-valued operand per argument, appended to the list; its
    /// controller, or null when nothing was added.
    AnnotationSPtr createAnnotation(const std::string& signature, const Arguments& arguments);
    AnnotationSPtr getOrCreate(const std::string& signature, const Arguments& arguments);
    void rebuildControllers();
    /// One annotation of the signature per text, then the texts written.
    void setRepeatedTexts(const std::string& signature, const QString& groupName, const QList<std::string>& texts);
    /// The writer frame: a command group around getting or creating the
    /// annotation and writing the value into its first argument.
    void writeValue(const QString& groupName, const std::function<AnnotationSPtr()>& getOrCreateAnnotation,
                    const Ptv::IRay::Data::SPtr& value);

    ListBox m_list;
    Annotations m_annotations;
    Ptv::Data::ListenerBridge<2, 153> m_listener;
};

} // namespace Zel::MDLDataControl

#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include <QObject>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mdldata/content/MDLAnnotation.h"
#include "module/Type.h"
#include "module/Value.h"

namespace Zel::ModuleDataControl {

class ModuleAnnotationParamController;

/// The controller of one annotation of an annotation list, known by its key
/// ("description", "hidden", ...) and value type. It reads the annotation's
/// value (the type's default while the annotation is absent), edits it
/// undoably, creates the annotation for a value other than the default and
/// removes it for the default or on request. Annotations are stored under
/// their database names ("mdl::anno::description(string)"); a name that no
/// key has is stored and found as it stands. It is bound to the first
/// annotation of its key; the annotation list controller that made it
/// follows the list for all its controllers at once and tells each which
/// annotation is now the first of its key (`follow`).
class ModuleAnnotationController : public QObject
{
    Q_OBJECT

public:
    using AnnotationListBox = Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLAnnotationList>;

    /// The annotation a controller stands for.
    struct AnnotationInfo
    {
        std::string name;
        Ptv::Module::Type type;
    };

    /// Looks the annotation up in the list.
    ModuleAnnotationController(const AnnotationListBox& annotationList, AnnotationInfo info);
    /// Bound to `stored`, the first annotation of the key as the list
    /// controller found it (null: none), without a walk of the list.
    ModuleAnnotationController(const AnnotationListBox& annotationList, AnnotationInfo info,
                               Zel::MDLData::Content::MDLAnnotation* stored);
    ~ModuleAnnotationController() override;

    /// The annotation's value, or the default value of the type while the
    /// annotation is absent.
    Ptv::Module::Value getValue() const;
    /// "Edit Module annotation": writes the value, creating the annotation
    /// ("Create new anno") when it is absent; the default value removes it
    /// instead ("Remove Module annotation"). True when nothing was to be
    /// done; false when the value could not be stored.
    bool setValue(const Ptv::Module::Value& value);
    /// "Remove Module annotation"; nothing when the annotation is absent.
    void clear();
    /// Whether the annotation is present with its value argument.
    bool hasValue() const { return m_paramController != nullptr; }
    /// Whether the list is alive and in the live data tree.
    bool isValid() const;
    /// The annotation's position in the list and whether it was found (not
    /// found when the list is gone or detached).
    std::pair<std::size_t, bool> findAnnotation() const;
    const AnnotationInfo& getInfo() const { return m_info; }
    Ptv::Module::Type getType() const { return m_info.type; }
    /// The controller of the value argument ("min" for a range); null while
    /// the annotation is absent.
    const std::shared_ptr<ModuleAnnotationParamController>& getParamController() const { return m_paramController; }

    /// Binds the controller to `stored`, the annotation now first under its
    /// key in the live list (null: none), unless it is bound to it already;
    /// emits `signalValueChanged` when the binding changed. An annotation
    /// replaced by another of the same key within one modification is so
    /// left for the new one: the value read and the edits made are the new
    /// annotation's.
    void follow(Zel::MDLData::Content::MDLAnnotation* stored);

    /// Whether the stored annotation name is the one of the key (or the key
    /// itself, for names that no key has).
    static bool isStoredUnder(const std::string& storedName, const std::string& name);
    /// The first annotation of the list stored under the name, by a walk of
    /// the list; with `live`, only in a list that hangs in the live data
    /// tree. `position` (may be null) receives its position.
    static Zel::MDLData::Content::MDLAnnotation* firstStoredUnder(const AnnotationListBox& annotationList,
                                                                  const std::string& name, bool live = true,
                                                                  std::size_t* position = nullptr);

Q_SIGNALS:
    void signalValueChanged();

protected:
    /// A range annotation: its value is the pair of its "min" and "max"
    /// arguments as one two-component vector.
    ModuleAnnotationController(const AnnotationListBox& annotationList, AnnotationInfo info, bool isRange,
                               Zel::MDLData::Content::MDLAnnotation* stored);
    /// Stores the two values, with their type texts, into the "min" and
    /// "max" arguments of the present range annotation as one edit
    /// ("Change Module node value", joining a running modification); false
    /// when the annotation or a value is missing or a value has no text
    /// form.
    bool writeBounds(const Ptv::Module::Value& min, const Ptv::Module::Value& max);

private:
    /// The first annotation of the key; with `live`, only in a list that
    /// hangs in the live data tree. The bound annotation when it is still
    /// in the list under the key, else a walk of the list.
    Zel::MDLData::Content::MDLAnnotation* lookUp(bool live, std::size_t* position = nullptr) const;
    /// Makes the argument controllers of the annotation; false (and none
    /// kept) when its arguments are missing.
    bool bind(Zel::MDLData::Content::MDLAnnotation& annotation);
    void unbind();
    /// Writes the value through the argument controllers.
    bool writeValue(const Ptv::Module::Value& value);
    /// Whether the value can be stored in the annotation's arguments: of the
    /// annotation's type for a range, and with a stored text for each
    /// argument (`storedValueText`).
    bool canStore(const Ptv::Module::Value& value) const;
    /// A new annotation holding the value; null when it cannot hold it.
    Zel::MDLData::Content::MDLAnnotation* buildAnnotation(const Ptv::Module::Value& value) const;
    std::string storedName() const;
    /// Runs the removal modification; true when it removed the annotation.
    bool runRemoval();

    AnnotationListBox m_annotationList;
    /// The annotation the argument controllers are of.
    Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLAnnotation> m_annotation;
    std::shared_ptr<ModuleAnnotationParamController> m_paramController;
    /// The "max" argument of a range annotation.
    std::shared_ptr<ModuleAnnotationParamController> m_maxController;
    AnnotationInfo m_info;
    bool m_isRange = false;
    Ptv::Data::ListenerBridge<7, 1> m_operandListener;
};

} // namespace Zel::ModuleDataControl

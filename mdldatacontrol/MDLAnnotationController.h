#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QObject>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "iray/types/Data.h"
#include "mdldata/content/MDLAnnotation.h"

namespace Zel::MDLDataControl {

class MDLAnnotationParamController;

/// The controller of one MDL annotation: one parameter controller per
/// argument (made once, with the controller), its database name, and its
/// value, the value of its first argument. `parametersModified` follows
/// every committed change below the annotation.
class MDLAnnotationController : public QObject
{
    Q_OBJECT

public:
    using SPtr = std::shared_ptr<MDLAnnotationController>;
    using AnnotationBox = Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLAnnotation>;

    explicit MDLAnnotationController(const AnnotationBox& annotation);
    ~MDLAnnotationController() override;

    static SPtr create(const AnnotationBox& annotation);

    const AnnotationBox& getAnnotation() const { return m_annotation; }
    /// The stored name in database form; empty once the annotation is gone.
    std::string getName() const;
    const std::vector<std::shared_ptr<MDLAnnotationParamController>>& getParameters() const { return m_parameters; }
    /// The first parameter whose operand has exactly the name; null when
    /// none has.
    std::shared_ptr<MDLAnnotationParamController> getParameter(const std::string& name) const;
    /// The first argument's value; null without argument or renderer.
    Ptv::IRay::Data::SPtr getValue() const;
    /// Writes the value into the first argument (not as a default value);
    /// false without argument, and whenever the write is refused.
    bool setValue(const Ptv::IRay::Data::SPtr& value);

Q_SIGNALS:
    void parametersModified();

private:
    AnnotationBox m_annotation;
    std::vector<std::shared_ptr<MDLAnnotationParamController>> m_parameters;
    Ptv::Data::ListenerBridge<7, 1> m_listener;
};

} // namespace Zel::MDLDataControl

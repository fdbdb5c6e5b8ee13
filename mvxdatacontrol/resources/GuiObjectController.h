#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include "data/ContainerList.h"
#include "data/DataPointerBox.h"
#include "data/Vec.h"
#include "mvxdata/desc/GUIObjectMarkup.h"

namespace Ptv::Data {
class AttributeBase;
class BaseObject;
class DataMessage;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class GUIObject;
class GUILayout;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

class GraphController;

/// Controller of the GUI objects of a graph: comments, frames and
/// navigation pins. The static side creates a GUI object from a record of
/// kind defaults (one undo step "Add Gui Object") and answers questions
/// about any GUI object (its kind, the node it is pinned to, its position in
/// graph space); an instance watches one object, changes each visible
/// property as an undoable edit and announces the property that changed.
class GuiObjectController : public QObject
{
    Q_OBJECT
public:
    using GuiObjectBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::GUIObject>;
    using GuiObjectListBox = Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<Ptv::MVXData::Content::GUIObject>>;
    using TextMarkup = Ptv::MVXData::Desc::GUIObject::TextMarkup;

    /// Kinds of GUI objects; `Gone` answers for an object that is gone.
    enum Kind : int { Pin = 0, Comment = 1, Frame = 2, Gone = 4 };

    /// The properties `dataChanged` reports.
    enum FieldID : int {
        Dependency = 1,
        Description = 2,
        Title = 3,
        Position = 5,
        Docked = 6,
        DockDistance = 7,
        Size = 8,
        FrameColor = 9,
        FrameVisible = 10,
        TitleVisible = 11,
        DescriptionMarkupType = 12,
    };
    Q_ENUM(FieldID)

    /// What a new GUI object is made of; the constructor fills the defaults
    /// of a kind.
    struct GUIobjectData
    {
        explicit GUIobjectData(int kind);

        std::string type;
        Ptv::Data::Vec<float, 3> position;
        std::string description;
        std::string title;
        QColor frameColor;
        QSizeF size;
        bool isTitleVisible = false;
        bool isFrameVisible = false;
        std::string dependencyKind;
        /// 0: not pinned to a node.
        std::uint32_t dependencyUid = 0;
    };

    // ---- Static side ----------------------------------------------------------------
    /// Appends a GUI object built from the record to the list as the one
    /// undoable edit "Add Gui Object"; empty (nothing done) for an empty
    /// list box.
    static GuiObjectBox sAddGuiObject(const GuiObjectListBox& list, const GUIobjectData& data);
    /// Pin, comment or frame; `Gone` when the object is gone or outside the
    /// live data tree.
    static int getKind(const GuiObjectBox& object);
    /// "Pin", "Comment" or "Frame" for 0, 1, 2; empty for any other kind.
    static QString getKindLabel(int kind);
    /// Reads a dependency text "kind?uid": true (kind and uid set) when it
    /// is well formed, the empty text included (empty kind, uid 0); false
    /// (empty kind, uid 0) otherwise.
    static bool parseDependency(const std::string& dependency, std::uint32_t& uid, std::string& kind);
    /// "kind?uid"; empty for uid 0.
    static std::string makeDependency(const std::string& kind, std::uint32_t uid);
    static std::string getDependencyKind(const Ptv::MVXData::Content::GUIObject& object);
    static std::uint32_t getDependencyUid(const Ptv::MVXData::Content::GUIObject& object);
    static bool hasDependency(const Ptv::MVXData::Content::GUIObject& object);
    static bool isFrameVisible(const Ptv::MVXData::Content::GUIObject& object);
    static QSizeF getSize(const GuiObjectBox& object);
    /// The layout position, plus the position of the pinned node when the
    /// graph has one of that uid.
    static Ptv::Data::Vec<float, 3> getAbsolutePosition(const GraphController& graph,
                                                        const Ptv::MVXData::Content::GUIObject& object);

    // ---- Instance ---------------------------------------------------------------------
    explicit GuiObjectController(const GuiObjectBox& object);
    ~GuiObjectController() override;

    /// The object lives in the live data tree.
    bool isValid() const;
    const GuiObjectBox& getGuiObject() const { return m_object; }

    void setDescription(const QString& description);
    void setDescriptionMarkupType(TextMarkup markup);
    void setFrameColor(const QColor& color);
    void setFrameVisible(bool visible);
    void setPosition(const QPointF& position);
    void setSize(const QSizeF& size);
    void setTitle(const QString& title);
    void setTitleVisible(bool visible);
    /// Unpins the object; no edit when it is not pinned.
    void resetDependency();

    std::uint32_t getUid() const;
    QString getDescription() const;
    QString getTitle() const;
    QString getDependency() const;
    QString getDependencyKind() const;
    std::uint32_t getDependencyUid() const;
    TextMarkup getDescriptionMarkupType() const;
    /// The stored colour, each component clamped to [0, 1].
    QColor getFrameColor() const;
    QPointF getPosition() const;
    QPointF getDockDistance() const;
    QSizeF getSize() const;
    bool isDocked() const;
    bool isFrameVisible() const;
    bool isTitleVisible() const;
    /// 1 for "COMMENT", 0 for "PIN", 2 for any other type.
    int getKindFromType() const;

    Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> getDescriptionBox() const;
    Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> getTitleBox() const;
    Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> getFrameColorBox() const;
    Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> getFrameVisibleBox() const;
    Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> getTitleVisibleBox() const;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::GUILayout> getLayoutBox() const;

Q_SIGNALS:
    /// One property of the object changed (after the edit committed).
    void dataChanged(Ptv::MVXDataControl::GuiObjectController::FieldID fieldID);

private:
    struct Impl;
    void onDataMessage(const Ptv::Data::DataMessage& message);

    GuiObjectBox m_object;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Ptv::MVXDataControl

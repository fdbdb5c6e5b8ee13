/*
 * Creates GUI objects in a graph's list, answers questions about them and wraps one object for
 * viewing and editing. Writes go through GraphEdits::run with an undo text, so setters change the
 * data and do not signal by themselves. The signal comes back the other way: the data tree's
 * message reaches onDataMessage, which maps changed attributes to field ids and emits dataChanged.
 * The link to a node is kept as one text, "kind?uid", that makeDependency writes and
 * parseDependency reads. Setters need an object in the live tree, while the instance getters need
 * only a box that is not empty.
 */
#include "mvxdatacontrol/resources/GuiObjectController.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <vector>

#include <QCoreApplication>

#include "core/FirstFailure.h"
#include "core/LifeGuard.h"
#include "data/DataMessage.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/StorableText.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/NodeController.h"

namespace Ptv::MVXDataControl {

using Ptv::MVXData::Content::GUIObject;

namespace {

const char* const guiObjectContext = "GuiObjectController";

// Looks the text up under this class's translation context. The kind labels and the "Add Gui
// Object" undo text use the "QObject" context instead, so moving a text between the two changes
// which translation entry it finds.
QString guiObjectText(const char* text)
{
    return QCoreApplication::translate(guiObjectContext, text);
}

/// Reads a signed 32-bit decimal number the way a standard parser does:
/// leading blanks and a sign, at least one digit, the rest ignored; false
/// without a digit or out of range.
bool guiObjectReadInt(const std::string& text, std::int32_t& value)
{
    // Traced on " -12x": the blank is skipped, the sign is noted, the digits give 12 and the "x"
    // ends the loop, so the result is -12. A blank after the sign, as in "- 12", leaves no digit
    // and fails.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t number = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        number = number * 10 + (text[i] - '0');
        // Stopping here keeps a long run of digits from overflowing the 64-bit number. The extra 1
        // lets 2147483648 through, because with a minus sign it is the valid INT32_MIN.
        if (number > std::int64_t(INT32_MAX) + 1)
            return false;
    }
    if (digits == 0)
        return false;
    if (negative)
        number = -number;
    // Refuses 2147483648 without a minus sign, which the check in the loop lets pass.
    if (number < INT32_MIN || number > INT32_MAX)
        return false;
    // The output is written only on success; on a failure the caller's variable keeps its value.
    value = std::int32_t(number);
    return true;
}

/// Runs one attribute edit of a GUI object through the data modifier.
void runGuiObjectEdit(const GuiObjectController::GuiObjectBox& object,
                      const std::function<void(GUIObject&, Ptv::Data::ModificationContext&)>& edit,
                      const QString& undoText)
{
    // An object that is gone or detached from the tree is left alone, and no modification is
    // started for it.
    if (!object || !object->isAttachedToRoot())
        return;
    const GuiObjectController::GuiObjectBox target = object;
    GraphEdits::run(
        [&target, &edit](Ptv::Data::ModificationContext& context) {
            // The box is tested again inside the modification, just before it is dereferenced,
            // since the earlier test was made before run was entered.
            if (!target)
                return false;
            edit(*target, context);
            return true;
        },
        undoText);
}

// Stored colour components are plain floats, so a value such as 1.2 can be read back; it becomes 1
// here, and -0.5 becomes 0, before a QColor is built.
float clampedComponent(float value)
{
    return std::clamp(value, 0.f, 1.f);
}

} // namespace

// Holds the bridge that carries data messages to the controller, which keeps the listener headers
// out of the class's own header.
struct GuiObjectController::Impl
{
    Ptv::Data::ListenerBridge<7, Ptv::Data::MessageKind::DescendantChanged> listener;
};

// ---- Creation record ------------------------------------------------------------------

GuiObjectController::GUIobjectData::GUIobjectData(int kind)
    : size(-1, -1)
{
    // Fields a case does not set keep their defaults: no title, a size of (-1, -1), hidden title
    // and frame, and no dependency.
    switch (kind) {
    case Pin:
        type = "PIN";
        description = guiObjectText("Navigation Pin").toStdString();
        break;
    case Comment:
        type = "COMMENT";
        description = guiObjectText("Comment").toStdString();
        break;
    case Frame:
        // A frame has the same stored type as a comment. What sets it apart is isFrameVisible,
        // which getKind reads, so a frame record must keep that flag set.
        type = "COMMENT";
        title = guiObjectText("Frame").toStdString();
        // An alpha of 64 out of 255 makes the colour about a quarter opaque.
        frameColor = QColor(26, 141, 255, 64);
        size = QSizeF(100, 100);
        isTitleVisible = true;
        isFrameVisible = true;
        break;
    // An unknown kind leaves the type empty, so the caller has to fill it in.
    default:
        isTitleVisible = true;
        break;
    }
}

// ---- Static side ------------------------------------------------------------------------

std::string GuiObjectController::makeDependency(const std::string& kind, std::uint32_t uid)
{
    // For example, kind "Node" and uid 12 give "Node?12". Uid 0 means no link, and the kind is
    // then dropped as well. The kind must not hold a "?" itself, since parseDependency would count
    // a further part and refuse the text.
    return uid == 0 ? std::string() : kind + "?" + std::to_string(uid);
}

// Makes the object and fills in its fields within a single modification, so that one undo takes
// all of it back. The box returned is empty when the list is gone or a text is refused, and
// callers have to test it.
GuiObjectController::GuiObjectBox GuiObjectController::sAddGuiObject(const GuiObjectListBox& list,
                                                                     const GUIobjectData& data)
{
    GuiObjectBox result;
    // A text the package cannot store is refused before the object is made.
    if (!list || !isStorableText(data.type) || !isStorableText(data.description) || !isStorableText(data.title)
        || !isStorableText(data.dependencyKind))
        return result;
    const GuiObjectListBox target = list;
    // The function captures locals and the record by reference, so it relies on run calling it
    // before run returns.
    GraphEdits::run(
        [&target, &data, &result](Ptv::Data::ModificationContext& context) {
            if (!target)
                return false;
            GUIObject* object = DataController::createGuiObject(
                context, *target, std::string(), data.type, makeDependency(data.dependencyKind, data.dependencyUid));
            object->guiLayout.gpos.setValue(context, data.position);
            object->title.setValue(context, data.title);
            object->guiName.setValue(context, data.description);
            // Colours are stored as four floats from 0 to 1 in the order red, green, blue, alpha.
            // Pins and comments leave the record's QColor unset, which is stored as opaque black.
            object->frameColor.setValue(context, Ptv::Data::Vec<float, 4>(float(data.frameColor.redF()),
                                                                           float(data.frameColor.greenF()),
                                                                           float(data.frameColor.blueF()),
                                                                           float(data.frameColor.alphaF())));
            object->guiLayout.size.setValue(
                context, Ptv::Data::Vec<float, 2>(float(data.size.width()), float(data.size.height())));
            object->isFrameVisible.setValue(context, data.isFrameVisible);
            object->isTitleVisible.setValue(context, data.isTitleVisible);
            // The result is filled only once the fields are set, so an early exit above leaves it
            // empty.
            result = GuiObjectBox(object);
            return true;
        },
        QCoreApplication::translate("QObject", "Add Gui Object"));
    return result;
}

// Tells the kind from the present state, not from how the object was made: a type other than "PIN"
// is a frame while its frame is visible and a comment otherwise. The same object can therefore
// change kind after setFrameVisible.
int GuiObjectController::getKind(const GuiObjectBox& object)
{
    if (!object || !object->isAttachedToRoot())
        return Gone;
    if (object->type.value() == "PIN")
        return Pin;
    return object->isFrameVisible.value() ? Frame : Comment;
}

// Gone has no label, so callers get an empty text for it.
QString GuiObjectController::getKindLabel(int kind)
{
    switch (kind) {
    case Pin:
        return QCoreApplication::translate("QObject", "Pin");
    case Comment:
        return QCoreApplication::translate("QObject", "Comment");
    case Frame:
        return QCoreApplication::translate("QObject", "Frame");
    default:
        return {};
    }
}

// Splits the text at each "?" and accepts exactly two parts, the second starting with a number.
// "Node?12" gives "Node" and 12, and so does "Node?12?", as the last mark adds no part. "Node" and
// "Node?" give one part and "a?b?3" gives three, so they are refused. "?12" passes with an empty
// kind.
bool GuiObjectController::parseDependency(const std::string& dependency, std::uint32_t& uid, std::string& kind)
{
    // Both outputs are cleared first, so each return below leaves them either complete or empty.
    // The getters that ignore the returned bool depend on this.
    uid = 0;
    kind.clear();
    if (dependency.empty())
        return true;
    // Every "?" ends a part; empty parts count, a "?" at the end adds none.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start < dependency.size()) {
        const std::size_t mark = dependency.find('?', start);
        if (mark == std::string::npos) {
            parts.push_back(dependency.substr(start));
            break;
        }
        parts.push_back(dependency.substr(start, mark - start));
        // Searching resumes behind the mark. For "Node?12" the start moves from 0 to 5, and the
        // next round takes "12" as the rest.
        start = mark + 1;
    }
    if (parts.size() != 2)
        return false;
    std::int32_t number = 0;
    // The kind is assigned only after the number has been read, so a bad number cannot leave a
    // kind without its uid.
    if (!guiObjectReadInt(parts[1], number))
        return false;
    kind = parts[0];
    uid = std::uint32_t(number);
    return true;
}

// The parse result can be ignored because a malformed text leaves the kind empty, the same answer
// as for no dependency.
std::string GuiObjectController::getDependencyKind(const GUIObject& object)
{
    std::uint32_t uid = 0;
    std::string kind;
    parseDependency(object.dependency.value(), uid, kind);
    return kind;
}

// Returns 0 both for an unpinned object and for a text that does not parse; use hasDependency to
// tell whether any text is stored.
std::uint32_t GuiObjectController::getDependencyUid(const GUIObject& object)
{
    std::uint32_t uid = 0;
    std::string kind;
    parseDependency(object.dependency.value(), uid, kind);
    return uid;
}

// Looks only at whether a text is stored, not at whether it parses or whether the node exists.
bool GuiObjectController::hasDependency(const GUIObject& object)
{
    return !object.dependency.value().empty();
}

bool GuiObjectController::isFrameVisible(const GUIObject& object)
{
    return object.isFrameVisible.value();
}

// Needs only a box that is not empty, so a detached object still reports its size. The default
// QSizeF returned for an empty box is invalid, with width and height -1.
QSizeF GuiObjectController::getSize(const GuiObjectBox& object)
{
    if (!object)
        return {};
    const Ptv::Data::Vec<float, 2>& size = object->guiLayout.size.value();
    return QSizeF(size[0], size[1]);
}

// The stored position of a pinned object is an offset from its node. With the node at (100, 50, 0)
// and an offset of (10, -5, 0) the result is (110, 45, 0). If the node or its layout is not found,
// the stored position is returned as it is.
Ptv::Data::Vec<float, 3> GuiObjectController::getAbsolutePosition(const GraphController& graph,
                                                                  const GUIObject& object)
{
    Ptv::Data::Vec<float, 3> position = object.guiLayout.gpos.value();
    if (!hasDependency(object))
        return position;
    const NodeController* node = graph.findNodeController(getDependencyUid(object));
    const Ptv::MVXData::Content::GUILayout* layout = node ? node->getGUILayout() : nullptr;
    if (!layout)
        return position;
    const Ptv::Data::Vec<float, 3>& nodePosition = layout->gpos.value();
    for (int i = 0; i < 3; ++i)
        position[i] += nodePosition[i];
    return position;
}

// ---- Instance -----------------------------------------------------------------------------

GuiObjectController::GuiObjectController(const GuiObjectBox& object)
    : QObject(nullptr)
    , m_object(object)
    , m_impl(std::make_unique<Impl>())
{
    // The handler is connected before the bridge is registered with the object, so no message can
    // arrive without a receiver.
    m_impl->listener.connect(this, &GuiObjectController::onDataMessage);
    if (m_object)
        m_object->addListener(m_impl->listener);
}

GuiObjectController::~GuiObjectController()
{
    // Destroys the bridge first, while m_object and the QObject base, which onDataMessage uses,
    // still exist.
    m_impl.reset();
}

bool GuiObjectController::isValid() const
{
    // False also for an object that still exists but is detached from the tree, for which setters
    // do nothing although getters keep answering.
    return m_object && m_object->isAttachedToRoot();
}

// Turns one data message into a dataChanged signal for each matching change. It first collects the
// field ids, then emits them in the order of the message's items; an edit of title and size gives
// two signals.
void GuiObjectController::onDataMessage(const Ptv::Data::DataMessage& message)
{
    GUIObject* object = m_object.get();
    if (!object)
        return;
    // Attributes are recognised by address, so each property to be announced needs an entry here.
    // Type and uid have none, and a change of them is not signalled. A new FieldID stays silent
    // until it is added.
    const std::pair<const Ptv::Data::BaseObject*, FieldID> fields[] = {
        {&object->dependency, Dependency},
        {&object->guiName, Description},
        {&object->title, Title},
        {&object->guiLayout.gpos, Position},
        {&object->guiLayout.docked, Docked},
        {&object->guiLayout.dockDistance, DockDistance},
        {&object->guiLayout.size, Size},
        {&object->frameColor, FrameColor},
        {&object->isFrameVisible, FrameVisible},
        {&object->isTitleVisible, TitleVisible},
        {&object->descriptionMarkupType, DescriptionMarkupType},
    };
    // Copied first: a slot may edit the object and so reach this listener.
    const std::vector<const Ptv::Data::ModificationItem*> items = message.items;
    std::vector<FieldID> changed;
    for (const Ptv::Data::ModificationItem* item : items) {
        // Other kinds of modification and null entries are passed over; only attribute changes map
        // to a field.
        if (!item || item->type != Ptv::Data::ModificationItem::AttributeChanged)
            continue;
        for (const auto& field : fields) {
            if (item->object == field.first) {
                changed.push_back(field.second);
                break;
            }
        }
    }
    // A slot may delete this controller (its view closes), or throw: the
    // later fields are announced all the same, and the first exception
    // then leaves.
    const Ptv::Core::LifeGuard alive(this);
    Ptv::Core::FirstFailure failure;
    for (FieldID field : changed) {
        failure.run([&] { Q_EMIT dataChanged(field); });
        // Tested after each signal because the next emit would use this. Once it is false, no
        // member may be touched; what follows uses only locals.
        if (!alive)
            break;
    }
    failure.rethrow();
}

// The description is stored in the object's guiName attribute, which is why dataChanged maps
// guiName to Description.
void GuiObjectController::setDescription(const QString& description)
{
    const std::string text = description.toStdString();
    // A text the package cannot store is refused before any step is made.
    if (!isStorableText(description))
        return;
    runGuiObjectEdit(
        m_object, [text](GUIObject& object, Ptv::Data::ModificationContext& context) { object.guiName.setValue(context, text); },
        guiObjectText("Set Comment Description"));
}

// The markup is stored as text. Its getter converts it back with fromString, so the two
// conversions have to stay a matching pair.
void GuiObjectController::setDescriptionMarkupType(TextMarkup markup)
{
    const std::string text = Ptv::MVXData::Desc::GUIObject::toString(markup);
    runGuiObjectEdit(
        m_object,
        [text](GUIObject& object, Ptv::Data::ModificationContext& context) {
            object.descriptionMarkupType.setValue(context, text);
        },
        guiObjectText("Set Description Markup Type"));
}

// Converts to the stored order of red, green, blue, alpha as floats; a red of 26 out of 255 is
// stored as about 0.102.
void GuiObjectController::setFrameColor(const QColor& color)
{
    const Ptv::Data::Vec<float, 4> value(float(color.redF()), float(color.greenF()), float(color.blueF()),
                                         float(color.alphaF()));
    runGuiObjectEdit(
        m_object,
        [value](GUIObject& object, Ptv::Data::ModificationContext& context) { object.frameColor.setValue(context, value); },
        guiObjectText("Set Comment Frame Color"));
}

// For an object that is not a pin this also switches what getKind answers, between Frame and
// Comment.
void GuiObjectController::setFrameVisible(bool visible)
{
    runGuiObjectEdit(
        m_object,
        [visible](GUIObject& object, Ptv::Data::ModificationContext& context) {
            object.isFrameVisible.setValue(context, visible);
        },
        guiObjectText("Set Comment Frame Visible"));
}

// Writes the stored position, which for a pinned object is the offset from its node, not a point
// in graph space. The third component is set to 0, replacing any value given at creation.
void GuiObjectController::setPosition(const QPointF& position)
{
    const Ptv::Data::Vec<float, 3> value(float(position.x()), float(position.y()), 0.f);
    runGuiObjectEdit(
        m_object,
        [value](GUIObject& object, Ptv::Data::ModificationContext& context) {
            object.guiLayout.gpos.setValue(context, value);
        },
        guiObjectText("Set Comment Position"));
}

void GuiObjectController::setSize(const QSizeF& size)
{
    const Ptv::Data::Vec<float, 2> value(float(size.width()), float(size.height()));
    runGuiObjectEdit(
        m_object,
        [value](GUIObject& object, Ptv::Data::ModificationContext& context) {
            object.guiLayout.size.setValue(context, value);
        },
        guiObjectText("Set Comment Size"));
}

void GuiObjectController::setTitle(const QString& title)
{
    const std::string text = title.toStdString();
    if (!isStorableText(title))
        return;
    runGuiObjectEdit(
        m_object, [text](GUIObject& object, Ptv::Data::ModificationContext& context) { object.title.setValue(context, text); },
        guiObjectText("Set Comment title"));
}

void GuiObjectController::setTitleVisible(bool visible)
{
    runGuiObjectEdit(
        m_object,
        [visible](GUIObject& object, Ptv::Data::ModificationContext& context) {
            object.isTitleVisible.setValue(context, visible);
        },
        guiObjectText("Set Comment Title Visible"));
}

// Clears the link but leaves the stored position alone. An object at offset (10, -5) from a node
// at (100, 50) therefore goes from (110, 45) to (10, -5) in graph space; a caller that wants it to
// stay in place must set the position too.
void GuiObjectController::resetDependency()
{
    // Leaving early for an unpinned object avoids an undo step that would change nothing.
    if (!isValid() || m_object->dependency.value().empty())
        return;
    runGuiObjectEdit(
        m_object,
        [](GUIObject& object, Ptv::Data::ModificationContext& context) {
            object.dependency.setValue(context, std::string());
        },
        guiObjectText("Set Comment Dependency"));
}

// An empty box gives 0, so 0 cannot be taken as proof that an object exists.
std::uint32_t GuiObjectController::getUid() const
{
    return m_object ? m_object->uid.value() : 0;
}

QString GuiObjectController::getDescription() const
{
    return m_object ? QString::fromStdString(m_object->guiName.value()) : QString();
}

QString GuiObjectController::getTitle() const
{
    return m_object ? QString::fromStdString(m_object->title.value()) : QString();
}

QString GuiObjectController::getDependency() const
{
    return m_object ? QString::fromStdString(m_object->dependency.value()) : QString();
}

QString GuiObjectController::getDependencyKind() const
{
    return m_object ? QString::fromStdString(getDependencyKind(*m_object)) : QString();
}

std::uint32_t GuiObjectController::getDependencyUid() const
{
    return m_object ? getDependencyUid(*m_object) : 0;
}

// Falls back to plain text when the object is gone, so a view always has a markup to work with.
GuiObjectController::TextMarkup GuiObjectController::getDescriptionMarkupType() const
{
    return m_object ? Ptv::MVXData::Desc::GUIObject::fromString(m_object->descriptionMarkupType.value())
                    : Ptv::MVXData::Desc::GUIObject::PLAIN_TEXT;
}

// An empty box gives an invalid QColor, which isValid on the colour tells apart from a stored
// black.
QColor GuiObjectController::getFrameColor() const
{
    if (!m_object)
        return {};
    const Ptv::Data::Vec<float, 4>& color = m_object->frameColor.value();
    return QColor::fromRgbF(clampedComponent(color[0]), clampedComponent(color[1]), clampedComponent(color[2]),
                            clampedComponent(color[3]));
}

// Gives the first two components of the stored position, without the node's position for a pinned
// object; getAbsolutePosition adds that.
QPointF GuiObjectController::getPosition() const
{
    if (!m_object)
        return {};
    const Ptv::Data::Vec<float, 3>& position = m_object->guiLayout.gpos.value();
    return QPointF(position[0], position[1]);
}

QPointF GuiObjectController::getDockDistance() const
{
    if (!m_object)
        return {};
    const Ptv::Data::Vec<float, 2>& distance = m_object->guiLayout.dockDistance.value();
    return QPointF(distance[0], distance[1]);
}

QSizeF GuiObjectController::getSize() const
{
    return getSize(m_object);
}

bool GuiObjectController::isDocked() const
{
    return m_object && m_object->guiLayout.docked.value();
}

bool GuiObjectController::isFrameVisible() const
{
    return m_object && m_object->isFrameVisible.value();
}

bool GuiObjectController::isTitleVisible() const
{
    return m_object && m_object->isTitleVisible.value();
}

// Judges by the stored type text alone, unlike getKind. A frame made by this class has the type
// "COMMENT" and so answers Comment here, and an empty box has an empty type and answers Frame, not
// Gone.
int GuiObjectController::getKindFromType() const
{
    const std::string type = m_object ? m_object->type.value() : std::string();
    if (type == "COMMENT")
        return Comment;
    if (type == "PIN")
        return Pin;
    return Frame;
}

// Like the box getters that follow, this hands out the attribute itself, not a copy of its value,
// so the caller can refer to the very object that data messages name. An empty controller box
// gives an empty result.
Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> GuiObjectController::getDescriptionBox() const
{
    return Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(m_object ? &m_object->guiName : nullptr);
}

Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> GuiObjectController::getTitleBox() const
{
    return Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(m_object ? &m_object->title : nullptr);
}

Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> GuiObjectController::getFrameColorBox() const
{
    return Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(m_object ? &m_object->frameColor : nullptr);
}

Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> GuiObjectController::getFrameVisibleBox() const
{
    return Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(m_object ? &m_object->isFrameVisible : nullptr);
}

Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> GuiObjectController::getTitleVisibleBox() const
{
    return Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(m_object ? &m_object->isTitleVisible : nullptr);
}

// Covers the whole layout: position, size and docking attributes are reached through this one box.
Ptv::Data::DataPointerBox<Ptv::MVXData::Content::GUILayout> GuiObjectController::getLayoutBox() const
{
    return Ptv::Data::DataPointerBox<Ptv::MVXData::Content::GUILayout>(m_object ? &m_object->guiLayout : nullptr);
}

} // namespace Ptv::MVXDataControl

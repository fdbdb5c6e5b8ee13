/*
 * Shifts the stored position of graph comments by a fixed offset, to make up for a change in how
 * they are painted. update() sets the success line and runs moveComments() on the document, which
 * filters the GUI objects, rewrites the first two coordinates of each match and reports whether
 * one was moved. Nothing is written to mark a comment as moved, so the step must run only once per
 * document.
 */
#include "mvxdatacontrol/updaters/MVXFormatUpdater202401MoveBackComment.h"

#include "core/Msg.h"
#include "mvxdatacontrol/updaters/FormatUpdaterDom.h"

namespace Ptv::MVXDataControl {

namespace {

const char* const context202401 = "Ptv::MVXDataControl::MVXFormatUpdater202401MoveBackComment";

} // namespace

MVXFormatUpdater202401MoveBackComment::MVXFormatUpdater202401MoveBackComment(
    const Ptv::Core::Extensions::DataVersion& version, quint8 options)
    : MVXFormatUpdater(version, {}, options, true,
                       {context202401, nullptr,
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202401MoveBackComment",
                                          "Fix comments positions."),
                        QT_TRANSLATE_NOOP("Ptv::MVXDataControl::MVXFormatUpdater202401MoveBackComment",
                                          "Move every comments to compensate the position shift introduced by the "
                                          "new way to paint them in the graph.")},
                       0)
{
}

bool MVXFormatUpdater202401MoveBackComment::update(QIODevice* device, const QSharedPointer<Ptv::Core::Msg>& report,
                                                   Ptv::Core::ProgressCB* progress) const
{
    UpdaterTools::DomUpdateSettings settings = ownContextFrame(context202401, false);
    settings.summary = translate(context202401, "Comment positions have been updated successfully.");
    return UpdaterTools::runDomUpdate(device, report, progress, settings,
                                      [](UpdaterDocument& document, const QSharedPointer<Ptv::Core::Msg>&) {
                                          return moveComments(document);
                                      });
}

bool MVXFormatUpdater202401MoveBackComment::moveComments(UpdaterDocument& document)
{
    bool moved = false;
    for (const UpdaterElement& object : document.elementsByTagName(QStringLiteral("GUIObject"))) {
        // The mere presence of isFrameVisible excludes a comment, whatever value it holds.
        if (FormatUpdaterDom::getChildValue(object, QStringLiteral("type")) != QLatin1String("COMMENT")
            || !object.firstChildElement(QStringLiteral("isFrameVisible")).isNull())
            continue;
        UpdaterElement position
            = FormatUpdaterDom::getChildElement(object, {QStringLiteral("GUILayout"), QStringLiteral("gpos")});
        // Empty text splits into a single part, so the size test below also covers a position
        // without a value.
        QStringList parts = FormatUpdaterDom::getValue(position).split(QLatin1Char(' '));
        // A comment without two coordinates to shift is left where it is.
        if (position.isNull() || parts.size() < 2)
            continue;
        // Adds 2 to x and 20 to y, so "10 30 0" moves to x 12 and y 50. Further parts, such as the
        // third coordinate here, are joined back as they were.
        parts[0] = FormatUpdaterDom::shiftedNumber(parts.at(0), 2.0);
        parts[1] = FormatUpdaterDom::shiftedNumber(parts.at(1), 20.0);
        setValueAttribute(position, parts.join(QLatin1Char(' ')));
        // Set only after a position was written, so a document whose comments were all skipped is
        // reported as unchanged.
        moved = true;
    }
    return moved;
}

} // namespace Ptv::MVXDataControl

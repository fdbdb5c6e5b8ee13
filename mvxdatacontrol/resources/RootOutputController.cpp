/*
 * Reads and edits the export settings of one root output through a tracking box. Getters look at
 * the box on each call and fall back to 0 when it is empty. Both setters go through one helper,
 * which takes a pointer to the member to change and queues the write with the modifier component.
 */
#include "mvxdatacontrol/resources/RootOutputController.h"

#include <QString>

#include "core/ComponentsTable.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/RootOutput.h"

namespace Ptv::MVXDataControl {

namespace {

using Ptv::MVXData::Content::RootOutput;

/// Stores the value in the member of the boxed root output as one
/// modification named by the (untranslated) text. A root output gone by the
/// time the modification runs cancels it.
template <typename Member>
void runRootOutputEdit(const Ptv::Data::DataPointerBox<RootOutput>& rootOutput, const char* text, Member member,
                       std::uint32_t value)
{
    const QSharedPointer<Ptv::Data::DataModifierAsync> modifier =
        Ptv::Core::ComponentsTable::getComponent<Ptv::Data::DataModifierAsync>();
    // Without a modifier component the edit is dropped silently and the value stays as it was.
    if (!modifier)
        return;
    // Box, member pointer and value are captured by copy, so the function does not depend on the
    // caller's variables and looks the target up only when it runs.
    modifier->executeModification(
        [rootOutput, member, value](Ptv::Data::ModificationContext& context) {
            RootOutput* target = rootOutput.get();
            if (!target)
                return false;
            (target->*member).setValue(context, value);
            return true;
        },
        QString::fromLatin1(text), QString());
}

} // namespace

RootOutputController::RootOutputController(RootOutput* rootOutput)
    : m_rootOutput(rootOutput)
{
}

RootOutputController::RootOutputController(const RootOutputBox& rootOutput)
    : m_rootOutput(rootOutput)
{
}

std::uint32_t RootOutputController::getOutputUid() const
{
    // A stored 0 looks the same as a lost root output; getRootOutput tells them apart.
    return m_rootOutput ? m_rootOutput->output.value() : 0;
}

std::uint32_t RootOutputController::getFormat() const
{
    return m_rootOutput ? m_rootOutput->format.value() : 0;
}

std::uint32_t RootOutputController::getMipmaps() const
{
    return m_rootOutput ? m_rootOutput->mipmaps.value() : 0;
}

void RootOutputController::setFormat(std::uint32_t format)
{
    runRootOutputEdit(m_rootOutput, "Debug: set format of root output", &RootOutput::format, format);
}

void RootOutputController::setMipmaps(std::uint32_t mipmaps)
{
    runRootOutputEdit(m_rootOutput, "Debug: set mipmaps level of root output", &RootOutput::mipmaps, mipmaps);
}

} // namespace Ptv::MVXDataControl

// The codec registry's format announcements against every listener action
// (EmitterRowSlotEdits.h): a slot of `formatsChanged` that drops a registry
// of its own (SurfaceCodecManager), registers or removes slots, registers
// another factory, waits for another thread or throws. The registry is of
// the thread that fills it; a slot's exception reaches the registering
// call, and the formats stay those of every factory registered.
#include "image/codec/RawSurfaceCodecFactory.h"
#include "image/codec/SurfaceCodecManager.h"

#include "support/EmitterRowSlotEdits.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

using namespace Ptv::Image::Codec;

namespace {

const std::vector<TestSupport::EmitterRow>& codecEmitterRows()
{
    static const std::vector<TestSupport::EmitterRow> rows = {
        TestSupport::qtSignalRow<SurfaceCodecManager>(
            "SurfaceCodecManager formats", [] { return std::make_unique<SurfaceCodecManager>(); },
            &SurfaceCodecManager::formatsChanged,
            [](SurfaceCodecManager& manager, int) {
                manager.registerFactory(SurfaceCodecFactory::SPtr(new RawSurfaceCodecFactory()));
            },
            [](SurfaceCodecManager& manager, int) {
                const qsizetype before = manager.factories().size();
                manager.registerFactory(SurfaceCodecFactory::SPtr(new RawSurfaceCodecFactory()));
                EXPECT_EQ(manager.factories().size(), before + 1);
                EXPECT_FALSE(manager.readableFormats().isEmpty());
            }),
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(SurfaceCodecManagerListenerActionsTest, codecEmitterRows);

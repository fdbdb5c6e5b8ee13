// What a listener of the USD stand-in's stage notices does while it hears
// one, for the tests of every announcing call (an authoring call of a stage
// or of a layer a stage uses): each edit runs once, in the first
// `UsdNotice::ObjectsChanged` the listener hears. The table ends with the
// actions every table shares (AnnouncementSlotEdits.h): announcing again
// (the announcing call made again), waiting for another thread that
// registers and revokes a listener of its own on the stage (what a
// registration allows any thread), throwing.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/usd/SdfPath.h"
#include "platform/usd/TfNotice.h"
#include "platform/usd/TfWeakBase.h"
#include "platform/usd/TfWeakPtr.h"
#include "platform/usd/UsdNotice.h"
#include "platform/usd/UsdStage.h"
#include "support/AnnouncementSlotEdits.h"

namespace TestSupport {

/// What a slot edit may reach: the holders of the stages (the slot may let
/// go of them: nothing else holds them), its own registration and a
/// sibling's, and a way to register a new sibling.
struct UsdSlotScene
{
    /// The stage whose notices the slot hears.
    Ptv::Usd::UsdStageRefPtr stage;
    /// A stage whose layer `stage` references.
    Ptv::Usd::UsdStageRefPtr source;
    Ptv::Usd::TfNotice::Key own;
    /// The registration of a listener that comes after the slot.
    Ptv::Usd::TfNotice::Key sibling;
    /// Registers a new listener after the others.
    std::function<void()> registerSibling;
    /// The announcing call made again, from inside the notice.
    std::function<void()> announceAgain;
    /// What another thread does while the slot waits for it.
    std::function<void()> elsewhere;
};

/// One edit of a slot, made during the announcement; `notice` is what the
/// slot hears.
struct UsdSlotEdit
{
    const char* name;
    std::function<void(UsdSlotScene& scene, const Ptv::Usd::UsdNotice::ObjectsChanged& notice)> edit;
    /// The edit lets go of a stage: what is left is not compared with a
    /// stage composed afresh.
    bool drops = false;
    /// The edit leaves the slot by an exception (`listenerFailureText`).
    bool throwsOut = false;
};

/// Letting go of the stage or of the stage it references, revoking itself or
/// the listener after it, registering a new listener, editing the stage
/// (a prim defined, the prim announced removed), and the shared actions.
inline const std::vector<UsdSlotEdit>& usdListenerActions()
{
    using Ptv::Usd::SdfPath;
    using Ptv::Usd::TfNotice;
    using Notice = Ptv::Usd::UsdNotice::ObjectsChanged;
    static const std::vector<UsdSlotEdit> edits = withListenerActions(std::vector<UsdSlotEdit>{
        {"lets go of the stage", [](UsdSlotScene& scene, const Notice&) { scene.stage = nullptr; }, true},
        {"lets go of the referenced stage", [](UsdSlotScene& scene, const Notice&) { scene.source = nullptr; }, true},
        {"revokes itself", [](UsdSlotScene& scene, const Notice&) { TfNotice::Revoke(scene.own); }},
        {"revokes the listener after it", [](UsdSlotScene& scene, const Notice&) { TfNotice::Revoke(scene.sibling); }},
        {"registers a new listener", [](UsdSlotScene& scene, const Notice&) { scene.registerSibling(); }},
        {"defines another prim",
         [](UsdSlotScene& scene, const Notice&) { scene.stage->DefinePrim(SdfPath("/World/FromSlot")); }},
        {"removes the prim announced",
         [](UsdSlotScene& scene, const Notice& notice) {
             for (const SdfPath& path : notice.GetResyncedPaths()) {
                 if (!path.IsAbsoluteRootPath()) {
                     scene.stage->RemovePrim(path);
                     return;
                 }
             }
         }},
    }, [](const SharedListenerAction& shared) {
        return UsdSlotEdit{shared.name,
                           [&shared](UsdSlotScene& scene, const Notice&) {
                               shared.act({scene.announceAgain, [&scene] { waitForAnotherThread(scene.elsewhere); }});
                           },
                           false, shared.throwsOut};
    });
    return edits;
}

} // namespace TestSupport

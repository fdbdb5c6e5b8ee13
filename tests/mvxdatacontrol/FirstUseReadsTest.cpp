// The shared objects of the package controllers read on four threads at once
// as the first thing done with them once made: the node library's accessor
// (read only once built), the holder of a resource's decoded image that
// readers on any thread share, and the scene handler of a scene resource,
// which the scene registry hashes and loads from other threads. Every
// thread must find what one thread finds alone.
// scripts/check-first-use-reads.sh holds the table to the headers.
#include "graph/GraphServicesFixture.h"
#include "image/core/CachedSurface.h"
#include "image/surfaces/Surface.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/FilterTable.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/Functions.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/errors/CompNodeErrorProviderCheckFont.h"
#include "mvxdatacontrol/errors/FuncGraphErrorProviderCheckOutput.h"
#include "mvxdatacontrol/errors/FuncNodeErrorProvider.h"
#include "mvxdatacontrol/errors/FxMapGraphErrorProviderCheckOutput.h"
#include "mvxdatacontrol/errors/GraphRootErrorProvider.h"
#include "mvxdatacontrol/errors/PackageErrorProvider.h"
#include "mvxdatacontrol/errors/ResourceErrorProviderCheckColorSpace.h"
#include "mvxdatacontrol/errors/UVSetMaterialMapErrorProvider.h"
#include "mvxdatacontrol/graph/ResourceSceneHandler.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"
#include "mvxdatacontrol/resources/ResourceImage.h"
#include "scene/SceneGraph/Options.h"
#include "scene/SceneGraph/Scene.h"
#include "support/FirstUseReads.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace Ptv::MVXDataControl;
using TestSupport::FirstUseRead;
using TestSupport::onFresh;

namespace {

// Rows answer text, so that results of different types compare alike. The rows that hand a
// comparison to std::to_string give the same "1" or "0", as a bool promotes to int there.
std::string flag(bool value)
{
    return value ? "1" : "0";
}

/// A holder with a 6 by 3 image published in it.
std::shared_ptr<Ptv::Resource::ResourceImage> freshImage()
{
    auto image = std::make_shared<Ptv::Resource::ResourceImage>();
    // Width and height differ, so one can't pass for the other: the getSurface and getSize rows
    // answer a width, the getImageInfo row a height.
    auto surface = std::make_shared<Ptv::Surfaces::Surface>(Ptv::Surfaces::SurfaceDesc(6, 3, Ptv::Surfaces::RGBA8), 16);
    surface->clearPixels();
    // The holder is given a CachedSurface, not a bare Surface, hence the wrapping. Everything is
    // set before the pointer is returned, so the rows only read the holder.
    image->setSurface(std::make_shared<Ptv::Image::Core::CachedSurface>(nullptr, surface));
    // Gives the getProfileDescription row a text to compare.
    image->setProfileDescription("sRGB");
    return image;
}

/// A package with a scene resource of embedded bytes, and its handler.
struct SceneResource
{
    // The resource is made in the package first, since the handler is built around the pointer
    // that addSceneResource answers.
    SceneResource()
    {
        resource = package.addSceneResource("scene_primitive", "sphere");
        handler = std::make_unique<ResourceSceneHandler>(ResourceSceneHandler::ResourceBox(resource));
    }
    // Declared first so that it goes last: members are destroyed in reverse order, so the handler
    // is gone before the package its resource was added to.
    GraphServicesFixture::Package package;
    Ptv::MVXData::Content::ResourceScene* resource = nullptr;
    std::unique_ptr<ResourceSceneHandler> handler;
};

/// The accessor is process-wide: the first row to read it builds it.
std::shared_ptr<int> accessor()
{
    // No row can have an accessor of its own, so this makes an int that the accessor rows take and
    // ignore, going through instance() instead.
    return std::make_shared<int>(0);
}

// Each row is a name, a way to make the object and one read of it turned into text. onFresh is
// handed the maker, not an object. A new row needs a text that stays the same from one fresh
// object to the next: pointers are therefore compared with null and not printed, as addresses
// differ.
std::vector<FirstUseRead> rows()
{
    using R = Ptv::Resource::ResourceImage;
    return {
        onFresh("DataDescAccessor::getFilters", accessor,
                [](int) { return flag(DataDescAccessor::instance()->getFilters()->getFilter("blend") != nullptr); }),
        onFresh("DataDescAccessor::getFunctions", accessor,
                [](int) { return std::to_string(DataDescAccessor::instance()->getFunctions()->functions().size() > 0); }),
        onFresh("DataDescAccessor::getCommonParameters", accessor,
                [](int) { return flag(DataDescAccessor::instance()->getCommonParameters() != nullptr); }),
        onFresh("DataDescAccessor::getInputParameters", accessor,
                [](int) { return flag(DataDescAccessor::instance()->getInputParameters() != nullptr); }),
        onFresh("DataDescAccessor::getActiveFilterTable", accessor,
                [](int) { return std::to_string(DataDescAccessor::instance()->getActiveFilterTable().byIdentifier().size() > 0); }),
        onFresh("ResourceImage::getCachedSurface", freshImage, [](const R& r) { return flag(r.getCachedSurface() != nullptr); }),
        onFresh("ResourceImage::getSurface", freshImage,
                [](const R& r) {
                    // Kept in a local so that the null check and the width come from the same
                    // read. A missing surface answers "-", which no width can look like; the image
                    // of freshImage gives "6".
                    const auto surface = r.getSurface();
                    return surface ? std::to_string(surface->width()) : std::string("-");
                }),
        onFresh("ResourceImage::getImageInfo", freshImage, [](const R& r) { return std::to_string(r.getImageInfo().height); }),
        onFresh("ResourceImage::getSize", freshImage, [](const R& r) { return std::to_string(r.getSize().width()); }),
        onFresh("ResourceImage::isLoaded", freshImage, [](const R& r) { return flag(r.isLoaded()); }),
        onFresh("ResourceImage::getProfileDescription", freshImage,
                [](const R& r) { return r.getProfileDescription().toStdString(); }),
        // The checks of the error manager: one of each for the process
        // (their instance()), named once made.
        onFresh("CompNodeErrorProviderCheckFont::providerName", std::make_shared<Errors::CompNodeErrorProviderCheckFont>,
                [](const Errors::CompNodeErrorProviderCheckFont& provider) { return provider.providerName(); }),
        onFresh("FuncGraphErrorProviderCheckOutput::providerName", std::make_shared<Errors::FuncGraphErrorProviderCheckOutput>,
                [](const Errors::FuncGraphErrorProviderCheckOutput& provider) { return provider.providerName(); }),
        onFresh("FuncNodeErrorProvider::providerName", std::make_shared<Errors::FuncNodeErrorProvider>,
                [](const Errors::FuncNodeErrorProvider& provider) { return provider.providerName(); }),
        onFresh("FxMapGraphErrorProviderCheckOutput::providerName", std::make_shared<Errors::FxMapGraphErrorProviderCheckOutput>,
                [](const Errors::FxMapGraphErrorProviderCheckOutput& provider) { return provider.providerName(); }),
        onFresh("GraphRootErrorProvider::providerName", std::make_shared<Errors::GraphRootErrorProvider>,
                [](const Errors::GraphRootErrorProvider& provider) { return provider.providerName(); }),
        onFresh("PackageErrorProvider::providerName", std::make_shared<Errors::PackageErrorProvider>,
                [](const Errors::PackageErrorProvider& provider) { return provider.providerName(); }),
        onFresh("ResourceErrorProviderCheckColorSpace::providerName", std::make_shared<Errors::ResourceErrorProviderCheckColorSpace>,
                [](const Errors::ResourceErrorProviderCheckColorSpace& provider) { return provider.providerName(); }),
        onFresh("UVSetMaterialMapErrorProvider::providerName", std::make_shared<Errors::UVSetMaterialMapErrorProvider>,
                [](const Errors::UVSetMaterialMapErrorProvider& provider) { return provider.providerName(); }),
        onFresh("ResourceSceneHandler::getSource", std::make_shared<SceneResource>,
                [](const SceneResource& s) {
                    // One call fills all three parts, so the text describes a single read. A
                    // source of format "f" and content "c" with hasSource set gives "f:c1".
                    const auto source = s.handler->getSource();
                    return source.format.toStdString() + ":" + source.content.toStdString() + flag(source.hasSource);
                }),
        onFresh("ResourceSceneHandler::computeContentHash", std::make_shared<SceneResource>,
                [](const SceneResource& s) { return std::to_string(s.handler->computeContentHash()); }),
        onFresh("ResourceSceneHandler::isValid", std::make_shared<SceneResource>,
                [](SceneResource& s) { return flag(s.handler->isValid()); }),
        onFresh("ResourceSceneHandler::loadScene", std::make_shared<SceneResource>,
                [](const SceneResource& s) {
                    // The entity count stands for the scene, since two loads may answer different
                    // objects. "-" keeps a missing scene apart from one with 0 entities.
                    const auto scene = s.handler->loadScene(Ptv::SceneGraph::Options(), {}, {});
                    return scene ? std::to_string(scene->getEntityCount()) : std::string("-");
                }),
    };
}

// Holds no state: each case gets all it needs from its FirstUseRead parameter.
class MVXDataControlFirstUseReads : public ::testing::TestWithParam<FirstUseRead>
{
};

} // namespace

TEST_P(MVXDataControlFirstUseReads, FourThreadsReadingFirstFindWhatOneFindsAlone)
{
    TestSupport::expectFirstReadsAgree(GetParam());
}

// gtest evaluates the values while it registers the tests, before any of them runs. The rows must
// therefore hold makers and not objects already read, or the first use would be over before the
// threads start.
INSTANTIATE_TEST_SUITE_P(PackageControllers, MVXDataControlFirstUseReads, ::testing::ValuesIn(TestSupport::firstUseTable(rows())),
                         [](const ::testing::TestParamInfo<FirstUseRead>& info) {
                             // gtest allows only letters, digits and underscores in a case name,
                             // so an operation such as "ResourceImage::getSize" can't serve as it
                             // stands. The names must also stay unique.
                             return TestSupport::firstUseCaseName(info.param.operation);
                         });

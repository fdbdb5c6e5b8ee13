/*
 * Builds the package that the resource tests work on and fills it with resources whose bytes lie
 * in a file, behind a link or inside the resource. SetUp has to run first, because addResource
 * appends to the package it registers. Values are set without history, so the setup adds no
 * commands of its own and lastCommandName tells about those of the test.
 */
#include "ResourcesFixture.h"

#include <QDir>

#include "mvxdata/content/BinEmbedded.h"
#include "mvxdata/content/EmbeddedData.h"
#include "mvxdata/content/ExternalCopy.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "support/TestSupport.h"

namespace ResourcesTest {

using namespace Ptv::MVXData::Content;

void ResourcesFixture::SetUp()
{
    ASSERT_TRUE(s.folder.isValid());
    package = s.addPackage("pkg", s.folder.filePath(QStringLiteral("pkg.mvx")));
    ASSERT_NE(package, nullptr);
}

Resource* ResourcesFixture::addResource(const std::string& identifier, const std::string& type, Source source,
                                        const QString& filePath, const QByteArray& embedded,
                                        const std::string& format)
{
    auto* resource = new Resource();
    resource->identifier.setValueNoHistory(identifier);
    // Numbers follow the content already there: the first object of an empty package gets 1000,
    // the next 1001. A graph pushed before counts too.
    resource->uid.setValueNoHistory(unsigned(1000 + package->content.size()));
    resource->type.setValueNoHistory(type);
    resource->format.setValueNoHistory(format);
    resource->filepath.setValueNoHistory(filePath.toStdString());
    switch (source) {
    case Source::None:
        break;
    case Source::Linked: {
        auto* copy = new ExternalCopy();
        copy->filename.setValueNoHistory(filePath.toStdString());
        // Replaces the path set above: for "wood" filepath becomes "/original/wood", so a test can
        // tell the linked original from the copy.
        resource->filepath.setValueNoHistory(QStringLiteral("/original/%1").arg(QString::fromStdString(identifier))
                                                 .toStdString());
        resource->source.setNoHistory(copy);
        break;
    }
    case Source::Embedded: {
        auto* data = new BinEmbedded();
        std::string strdata;
        unsigned int length = 0;
        // Fills both the text and the length, which are stored side by side in the data.
        EmbeddedData::encode(embedded, strdata, length);
        data->strdata.setValueNoHistory(strdata);
        data->datalength.setValueNoHistory(length);
        resource->source.setNoHistory(data);
        break;
    }
    }
    package->content.pushBackNoHistory(resource);
    return resource;
}

QString ResourcesFixture::path(const QString& name) const
{
    return QDir::cleanPath(s.folder.filePath(name));
}

void ResourcesFixture::writeFile(const QString& name, const QByteArray& bytes) const
{
    ASSERT_TRUE(TestSupport::writeFile(path(name), bytes));
}

QString ResourcesFixture::lastCommandName() const
{
    // last() must not be called on an empty list, hence the check.
    return s.executed.isEmpty() ? QStringLiteral("<none>") : s.executed.last()->name();
}

} // namespace ResourcesTest

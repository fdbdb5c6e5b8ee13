// A loaded package with resources of each source kind, for the tests of the
// resource controllers.
#pragma once

#include <string>

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include "../PackagesListFixture.h"

namespace Ptv::MVXData::Content {
class Package;
class Resource;
} // namespace Ptv::MVXData::Content

namespace ResourcesTest {

/// Where a test resource's bytes are.
enum class Source { None, Linked, Embedded };

/// The services, one registered package "pkg" and helpers that add
/// resources to it directly (no undo step).
class ResourcesFixture : public testing::Test
{
protected:
    void SetUp() override;

    /// A resource of the package: without source its "filepath" is the path;
    /// linked, its copy's file name is the path (and "filepath" the linked
    /// original); embedded, it holds the bytes and "filepath" the path.
    Ptv::MVXData::Content::Resource* addResource(const std::string& identifier, const std::string& type,
                                                 Source source, const QString& path,
                                                 const QByteArray& embedded = QByteArray(),
                                                 const std::string& format = "PNG");
    /// A file of the test folder.
    QString path(const QString& name) const;
    /// Writes a file of the test folder.
    void writeFile(const QString& name, const QByteArray& bytes) const;
    /// The name of the last command run, "<none>" when there is none.
    QString lastCommandName() const;

    PackagesListFixture::Services s;
    Ptv::MVXData::Content::Package* package = nullptr;
};

} // namespace ResourcesTest

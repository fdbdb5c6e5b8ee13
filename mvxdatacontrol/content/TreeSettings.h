#pragma once

#include <string>
#include <vector>

#include "core/ISettings.h"
#include "data/DataPointerBox.h"

namespace Ptv::MVXData::Content {
class Tree;
}

namespace Ptv::MVXDataControl {

/// One group of a metadata tree seen as a settings object: settings groups
/// are group nodes, keys are text or URL leaves, arrays are groups holding
/// "size" and the entry groups "1", "2", ... Every write, removal and group
/// creation is an undoable modification of the package. Handed out by
/// `TreeController::getValues` only.
class TreeSettings : public Ptv::Core::ISettings
{
public:
    using TreeBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Tree>;

    explicit TreeSettings(const TreeBox& root);
    ~TreeSettings() override;

    void beginGroup(const QString& prefix) override;
    /// Enters one group of the current list by name, creating it when
    /// missing (an empty name is entered only when such a group exists).
    void beginGroup(const std::string& name);
    void endGroup() override;
    QString group() const override;
    int beginReadArray(const QString& prefix) override;
    /// Arrays are written through ordinary groups and keys: nothing here.
    void beginWriteArray(const QString& prefix, int size = -1) override;
    void endArray() override;
    void setArrayIndex(int index) override;
    QStringList allKeys() const override;
    QStringList childKeys() const override;
    QStringList childGroups() const override;
    void setValue(const QString& key, const QVariant& value) override;
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const override;
    void remove(const QString& key) override;
    bool contains(const QString& key) const override;
    void sync() override;
    QVariantMap values() const override;

private:
    Ptv::MVXData::Content::Tree* current() const;
    void pushCurrent();

    TreeBox m_root;
    TreeBox m_current;
    std::vector<TreeBox> m_groupStack;
    bool m_arrayFlag = false;
};

} // namespace Ptv::MVXDataControl

#pragma once

#include <memory>
#include <vector>

#include <QString>

namespace Ptv::MVXDataControl {

class PresetController;
class PresetInputController;
class PresetInputInfo;

/// One preset outside the data tree: the object URL of its graph, its
/// label, user tags and input values. Within a preset an input is known by
/// its identifier.
class PresetInfo
{
public:
    PresetInfo(QString pkgUrl, QString label, QString userTags);
    ~PresetInfo();

    /// The record of a preset as its controller shows it (its graph's
    /// object URL, texts and every input, as they come).
    static std::shared_ptr<PresetInfo> fromController(const PresetController& controller);

    std::shared_ptr<PresetInputInfo> findInput(const QString& identifier) const;
    /// Replaces an input of the same identifier (the new one goes last).
    void addInput(const std::shared_ptr<PresetInputInfo>& input);
    /// Appends the input record of the controller, without replacing.
    void addInputFromController(const PresetInputController& controller);
    /// Removes the inputs that the other preset holds with the same
    /// identifier, uid and value text.
    void subtract(const PresetInfo& other);

    QString pkgUrl;
    QString label;
    QString userTags;
    std::vector<std::shared_ptr<PresetInputInfo>> inputs;
};

} // namespace Ptv::MVXDataControl

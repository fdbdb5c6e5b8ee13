#pragma once

#include <memory>
#include <vector>

#include <QString>

class QDomDocument;
class QDomNode;

namespace Ptv::MVXDataControl {

class CompGraphController;
class PresetController;
class PresetInfo;
class PresetInputInfo;

/// A presets file (".mvxprs") in memory: presets of graph inputs outside any
/// package, each tied to its graph's object URL, with the XML reader and
/// writer of the file format. Within a file a preset is known by its URL and
/// label. Reads add to the presets held; a later duplicate replaces an
/// earlier one. Writes leave an existing file intact unless the whole new
/// text reached the disk.
class PresetsFile
{
public:
    PresetsFile();
    ~PresetsFile();

    /// The presets of a "mvxpresets" root; false (nothing added) without
    /// that root.
    bool read(const QDomNode& node);
    bool readFromText(const QString& text);
    bool readFromFile(const QString& path);
    /// Fills the document with the root and the presets that have inputs;
    /// false (nothing added) when one of their texts holds a character that
    /// XML cannot hold.
    bool write(QDomDocument& document) const;
    /// False when the file could not be written whole, or not as it is (any
    /// file there before is left as it was).
    bool writeToFile(const QString& path) const;

    static bool loadDocument(const QString& path, QDomDocument& document);
    /// The document's text (indentation 1, UTF-8) replaces the file only
    /// when every byte reached the disk.
    static bool saveDocument(const QString& path, const QDomDocument& document);

    std::shared_ptr<PresetInfo> findPreset(const QString& pkgUrl, const QString& label) const;
    std::shared_ptr<PresetInfo> findPresetByLabel(const QString& label) const;
    /// Replaces a preset of the same URL and label (the new one goes last).
    void addPreset(const std::shared_ptr<PresetInfo>& preset);
    /// Subtracts each preset of the other file from this file's preset of
    /// the same URL and label; presets left without inputs go.
    void subtract(const PresetsFile& other);

    /// The presets of the graph as its controllers show them, in order.
    static std::shared_ptr<PresetsFile> fromGraphController(const CompGraphController& controller);
    /// Appends the preset record of the controller, without replacing.
    void addPresetFromController(const PresetController& controller);
    /// The "pkg:///" URL of the preset's graph; empty without a preset.
    static QString presetGraphUrl(const PresetController& controller);

    std::vector<std::shared_ptr<PresetInfo>> presets;
};

} // namespace Ptv::MVXDataControl

#pragma once

#include <string>
#include <vector>

#include "core/LazySignal.h"
#include "data/ChildChangeSequence.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"

namespace Ptv::Data {
class ModificationContext;
}

namespace Ptv::MVXData::Content {
class Option;
class Options;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

/// Controller of the free-form text options of a graph, a compositing node
/// or a function graph: reads them by name or by name prefix, writes one
/// option ("Set Option") or a group of options under a prefix ("Set
/// Options") as undoable edits, and announces every addition, removal and
/// value change of an option by name, whoever makes it. Names and values
/// are not interpreted.
class OptionsController
{
public:
    using OptionsBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Options>;
    using OptionBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Option>;

    explicit OptionsController(const OptionsBox& options);
    ~OptionsController();
    OptionsController(const OptionsController&) = delete;
    OptionsController& operator=(const OptionsController&) = delete;

    /// The first option named so, as a QVariant holding its text; otherwise
    /// the default.
    QVariant getOption(const QString& name, const QVariant& defaultValue = QVariant()) const;
    /// "Set Option": adds, changes or (for an empty text) removes the first
    /// option of the name; nothing at all when it already holds the text.
    void setOption(const QString& name, const QVariant& value);
    /// Replaces every option under "prefix/" (every option for an empty
    /// prefix) by the map's entries, appended in key order; entries whose
    /// text is empty are skipped unless `keepEmptyValues`. One undoable edit
    /// (default text "Set Options").
    void setOptions(const QMap<QString, QVariant>& options, const QString& prefix, bool keepEmptyValues = false,
                    const QString& undoText = QString(), const QString& mergeKey = QString());
    /// The options under "prefix/" keyed by the rest of their names (every
    /// option under its full name for an empty prefix); later ones win.
    QMap<QString, QVariant> getOptions(const QString& prefix) const;
    /// The first option named so; empty when none.
    OptionBox findOption(const QString& name) const;

    /// The step of `setOption` inside a running modification: writes the
    /// text into the first option of the name (even when it holds it),
    /// removes that option for an empty text, or appends a new one. True.
    static bool applyOption(Ptv::Data::ModificationContext& context, Ptv::MVXData::Content::Options& options,
                            const std::string& name, const std::string& value);
    /// The step of `setOptions` inside a running modification. True.
    static bool applyOptions(Ptv::Data::ModificationContext& context, const OptionsBox& options,
                             const QString& prefix, const QMap<QString, QVariant>& values, bool keepEmptyValues);

    /// (name, new text); an invalid value when the option was removed.
    Ptv::Core::LazySignal<void(const QString&, const QVariant&)> optionChanged;

private:
    void onListMessage(const Ptv::Data::DataMessage& message);
    void onOptionMessage(const Ptv::Data::DataMessage& message);
    /// Starts following a new option; its name.
    QString follow(Ptv::MVXData::Content::Option* option);
    /// The mirror's steps: each announces its option after the mirror took
    /// the step (a slot may change the options again, or end this
    /// controller with its owner).
    Ptv::Data::ChildChangeSequence::Steps nameSteps();

    OptionsBox m_options;
    Ptv::Data::ListenerBridge<7, 24> m_listListener;
    Ptv::Data::ListenerBridge<7, 1> m_optionListener;
    /// The option names in list order as of the last message delivered.
    std::vector<QString> m_names;
    Ptv::Data::ChildChangeSequence m_sequence;
};

} // namespace Ptv::MVXDataControl

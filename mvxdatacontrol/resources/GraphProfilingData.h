#pragma once

#include <QHash>
#include <QList>
#include <QObject>

namespace Ptv::MVXDataControl {

/// Profiling values of one compositing graph: floats by unsigned key, with
/// their total, minimum and maximum computed on demand. Made and owned by
/// the graph's `GraphControllerListener` next to the graph's controller.
class GraphProfilingData : public QObject
{
    Q_OBJECT
public:
    GraphProfilingData();
    ~GraphProfilingData() override;

    /// Adds the amount to the key's value (a missing key starts at 0); the
    /// statistics become stale.
    void addValue(unsigned int key, float amount);
    /// Stores the value under the key; the statistics become stale.
    void setValue(unsigned int key, float value);
    /// Takes every value of the other object (replacing those of the same
    /// keys) and announces `profilingDataChanged`.
    void merge(const GraphProfilingData& other);
    void markStale() { m_stale = true; }

    /// The key's value; 0 for a missing key.
    float getValue(unsigned int key) const;
    QList<unsigned int> getKeys() const;
    float getTotal();
    /// The smallest stored value (0 for an empty table).
    float getMinimum();
    /// The largest stored value (0 for an empty table).
    float getMaximum();

Q_SIGNALS:
    void profilingDataChanged();

private:
    void updateStatistics();

    QHash<unsigned int, float> m_values;
    float m_total = 0.f;
    float m_minimum = 0.f;
    float m_maximum = 0.f;
    bool m_stale = false;
};

} // namespace Ptv::MVXDataControl

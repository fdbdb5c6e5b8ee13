/*
 * Keeps one float per unsigned key in a hash and works out total, minimum and maximum lazily:
 * writers only mark the figures stale, and the next statistics getter walks the table once.
 * Storing or adding single values emits no signal, while merge copies a whole table and then
 * signals once.
 */
#include "mvxdatacontrol/resources/GraphProfilingData.h"

namespace Ptv::MVXDataControl {

GraphProfilingData::GraphProfilingData()
    : QObject(nullptr)
{
}

GraphProfilingData::~GraphProfilingData() = default;

void GraphProfilingData::addValue(unsigned int key, float amount)
{
    m_values[key] += amount;
    m_stale = true;
}

void GraphProfilingData::setValue(unsigned int key, float value)
{
    m_values.insert(key, value);
    m_stale = true;
}

void GraphProfilingData::merge(const GraphProfilingData& other)
{
    for (auto it = other.m_values.cbegin(); it != other.m_values.cend(); ++it)
        m_values.insert(it.key(), it.value());
    m_stale = true;
    Q_EMIT profilingDataChanged();
}

float GraphProfilingData::getValue(unsigned int key) const
{
    return m_values.value(key, 0.f);
}

QList<unsigned int> GraphProfilingData::getKeys() const
{
    return m_values.keys();
}

void GraphProfilingData::updateStatistics()
{
    if (!m_stale)
        return;
    m_stale = false;
    m_total = 0.f;
    m_minimum = 0.f;
    m_maximum = 0.f;
    // The flag lets the first value set both bounds. Starting from 0 alone, the values 3 and 5
    // would report a minimum of 0 instead of 3.
    bool first = true;
    for (const float value : std::as_const(m_values)) {
        m_total += value;
        if (first || value < m_minimum)
            m_minimum = value;
        if (first || value > m_maximum)
            m_maximum = value;
        first = false;
    }
}

float GraphProfilingData::getTotal()
{
    updateStatistics();
    return m_total;
}

float GraphProfilingData::getMinimum()
{
    updateStatistics();
    return m_minimum;
}

float GraphProfilingData::getMaximum()
{
    updateStatistics();
    return m_maximum;
}

} // namespace Ptv::MVXDataControl

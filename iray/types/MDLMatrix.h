#pragma once

#include "iray/types/Data.h"
#include "iray/types/MDLTypeMatrix.h"

#include <vector>

namespace Ptv::IRay {

/// A matrix value: columns × rows float or double entries in one list,
/// column after column (column c, row r at c × rows + r).
class MDLMatrix final : public Data
{
public:
    /// Zero entries of a new float or double type of modifier none; none for
    /// any other scalar type.
    explicit MDLMatrix(std::shared_ptr<MDLTypeMatrix> type);

    static std::shared_ptr<MDLMatrix> create(const std::shared_ptr<MDLTypeMatrix>& type);
    /// Zero matrices; empty unless both counts are 2, 3 or 4.
    static std::shared_ptr<MDLMatrix> createFloatMatrix(std::uint64_t columns, std::uint64_t rows);
    static std::shared_ptr<MDLMatrix> createDoubleMatrix(std::uint64_t columns, std::uint64_t rows);

    std::uint64_t getColumnCount() const { return m_matrixType->getColumnCount(); }
    std::uint64_t getRowCount() const { return m_matrixType->getRowCount(); }
    std::uint64_t getElementCount() const { return getColumnCount() * getRowCount(); }

    /// The entries in storage order; false when there is none or an entry
    /// is not of the list's kind (the list then holds what was read).
    bool getValues(std::vector<float>& values) const;
    bool getValues(std::vector<double>& values) const;
    /// Writes entry i of the list into element i; false, writing nothing,
    /// when the matrix has no entry or the list is longer than the entries;
    /// false at an entry of another kind (the entries before stay written).
    bool setValues(const std::vector<float>& values);
    bool setValues(const std::vector<double>& values);

    DataList& getElements() { return m_elements; }
    const DataList& getElements() const { return m_elements; }
    const std::shared_ptr<MDLTypeMatrix>& getMatrixType() const { return m_matrixType; }

    void reset() override;
    /// Entry texts joined by ";" in storage order.
    std::string toString() const override;
    bool fromString(const std::string& text) override;
    SPtr cloneWithModifier(DataFactory factory, Type::Modifier modifier) const override;
    SPtr clone() const override;

private:
    template<class Value, class T>
    bool readValues(std::vector<T>& values) const;
    template<class Value, class T>
    bool writeValues(const std::vector<T>& values);

    std::shared_ptr<MDLTypeMatrix> m_matrixType;
    DataList m_elements;
};

} // namespace Ptv::IRay

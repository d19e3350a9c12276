#include "common/core/clsMatrix.h"

#include <stdexcept>

#include "common/core/SkipStep.h"

namespace velmora {

clsMatrix::clsMatrix() = default;

void clsMatrix::setColumn(Slot& slot, const Vector& vector, int col) {
    const int highest = static_cast<int>(vector.size()) - 1;
    Grid& m = slot.matrix;
    slot.wholeForm = false;
    skipIfFails([&] {
        if (highest < 0 || col < 0) throw std::out_of_range("empty bounds");
        if (m.rows() - 1 > 0) {
            // Resizing while keeping the elements can change only the columns.
            if (highest != m.rows() - 1) throw std::out_of_range("cannot change rows while keeping elements");
            Grid resized(m.rows(), col + 1);
            for (int r = 0; r < m.rows(); ++r)
                for (int c = 0; c < std::min(m.cols(), col + 1); ++c) resized(r, c) = m(r, c);
            m = std::move(resized);
        } else {
            m = Grid(highest + 1, col + 1);
        }
    });
    // Each assignment on its own: those outside the matrix are skipped.
    for (int i = 0; i <= highest; ++i) {
        if (i < m.rows() && col >= 0 && col < m.cols()) m(i, col) = vector[std::size_t(i)];
    }
}

void clsMatrix::setWhole(Slot& slot, const Grid& values, int row, int col) {
    Grid m(row + 1, col + 1);
    for (int i = 0; i <= row; ++i)
        for (int j = 0; j <= col; ++j) m(i, j) = (i < values.rows() && j < values.cols()) ? values(i, j) : 0.0;
    slot.matrix = std::move(m);
    slot.storedRowBound = row;
    slot.storedColBound = col;
    slot.wholeForm = true;
}

void clsMatrix::setWholeVector(Slot& slot, const Vector& values, int row) {
    Grid m(row + 1, 1);
    for (int i = 0; i <= row && i < static_cast<int>(values.size()); ++i) m(i, 0) = values[std::size_t(i)];
    slot.matrix = std::move(m);
    slot.storedRowBound = row;
    slot.storedColBound = 0;
    slot.wholeForm = true;
}

void clsMatrix::getColumn(const Slot& slot, Vector& vector, int col) {
    const Grid& m = slot.matrix;
    vector.assign(std::size_t(m.rows()), 0.0);
    if (col < 0 || col >= m.cols()) return;
    for (int i = 0; i < m.rows(); ++i) vector[std::size_t(i)] = m(i, col);
}

void clsMatrix::SetArrayA(const Vector& vector, std::int16_t col) { setColumn(m_a, vector, col); }
void clsMatrix::SetArrayB(const Vector& vector, std::int16_t col) { setColumn(m_b, vector, col); }

void clsMatrix::SetArrayA(const Grid& values, std::int16_t row, std::int16_t col) {
    if (col < 1) {
        Vector column(std::size_t(row + 1), 0.0);
        for (int i = 0; i <= row && i < values.rows(); ++i) column[std::size_t(i)] = values.cols() > 0 ? values(i, 0) : 0.0;
        setWholeVector(m_a, column, row);
    } else {
        setWhole(m_a, values, row, col);
    }
}
void clsMatrix::SetArrayB(const Grid& values, std::int16_t row, std::int16_t col) {
    if (col < 1) {
        Vector column(std::size_t(row + 1), 0.0);
        for (int i = 0; i <= row && i < values.rows(); ++i) column[std::size_t(i)] = values.cols() > 0 ? values(i, 0) : 0.0;
        setWholeVector(m_b, column, row);
    } else {
        setWhole(m_b, values, row, col);
    }
}

void clsMatrix::SetArrayA(const Vector& values, std::int16_t row, std::int16_t col) {
    if (col < 1) {
        setWholeVector(m_a, values, row);
    } else {
        Grid g(1, static_cast<int>(values.size()));
        for (std::size_t j = 0; j < values.size(); ++j) g(0, int(j)) = values[j];
        setWhole(m_a, g, row, col);
    }
}
void clsMatrix::SetArrayB(const Vector& values, std::int16_t row, std::int16_t col) {
    if (col < 1) {
        setWholeVector(m_b, values, row);
    } else {
        Grid g(1, static_cast<int>(values.size()));
        for (std::size_t j = 0; j < values.size(); ++j) g(0, int(j)) = values[j];
        setWhole(m_b, g, row, col);
    }
}

void clsMatrix::GetArrayA(Vector& vector, std::int16_t col) const { getColumn(m_a, vector, col); }
void clsMatrix::GetArrayB(Vector& vector, std::int16_t col) const { getColumn(m_b, vector, col); }

std::int16_t clsMatrix::MatrixARows() const { return static_cast<std::int16_t>(m_a.matrix.rows() - 1); }
std::int16_t clsMatrix::MatrixACols() const { return static_cast<std::int16_t>(m_a.matrix.cols() - 1); }
std::int16_t clsMatrix::MatrixBRows() const { return static_cast<std::int16_t>(m_b.matrix.rows() - 1); }
std::int16_t clsMatrix::MatrixBCols() const { return static_cast<std::int16_t>(m_b.matrix.cols() - 1); }

bool clsMatrix::sameSize() const {
    if (m_a.wholeForm && m_b.wholeForm) {
        return m_a.storedRowBound == m_b.storedRowBound && m_a.storedColBound == m_b.storedColBound;
    }
    return m_a.matrix.rows() == m_b.matrix.rows() && m_a.matrix.cols() == m_b.matrix.cols();
}

bool clsMatrix::combine(Grid& result, double sign) const {
    if (!sameSize()) return false;
    const Grid& a = m_a.matrix;
    const Grid& b = m_b.matrix;
    if (a.rows() != b.rows() || a.cols() != b.cols()) return false;  // stored bounds disagree with the data
    Grid sum(a.rows(), a.cols());
    for (int i = 0; i < a.rows(); ++i)
        for (int j = 0; j < a.cols(); ++j) sum(i, j) = a(i, j) + sign * b(i, j);
    result = std::move(sum);
    return true;
}

bool clsMatrix::Addition(Grid& result) const { return combine(result, 1.0); }
bool clsMatrix::Subtraction(Grid& result) const { return combine(result, -1.0); }

bool clsMatrix::Multiplication(Grid& result) const {
    const Grid& a = m_a.matrix;
    const Grid& b = m_b.matrix;
    if (a.cols() != b.rows()) return false;
    Grid product(a.rows(), b.cols());
    for (int i = 0; i < a.rows(); ++i)
        for (int k = 0; k < b.cols(); ++k) {
            double sum = 0.0;
            for (int m = 0; m < a.cols(); ++m) sum += a(i, m) * b(m, k);
            product(i, k) = sum;
        }
    result = std::move(product);
    return true;
}

bool clsMatrix::Multiplication(Vector& result) const {
    const Grid& a = m_a.matrix;
    const Grid& b = m_b.matrix;
    if (a.cols() != b.rows() || b.cols() != 1) return false;
    Vector product(std::size_t(a.rows()), 0.0);
    const double* row = a.data().data();
    for (int i = 0; i < a.rows(); ++i, row += a.cols()) {
        double sum = 0.0;
        for (int m = 0; m < a.cols(); ++m) sum += row[m] * b(m, 0);
        product[std::size_t(i)] = sum;
    }
    result = std::move(product);
    return true;
}

void clsMatrix::ClearUp() {
    m_a.matrix = Grid(1, 1);
    m_b.matrix = Grid(1, 1);
}

}  // namespace velmora

#pragma once
// A small dense matrix of doubles with two operand slots, A and B. Loaded either
// one column at a time (column form) or in one call with its bounds (whole-matrix
// form); sizes are given as highest indices (bounds), not counts.

#include <cstdint>
#include <vector>

namespace velmora {

// A dense row-major matrix indexed (row, column) from 0.
class Grid {
public:
    Grid() = default;
    Grid(int rows, int cols, double fill = 0.0) : m_rows(rows), m_cols(cols), m_data(std::size_t(rows) * cols, fill) {}
    int rows() const { return m_rows; }
    int cols() const { return m_cols; }
    double& operator()(int r, int c) { return m_data[std::size_t(r) * m_cols + c]; }
    double operator()(int r, int c) const { return m_data[std::size_t(r) * m_cols + c]; }
    const std::vector<double>& data() const { return m_data; }
    bool operator==(const Grid&) const = default;

private:
    int m_rows = 0;
    int m_cols = 0;
    std::vector<double> m_data;
};

class clsMatrix {
public:
    using Vector = std::vector<double>;

    clsMatrix();

    // Column form: column `col` becomes `vector` (a matrix whose row bound is 0 is
    // recreated all zero first; otherwise it is resized keeping its elements).
    void SetArrayA(const Vector& vector, std::int16_t col);
    void SetArrayB(const Vector& vector, std::int16_t col);

    // Whole-matrix form: (row + 1) x (col + 1) from `values`; the bounds are stored.
    void SetArrayA(const Grid& values, std::int16_t row, std::int16_t col);
    void SetArrayB(const Grid& values, std::int16_t row, std::int16_t col);
    // Whole-matrix form with col below 1: a single column of row + 1 elements.
    void SetArrayA(const Vector& values, std::int16_t row, std::int16_t col);
    void SetArrayB(const Vector& values, std::int16_t row, std::int16_t col);

    // Column `col` of A (or B), sized to the matrix's rows; all 0 for a column outside it.
    void GetArrayA(Vector& vector, std::int16_t col) const;
    void GetArrayB(Vector& vector, std::int16_t col) const;

    // Bounds (highest indices) of A and B.
    std::int16_t MatrixARows() const;
    std::int16_t MatrixACols() const;
    std::int16_t MatrixBRows() const;
    std::int16_t MatrixBCols() const;

    // Element-wise sum and difference; false (result untouched) when the sizes differ.
    bool Addition(Grid& result) const;
    bool Subtraction(Grid& result) const;
    // A x B; false when A's column bound differs from B's row bound. With a single
    // column in B the vector overload gives one element per row of A.
    bool Multiplication(Grid& result) const;
    bool Multiplication(Vector& result) const;

    void ClearUp();

private:
    struct Slot {
        Grid matrix{1, 1};
        int storedRowBound = 0;  // whole-matrix form keeps the bounds given at loading
        int storedColBound = 0;
        bool wholeForm = false;
    };
    static void setColumn(Slot& slot, const Vector& vector, int col);
    static void setWhole(Slot& slot, const Grid& values, int row, int col);
    static void setWholeVector(Slot& slot, const Vector& values, int row);
    static void getColumn(const Slot& slot, Vector& vector, int col);
    bool sameSize() const;
    bool combine(Grid& result, double sign) const;

    Slot m_a;
    Slot m_b;
};

}  // namespace velmora

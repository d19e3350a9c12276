#include <gtest/gtest.h>

#include "common/core/clsMatrix.h"

using namespace velmora;

TEST(clsMatrix, ColumnFormIdentityTimesVector) {
    clsMatrix m;
    m.SetArrayA({1, 0, 0}, 0);
    m.SetArrayA({0, 1, 0}, 1);
    m.SetArrayA({0, 0, 1}, 2);
    m.SetArrayB({3, 4, 5}, 0);
    EXPECT_EQ(m.MatrixARows(), 2);  // bounds, not counts
    EXPECT_EQ(m.MatrixACols(), 2);
    EXPECT_EQ(m.MatrixBCols(), 0);
    std::vector<double> result;
    EXPECT_TRUE(m.Multiplication(result));
    EXPECT_EQ(result, (std::vector<double>{3, 4, 5}));

    std::vector<double> column;
    m.GetArrayA(column, 1);
    EXPECT_EQ(column, (std::vector<double>{0, 1, 0}));
    m.GetArrayA(column, 7);  // outside the matrix: all zero
    EXPECT_EQ(column, (std::vector<double>{0, 0, 0}));
}

TEST(clsMatrix, ColumnFormQuirks) {
    clsMatrix m;
    // Reloading column 0 of a built matrix keeps the rows but drops the other columns.
    m.SetArrayA({1, 2}, 0);
    m.SetArrayA({3, 4}, 1);
    m.SetArrayA({5, 6}, 0);
    EXPECT_EQ(m.MatrixACols(), 0);
    // A vector of another length cannot resize rows while keeping elements: skipped.
    m.SetArrayA({7, 8, 9}, 1);
    EXPECT_EQ(m.MatrixARows(), 1);
    EXPECT_EQ(m.MatrixACols(), 0);  // the new column's stores fall outside and are skipped too
    std::vector<double> column;
    m.GetArrayA(column, 0);
    EXPECT_EQ(column, (std::vector<double>{5, 6}));
    // A shorter vector stores what fits: only row 0 changes.
    m.SetArrayA({7}, 0);
    m.GetArrayA(column, 0);
    EXPECT_EQ(column, (std::vector<double>{7, 6}));
    // Columns below 0 and empty vectors change nothing.
    m.SetArrayA({1, 2}, -1);
    m.SetArrayA({}, 0);
    EXPECT_EQ(m.MatrixACols(), 0);
    m.GetArrayA(column, 0);
    EXPECT_EQ(column, (std::vector<double>{7, 6}));
    // Single-element columns recreate the matrix every time.
    clsMatrix single;
    single.SetArrayA({1}, 0);
    single.SetArrayA({2}, 1);
    EXPECT_EQ(single.MatrixACols(), 1);
    single.GetArrayA(column, 0);
    EXPECT_EQ(column, (std::vector<double>{0}));
}

TEST(clsMatrix, WholeFormAndSizes) {
    clsMatrix m;
    Grid a(2, 2);
    a(0, 0) = 1; a(0, 1) = 2; a(1, 0) = 3; a(1, 1) = 4;
    m.SetArrayA(a, 1, 1);
    m.SetArrayB(std::vector<double>{5, 6}, 1, 0);
    std::vector<double> v;
    EXPECT_TRUE(m.Multiplication(v));
    EXPECT_EQ(v, (std::vector<double>{17, 39}));

    Grid sum;
    EXPECT_FALSE(m.Addition(sum));  // 2x2 + 2x1
    m.SetArrayB(a, 1, 1);
    ASSERT_TRUE(m.Subtraction(sum));
    EXPECT_EQ(sum, Grid(2, 2, 0.0));
    ASSERT_TRUE(m.Addition(sum));
    EXPECT_EQ(sum(1, 1), 8);
    Grid product;
    ASSERT_TRUE(m.Multiplication(product));
    EXPECT_EQ(product(0, 0), 7);
    EXPECT_EQ(product(1, 1), 22);
}

TEST(clsMatrix, MismatchedSizesLeaveResultAlone) {
    clsMatrix m;
    Grid a(3, 3, 1.0);
    m.SetArrayA(a, 2, 2);
    m.SetArrayB(std::vector<double>{1, 2, 3}, 2, 0);
    Grid result(1, 1, 42.0);
    EXPECT_FALSE(m.Addition(result));
    EXPECT_EQ(result(0, 0), 42.0);
    m.SetArrayB(std::vector<double>{1, 2}, 1, 0);
    std::vector<double> v{9};
    EXPECT_FALSE(m.Multiplication(v));
    EXPECT_EQ(v, std::vector<double>{9});
}

TEST(clsMatrix, ClearUp) {
    clsMatrix m;
    m.SetArrayA({1, 2, 3}, 0);
    m.ClearUp();
    std::vector<double> v;
    m.GetArrayA(v, 0);
    EXPECT_EQ(v, std::vector<double>{0});
    EXPECT_EQ(m.MatrixARows(), 0);
}

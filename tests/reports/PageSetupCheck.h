/*
 * Compares a prepared page setup field by field with an expected paper, orientation, size and
 * margins, using non-fatal gtest expectations.
 */
#pragma once
// A document's page as it should be: paper, orientation, size and margins.

#include "reports/engine/PageModel.h"

#include <gtest/gtest.h>

inline void ExpectPageSetup(const rpt::PageSetup& setup, rpt::Paper paper, QPageLayout::Orientation orientation,
                            double length, double width, const rpt::Margins& margins)
{
    EXPECT_EQ(setup.paper, paper);
    EXPECT_EQ(setup.orientation, orientation);
    // Sizes and margins use EXPECT_DOUBLE_EQ, so values such as 279.4 must match almost exactly.
    EXPECT_DOUBLE_EQ(setup.length, length);
    EXPECT_DOUBLE_EQ(setup.width, width);
    EXPECT_DOUBLE_EQ(setup.margins.top, margins.top);
    EXPECT_DOUBLE_EQ(setup.margins.bottom, margins.bottom);
    EXPECT_DOUBLE_EQ(setup.margins.left, margins.left);
    EXPECT_DOUBLE_EQ(setup.margins.right, margins.right);
}

#include <gtest/gtest.h>

#include "toolbox/core/Utl.h"

TEST(Frame, Smoke) { EXPECT_EQ(Toolbox37::Utl::VersionText(3, 5, 263), "3.05.263"); }

#pragma once

#include <gtest/gtest.h>

#include "tests/sim/SendTrace.h"

namespace sim
{

// The send trace with every rule, read out as a test's assertion: EXPECT_TRUE (trace.check()).
class SendTraceChecker : public SendTrace
{
public:
    explicit SendTraceChecker (SimulatedUnit& unitToWatch, bool pcm70Rules = false)
        : SendTrace (unitToWatch, pcm70Rules)
    {
    }

    ::testing::AssertionResult check() const
    {
        if (violations().isEmpty())
            return ::testing::AssertionSuccess() << trace().size() << " sends within the pacing rules";
        return ::testing::AssertionFailure() << violations().size() << " pacing violation(s):\n"
                                             << violations().joinIntoString ("\n");
    }
};

} // namespace sim

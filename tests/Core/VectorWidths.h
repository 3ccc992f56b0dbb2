#pragma once
// Runs a check once at each vector width this processor has, narrowest
// first, so that every version of the pixel loops is held to the same bytes.

#include "Base/VectorClones.h"

#include <gtest/gtest.h>

template <class Check>
void atEveryVectorWidth(const Check& check) {
    for (int width = 0; width <= int(VectorClones::supportedWidth()); ++width) {
        SCOPED_TRACE(testing::Message() << "vector width " << width);
        const VectorClones::Width before = VectorClones::limitWidth(VectorClones::Width(width));
        check();
        VectorClones::limitWidth(before);
    }
}

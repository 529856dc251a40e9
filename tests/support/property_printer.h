// Lets GoogleTest print a control property as its value, so checks compare properties directly.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "ui/property.h"

namespace ui {

template <class T>
void PrintTo(const Property<T>& property, std::ostream* out) {
    *out << ::testing::PrintToString(property.get());
}

}  // namespace ui

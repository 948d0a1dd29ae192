#pragma once
// Assertions on vectors and rotations that print both values when they fail.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/math.h"

namespace testing_support {

inline ::testing::AssertionResult near(const engine::vec3& got, const engine::vec3& want, float tolerance = 1e-4f) {
  if (glm::all(glm::lessThanEqual(glm::abs(got - want), engine::vec3(tolerance)))) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << got.x << ", " << got.y << ", " << got.z << "), want (" << want.x
                                       << ", " << want.y << ", " << want.z << ")";
}

// q and -q are the same rotation, hence the absolute dot product.
inline ::testing::AssertionResult same_rotation(const engine::quat& got, const engine::quat& want,
                                                float tolerance = 1e-6f) {
  if (std::abs(glm::dot(glm::normalize(got), glm::normalize(want))) > 1.0f - tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (w " << got.w << ", " << got.x << ", " << got.y << ", " << got.z
                                       << "), want (w " << want.w << ", " << want.x << ", " << want.y << ", " << want.z
                                       << ")";
}

}  // namespace testing_support

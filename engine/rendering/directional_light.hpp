#pragma once

#include "engine/core/transform.hpp"

namespace Core::Rendering
{

// The light the shadow and lit passes see the scene from: its view is its transform's matrix
// followed by MathEx::OrientationOutEngine. The application aims it through the transform.
class DirectionalLight final : public ITransform
{
  public:
    Core::Transform& Transform() override { return transform_; }

  private:
    Core::Transform transform_;
};

} // namespace Core::Rendering

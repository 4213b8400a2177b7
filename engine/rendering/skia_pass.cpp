#include "engine/rendering/skia_pass.hpp"

namespace Core::Rendering
{

Event<SkiaPass&> SkiaPass::SkiaDraw;

glm::vec2 SkiaPass::AnchoredPoint(const float& ax, const float& ay) const
{
    return Canvas->AnchoredPoint(ax, ay);
}

} // namespace Core::Rendering

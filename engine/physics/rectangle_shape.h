#pragma once
// Most boxes in a scene stand square to the world (ground tiles, shots, most craft) and only slide
// from step to step, so their shape is built anew every step. Box2D's polygon set-up finds the
// convex hull of any points, which costs most of a collider's step; for four corners that already
// make a rectangle square to the axes the hull is known. This fills a polygon shape from such
// corners with exactly the numbers b2PolygonShape::Set gives (the same corner first, the same
// normals and centroid to the bit), so contacts and the broad-phase's boxes do not change at all.
// A physics test checks it against Set, bit for bit, across sizes and places.

#include <box2d/b2_polygon_shape.h>

namespace engine {

// False, leaving `shape` alone, unless the corners are one rectangle square to the axes whose sides
// are both longer than Box2D's welding distance. Corners may come in any order.
bool set_square_rectangle(b2PolygonShape& shape, const b2Vec2* corners);  // four corners

}  // namespace engine

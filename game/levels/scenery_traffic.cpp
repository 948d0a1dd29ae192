/*
 * Flies groups of distant objects across the sky on a timer. start seeds the private random stream
 * and sets the first due time. update moves the listed pieces, drops those past EndX and, once the
 * due time is reached, calls send_flight, which adds a new group to the same list.
 */
#include "game/levels/scenery_traffic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"

namespace game {

void SceneryTraffic::describe(engine::Describe<SceneryTraffic>& d) {
  d.field("Models", &SceneryTraffic::Models);
  d.field("Interval", &SceneryTraffic::Interval);
  d.field("Height", &SceneryTraffic::Height);
  d.field("Depth", &SceneryTraffic::Depth);
  d.field("Speed", &SceneryTraffic::Speed);
  d.field("Scale", &SceneryTraffic::Scale);
  d.field("FlightSize", &SceneryTraffic::FlightSize);
  d.field("StartX", &SceneryTraffic::StartX);
  d.field("EndX", &SceneryTraffic::EndX);
}

void SceneryTraffic::start() {
  // The first flight comes soon, so even a zone's first quiet seconds have something far off.
  random_.reseed(engine().visual_random().seed() ^ 0x5ce9e7a11fULL);
  engine::Random& r = random_;
  // With Interval.x at 6 the wait lies between 2 and 6 seconds; the max keeps the range from
  // running backwards when Interval.x is under 2.
  next_ = time().time() + static_cast<double>(r.range_float(2.0f, std::max(2.0f, Interval.x)));
}

void SceneryTraffic::send_flight() {
  if (Models.empty()) return;
  engine::Engine& e = engine();
  engine::Random& r = random_;
  const std::string& model = Models[static_cast<size_t>(r.range_int(0, static_cast<int>(Models.size())))];
  const int count = std::max(1, static_cast<int>(std::lround(r.range_float(FlightSize.x, FlightSize.y))));
  const float y = r.range_float(Height.x, Height.y), z = r.range_float(Depth.x, Depth.y);
  const float speed = r.range_float(Speed.x, Speed.y), scale = r.range_float(Scale.x, Scale.y);
  // A flight keeps a loose echelon, the lead highest and first.
  for (int i = 0; i < count; ++i) {
    engine::GameObject& o = e.create_object("scenery");
    o.model = model;
    o.set_local_scale(engine::vec3(scale));
    // At scale 0.4 each craft starts 1.2 units right of and 0.36 below the one before; the shared
    // speed keeps that shape.
    o.set_position({StartX + static_cast<float>(i) * scale * 3.0f, y - static_cast<float>(i) * scale * 0.9f, z});
    pieces_.push_back({o.handle(), speed});
  }
  ++flights_;
}

void SceneryTraffic::update() {
  engine::Engine& e = engine();
  const float dt = time().delta();
  std::erase_if(pieces_, [&](const Piece& p) {
    engine::GameObject* o = e.get(p.object);
    // Pieces are held by handle, so one destroyed elsewhere is simply dropped.
    if (!o) return true;
    o->translate({-p.speed * dt, 0.0f, 0.0f}, engine::Space::world);
    if (o->position().x < EndX) {
      e.destroy(*o);
      return true;
    }
    return false;
  });
  if (time().time() >= next_) {
    send_flight();
    // Counted from now, not from the old due time, so a long frame brings one flight and no burst.
    next_ = time().time() + static_cast<double>(random_.range_float(Interval.x, Interval.y));
  }
}

}  // namespace game

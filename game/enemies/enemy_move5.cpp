/*
 * Steers a serpent through a table of velocities: move_style picks the row and move_steps the
 * column. start() queues the first call of the style's chain, and the calls advance move_steps and
 * queue their successor until the last. Move_Tailer() re-arms itself apart from this and reverses
 * the sway of body and tail.
 */
#include "game/enemies/enemy_move5.h"

namespace game {

namespace {

struct SerpentStep {
  engine::vec2 move{0.0f};  // units per second, own axes
  bool head_spins = false;
};

// Rows are styles 1..4 (row 0 stands for any other style), columns steps 1..4. Steps a style never
// reaches hold still.
constexpr SerpentStep kPath[5][4] = {
    {{{1.5f, 1.5f}, true}, {}, {}, {}},
    {{{1.5f, 1.5f}, true}, {{-1.0f, 1.5f}, false}, {{-2.0f, -1.5f}, true}, {{1.5f, -1.5f}, false}},
    {{{0.5f, 0.5f}, false}, {}, {}, {}},
    {{{-1.5f, -1.5f}, false}, {{0.0f, 0.0f}, true}, {{0.0f, 1.5f}, false}, {}},
    {{{-1.5f, 1.5f}, false}, {{0.0f, 0.0f}, true}, {{1.5f, 1.5f}, false}, {}},
};

}  // namespace

void EnemyMove5::describe(engine::Describe<EnemyMove5>& d) {
  d.field("Head", &EnemyMove5::Head);
  d.field("Body1", &EnemyMove5::Body1);
  d.field("Trail", &EnemyMove5::Trail);
  d.field("move_style", &EnemyMove5::move_style);
  d.method("Move_Changes1", &EnemyMove5::Move_Changes1);
  d.method("Move_Changes2", &EnemyMove5::Move_Changes2);
  d.method("Move_Changes3", &EnemyMove5::Move_Changes3);
  d.method("Move3_Changes1", &EnemyMove5::Move3_Changes1);
  d.method("Move3_Changes2", &EnemyMove5::Move3_Changes2);
  d.method("Move4_Changes1", &EnemyMove5::Move4_Changes1);
  d.method("Move4_Changes2", &EnemyMove5::Move4_Changes2);
  d.method("Move_Tailer", &EnemyMove5::Move_Tailer);
}

void EnemyMove5::start() {
  move_steps = 1;
  remove_after(Lifetime);
  // The chain is picked once here, but update() reads move_style in every frame, so a later change
  // would pair one style's row with another's timing.
  switch (move_style) {
    case 1: schedule("Move_Changes1", 5.0); break;
    case 4: schedule("Move4_Changes1", 8.0); break;
    case 3: schedule("Move3_Changes1", 14.0); break;
    default: break;  // one straight path to the end
  }
  schedule("Move_Tailer", 2.0);
}

void EnemyMove5::update() {
  // Values outside the table fall back to its first row or column: style 7 uses row 0, while step
  // 3 becomes column 2.
  const int row = move_style >= 1 && move_style <= 4 ? move_style : 0;
  const int col = move_steps >= 1 && move_steps <= 4 ? move_steps - 1 : 0;
  const SerpentStep& s = kPath[row][col];
  move_by(s.move.x, s.move.y);
  if (s.head_spins) spin(Head, speed_rotation);
  const float sway = tailer_up ? body_rotation : -body_rotation;
  spin(Body1, sway);
  spin(Trail, sway);
}

// Style 1 changes step at 5, 17 and 24 s after the start; its second step lasts 12 s and covers
// about 12 left and 18 up.
void EnemyMove5::Move_Changes1() {
  move_steps = 2;
  schedule("Move_Changes2", 12.0);
}

void EnemyMove5::Move_Changes2() {
  move_steps = 3;
  schedule("Move_Changes3", 7.0);
}

void EnemyMove5::Move_Changes3() { move_steps = 4; }

// Style 3 sinks for 14 s, about 21 left and 21 down, then holds for 4 s with its head spinning
// before it rises straight up.
void EnemyMove5::Move3_Changes1() {
  move_steps = 2;
  schedule("Move3_Changes2", 4.0);
}

void EnemyMove5::Move3_Changes2() { move_steps = 3; }

// Style 4 goes about 12 left and 12 up in 8 s, holds until 12 s, then heads right and up.
void EnemyMove5::Move4_Changes1() {
  move_steps = 2;
  schedule("Move4_Changes2", 4.0);
}

void EnemyMove5::Move4_Changes2() { move_steps = 3; }

void EnemyMove5::Move_Tailer() {
  tailer_up = !tailer_up;
  schedule("Move_Tailer", 2.0);
}

}  // namespace game

// Keeps the game's object library non-empty while subsystems are still being written.
namespace vyk {
void GameAnchor() {}
}  // namespace vyk

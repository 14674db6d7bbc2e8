// Compiled as a game file by the test game_cannot_include_runtime, which passes only when this
// include is not found: the game's include path holds host/ and the game folders, not runtime/.
#include "runtime/world.h"

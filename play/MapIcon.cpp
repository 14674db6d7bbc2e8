#include "play/MapIcon.h"

namespace vyk {

void RemoveMapIcon(host::GameObject&) {}

}  // namespace vyk

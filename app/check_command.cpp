/*
 * Answers the check command with a message and exit code 2.
 */
#include <iostream>

#include "app/commands.h"

namespace app {
int Check(const Args&) {
    std::cerr << "vyk check: not ready yet\n";
    return 2;
}
}  // namespace app

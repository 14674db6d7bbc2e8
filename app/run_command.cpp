/*
 * Answers the run command with a message and exit code 2.
 */
#include <iostream>

#include "app/commands.h"

namespace app {
int Run(const Args&) {
    std::cerr << "vyk run: not ready yet\n";
    return 2;
}
}  // namespace app

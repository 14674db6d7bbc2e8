#pragma once
// Opening a web or store address in the system browser.
#include <string>
#include <string_view>

namespace runtime {

// True for an address the browser may be given: a scheme ("https", "market", "itms-apps"...)
// followed by "://" or ":", and no blanks or control characters.
bool IsOpenableUrl(std::string_view url);

// Hands the address to the desktop's opener as one argument, never through a shell, and does not
// wait for it. Returns "" when started, else why not.
std::string OpenInBrowser(std::string_view url);

}  // namespace runtime

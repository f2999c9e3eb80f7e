/*
 * Both functions show the reason on the page and tell it "failed" with a code; only refuseOnPage
 * also prints to stderr.
 */
#include "show/PageRefusal.h"

#include "platform/Page.h"

#include <cstdio>

namespace show {

int refuseOnPage(int code, const std::string& reason)
{
    std::fprintf(stderr, "overthedunes: %s\n", reason.c_str());
    platform::sayOnPage(reason.c_str());
    platform::tellPage("failed", code);
    return code;
}

int refuseAddress(const std::string& reason)
{
    platform::sayOnPage(reason.c_str());
    platform::tellPage("failed", 2);
    return 2;
}

} // namespace show

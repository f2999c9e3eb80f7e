/*
 * Turns the page's arguments into a PageAddress, or into a reason when they match no accepted
 * form.
 */
#include "show/PageAddress.h"

#include "show/ShowOptions.h"

#include <string_view>

namespace show {

bool readPageAddress(int argc, const char* const* argv, PageAddress& address, std::string& reason)
{
    address = {};
    // --scale-fixed counts only as the last argument; it is dropped, so "--from 5 --scale-fixed"
    // reads as "--from 5".
    if (argc > 1 && std::string_view(argv[argc - 1]) == "--scale-fixed") {
        address.fixedScale = true;
        --argc;
    }
    // With nothing else given, the live show plays from 0 seconds.
    if (argc == 1)
        return true;
    const std::string_view option = argv[1];
    if (argc != 3 || (option != "--frame" && option != "--from")) {
        reason = "the page passes --from T or --frame T, or nothing";
        return false;
    }
    address.moment = option == "--frame";
    if (!parseShowSeconds(argv[2], address.seconds)) {
        // The reason names the page's query key.
        reason.assign(address.moment ? "?frame" : "?from")
            .append(" wants seconds from 0 to 3600, not '")
            .append(argv[2])
            .append("'");
        return false;
    }
    return true;
}

} // namespace show

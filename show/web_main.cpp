// overthedunes in the browser. The page (platform/web/page/index.html)
// starts the program as it opens, passing what its address asked for
// (show/PageAddress.h): the live show (show/PageShow.h), built at once
// behind the loading bar and holding a still until the page's click brings
// the sound, or one moment drawn and held (show/PageMoment.h). Either lives
// as long as the page: the page's frames, and the live show's requests
// from the page, reach it after main has returned.

#include "platform/Page.h"
#include "show/PageAddress.h"
#include "show/PageMoment.h"
#include "show/PageRefusal.h"
#include "show/PageShow.h"

#include <memory>
#include <string>

namespace {

bool showFrame(void* user) { return static_cast<show::PageShow*>(user)->frame(); }
bool momentFrame(void* user) { return static_cast<show::PageMoment*>(user)->frame(); }
int showRequest(void* user, int request, double value)
{
    return static_cast<show::PageShow*>(user)->request(request, value);
}

} // namespace

int main(int argc, char** argv)
{
    show::PageAddress address;
    if (std::string reason; !show::readPageAddress(argc, argv, address, reason))
        return show::refuseAddress(reason);
    if (address.moment) {
        auto moment = std::make_unique<show::PageMoment>();
        if (const int code = moment->open(address.seconds); code != 0)
            return code;
        // Kept for the page's frames, which come after main returns.
        platform::runEveryDisplayFrame(&momentFrame, moment.release());
        return 0;
    }
    auto live = std::make_unique<show::PageShow>();
    if (const int code = live->open(address.seconds, address.fixedScale); code != 0)
        return code;
    // Kept for the page's frames and requests, which come after main returns.
    show::PageShow* kept = live.release();
    platform::onPageRequest(&showRequest, kept);
    platform::runEveryDisplayFrame(&showFrame, kept);
    return 0;
}

#pragma once

#include "app/kit/glue/screen_links.h"

namespace qm {

// What the pages show of one another: the community's notice bell in the tab headers, the
// connection's rating sheet from the profile, the community's share-for-bonus sheet from the
// shop. The app root provides it above every page.
ScreenLinks::Links shellScreenLinks();

}  // namespace qm

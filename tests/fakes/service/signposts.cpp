/*
 * Scripts the signpost pages as GET routes, each bound to one host name, so the same path under
 * another host does not match.
 */
#include "tests/fakes/service/signposts.h"

#include "tests/fakes/service/fake_service.h"

namespace qm::test {

void serveSignposts(FakeService& service, const SignpostSite& site, const QString& seedFile) {
    const Answer text{.body = seedFile.toUtf8(), .headers = {{"Content-Type", "text/plain; charset=utf-8"}}};
    service.on(Route{"GET", QStringLiteral("/cdn-cgi/trace"), site.traceHost},
               Answer{.body = "fl=1\nip=203.0.113.7\nloc=DE\ncolo=FRA\n", .headers = {{"Content-Type", "text/plain"}}});
    service.on(Route{"GET", site.shortPath, site.shortHost},
               Answer{.status = 301, .headers = {{"Location", site.rawAddress().toUtf8()}}});
    service.on(Route{"GET", site.seedFilePath(), site.rawHost}, text);
    service.on(Route{"GET", site.cdnPath(), site.cdnHost}, text);
    for (const QString& mirror : site.mirrorHosts) service.on(Route{"GET", QLatin1Char('/') + site.rawAddress(), mirror}, text);
}

}  // namespace qm::test

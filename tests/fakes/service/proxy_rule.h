#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace qm::test {

// What ConnectProxy does with a CONNECT to a host name.
struct ProxyRule {
    enum class Action {
        Forward,    // tunnel to 127.0.0.1:port
        Refuse,     // answer as a proxy whose connection was refused
        Blackhole,  // accept and never answer, as a filtered network does
    };

    QString pattern;  // "api.demo.test", or "*.test" for every name ending in ".test"
    Action action = Action::Forward;
    quint16 port = 0;
};

// The rule for `host`, letter case ignored: an exact name wins over a wildcard, a longer
// wildcard over a shorter one; none when nothing matches.
std::optional<ProxyRule> ruleFor(const std::vector<ProxyRule>& rules, const QString& host);

}  // namespace qm::test

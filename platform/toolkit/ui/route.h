#pragma once

#include "common/clock.h"
#include "platform/toolkit/ui/curve.h"

#include <QString>
#include <QUrlQuery>

#include <functional>
#include <variant>
#include <vector>

class QWidget;

namespace qm::ui {

class Page;
class Router;
class TabStack;

// Where a navigation goes: the location as given, its path and its query.
struct RouteState {
    QString location;
    QString path;
    QUrlQuery query;
    QString name;  // of the matched route; empty when none matched

    // Exact text of the parameter; empty when absent.
    QString queryParameter(const QString& key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }
};

// Splits a location such as "/register?from=purchase" into path and query (the fragment is dropped).
RouteState parseLocation(const QString& location);

struct PageTransition {
    enum class Kind { none, fade, slide };
    Kind kind = Kind::none;
    Millis duration{0};
    Curve curve;

    static PageTransition none() { return {}; }
    // Opacity follows the route's progress, with no curve of its own.
    static PageTransition fade() { return {Kind::fade, Millis(300), Curve::linear()}; }
    // In from one full width to the right.
    static PageTransition slide() { return {Kind::slide, Millis(300), Curve::easeInOut()}; }
};

struct Route {
    QString path;
    QString name;
    std::function<Page*(const RouteState&)> build;  // none for a redirect
    PageTransition transition;
    QString redirectTo;                             // set: any navigation here continues there
};

// Tab routes shown inside one frame; their pages are kept while the frame stays on the stack.
struct ShellRoute {
    std::function<QWidget*(TabStack* tabs)> buildFrame;  // the frame holding the tab stack
    std::vector<Route> routes;
};

using RouteEntry = std::variant<Route, ShellRoute>;

struct GuardResult {
    bool allowed = true;
    std::function<void(Router&)> followUp;  // runs after a blocked navigation was cancelled

    static GuardResult allow() { return {}; }
    static GuardResult block(std::function<void(Router&)> followUp) { return {false, std::move(followUp)}; }
};

// Runs before every navigation, the first one included.
using RouteGuard =
    std::function<GuardResult(QWidget* context, const RouteState& current, const RouteState& target, Router& router)>;

struct RouterError {
    QString location;
    QString message;
};

}  // namespace qm::ui

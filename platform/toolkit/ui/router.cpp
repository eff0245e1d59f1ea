/*
 * Turns locations into a stack of pages and animates the changes between them. navigate() takes a
 * location through the guard, the route match and redirects, apply() builds a page or reuses a
 * shell, and showOnTop() installs it; popTopPage() is the way back. Entries that leave the stack
 * are closed and answered at once, but wait in m_leaving until settle() schedules their pages for
 * deletion. The stack takes its final form before a transition starts, so currentState() names the
 * new location while the old picture is still moving.
 */
#include "platform/toolkit/ui/router.h"

#include "platform/toolkit/ui/animation_controller.h"
#include "platform/toolkit/ui/modal_overlay.h"
#include "platform/toolkit/ui/mirroring.h"
#include "platform/toolkit/ui/navigator_key.h"
#include "platform/toolkit/ui/overlay_host.h"
#include "platform/toolkit/ui/page.h"
#include "platform/toolkit/ui/shell_page.h"
#include "platform/toolkit/ui/tab_stack.h"
#include "platform/toolkit/ui/transition_snapshot.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace qm::ui {

RouteState parseLocation(const QString& location) {
    const QUrl url(location);
    RouteState state;
    state.location = location;
    state.path = url.path();
    // Kept encoded, so that an escaped %26 inside a value is not taken for a separator;
    // queryParameter() decodes the value when it is read.
    state.query = QUrlQuery(url.query(QUrl::FullyEncoded));
    return state;
}

// One place on the stack. The page is held weakly and may be gone before its entry, so code that
// reads it later tests it for null.
struct Router::Entry {
    RouteState state;
    QPointer<Page> page;
    PageTransition transition;
    ViewResult result;
};

// The outcome of a route search: a null route means that nothing matched, and shell is set only
// when the route is one of a shell's tabs. Both point into m_config.routes, and apply() recognises
// a shell already on the stack by this address, so the routes must stay in place while the router
// lives.
struct Router::Match {
    const Route* route = nullptr;
    const ShellRoute* shell = nullptr;
};

namespace {

// The page shown for an unknown location when the app gives no error page of its own.
class BareErrorPage : public Page {
public:
    explicit BareErrorPage(const RouterError& error) {
        setObjectName(QStringLiteral("router-error"));
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(error.location);
        // Plain text keeps a location that contains markup from being rendered as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
};

}  // namespace

Router::Router(RouterConfig config, QWidget* parent)
    : QWidget(parent), m_config(std::move(config)) {
    setObjectName(QStringLiteral("router"));
    if (m_config.navigatorKey) m_config.navigatorKey->attach(this);
}

// Entries still on the stack are closed and answered here, so that a caller waiting in push() is
// not left without a result. The pages themselves go as children of this widget.
Router::~Router() {
    for (auto& e : m_stack) {
        if (e->page) e->page->close();
        completeLater(e->result);
    }
}

Router* Router::of(const QWidget* context) {
    for (const QWidget* w = context; w; w = w->parentWidget()) {
        if (auto* router = qobject_cast<const Router*>(w)) return const_cast<Router*>(router);
    }
    return nullptr;
}

void Router::start(const QString& location) { go(location); }

void Router::go(const QString& location) { navigate(location, Mode::go); }

QCoro::Task<QVariant> Router::push(const QString& location) {
    // Refused or failed, it answers nothing at once.
    const std::optional<ViewResult> result = navigate(location, Mode::push);
    if (!result) co_return QVariant();
    co_return co_await *result;
}

RouteState Router::currentState() const {
    if (m_stack.empty()) return {};
    const Entry& top = *m_stack.back();
    // One shell entry stands for many tabs, so the tab stack is asked which of them is showing.
    if (auto* shell = qobject_cast<ShellPage*>(top.page.data())) return shell->tabs()->current();
    return top.state;
}

QWidget* Router::topPage() const {
    return m_stack.empty() ? nullptr : m_stack.back()->page.data();
}

bool Router::isTransitioning() const { return m_transition && m_transition->isAnimating(); }

// Follows the order of pop(): an open modal can be closed even over the last page, while the last
// page itself stays.
bool Router::canPop() const {
    if (auto* host = OverlayHost::of(this); host && host->topModal()) return true;
    return m_stack.size() > 1;
}

// Takes one location from guard to page. The redirect count is read and zeroed on entry, so only
// the navigation started directly by a redirect or a follow-up inherits it, and a later one begins
// at 0.
std::optional<ViewResult> Router::navigate(const QString& location, Mode mode) {
    // Navigations started by a guard's follow-up or a redirect count towards the limit.
    const int redirects = std::exchange(m_redirects, 0);
    // With a limit of 5, five hops pass and the sixth arrives with 6 and fails.
    if (redirects > m_config.redirectLimit) {
        fail({location, QStringLiteral("too many redirects")});
        return std::nullopt;
    }
    RouteState target = parseLocation(location);
    if (m_config.guard) {
        // The guard is asked before the route is looked up, so it also sees unknown locations, and
        // it is asked again for the target of a redirect.
        GuardResult verdict = m_config.guard(this, currentState(), target, *this);
        if (!verdict.allowed) {
            if (verdict.followUp) {
                m_redirects = redirects + 1;
                verdict.followUp(*this);
                // A follow-up that started no navigation would otherwise leave its count to an
                // unrelated later one.
                m_redirects = 0;
            }
            return std::nullopt;
        }
    }
    Match match;
    // Paths are compared whole, so "/a" does not match "/a/b". The first entry that matches ends
    // the search; within one shell the inner loop runs on, so of two tabs with the same path the
    // last one counts.
    for (const auto& entry : m_config.routes) {
        if (const auto* route = std::get_if<Route>(&entry); route && route->path == target.path) {
            match.route = route;
        } else if (const auto* shell = std::get_if<ShellRoute>(&entry)) {
            for (const auto& tab : shell->routes) {
                if (tab.path == target.path) {
                    match.route = &tab;
                    match.shell = shell;
                }
            }
        }
        if (match.route) break;
    }
    if (!match.route) {
        fail({location, QStringLiteral("no route for ") + target.path});
        return std::nullopt;
    }
    if (!match.route->redirectTo.isEmpty()) {
        m_redirects = redirects + 1;
        // The mode is passed on, so a push that is redirected still answers its caller. Only
        // redirectTo is parsed for the new target: the query of the first location is not carried
        // over.
        auto result = navigate(match.route->redirectTo, mode);
        m_redirects = 0;
        return result;
    }
    target.name = match.route->name;
    return apply(match, target, mode);
}

std::optional<ViewResult> Router::apply(const Match& match, const RouteState& target, Mode mode) {
    finishTransition();
    if (match.shell) {
        // A shell already on the stack keeps its tab pages: the stack drops to it.
        auto it = std::find_if(m_stack.begin(), m_stack.end(), [&](const auto& e) {
            auto* shell = qobject_cast<ShellPage*>(e->page.data());
            return shell && shell->route() == match.shell;
        });
        // With home, shell and details on the stack, both modes leave home and shell: only what
        // lies above the shell goes.
        if (it != m_stack.end()) {
            std::vector<std::unique_ptr<Entry>> leaving;
            for (auto above = it + 1; above != m_stack.end(); ++above) leaving.push_back(std::move(*above));
            // The entries above are off the stack before a page is closed, so page code that asks
            // the router during close() finds the shell on top.
            m_stack.erase(it + 1, m_stack.end());
            Entry& shellEntry = *m_stack.back();
            shellEntry.state = target;
            static_cast<ShellPage*>(shellEntry.page.data())->tabs()->showTab(*match.route, target);
            shellEntry.page->show();
            for (auto& e : leaving) {
                if (e->page) e->page->close();
                completeLater(e->result);
                m_leaving.push_back(std::move(e));
            }
            // This path runs no transition, so the closed pages are scheduled for deletion at
            // once.
            settle();
            Q_EMIT locationChanged(currentState());
            // No entry was added, so there is no completion to wait for and a push() that ends
            // here answers immediately.
            return std::nullopt;
        }
    }
    auto entry = std::make_unique<Entry>();
    entry->state = target;
    entry->transition = match.route->transition;
    if (match.shell) {
        auto* shell = new ShellPage(match.shell);
        // The tab is chosen before the page joins the stack, because currentState() asks the tab
        // stack when locationChanged is emitted.
        shell->tabs()->showTab(*match.route, target);
        entry->page = shell;
    } else {
        entry->page = match.route->build(target);
        entry->page->setRouteState(target);
    }
    // Copied before the entry is moved away; the caller waits on this copy while the entry's own
    // is completed when the page leaves.
    auto result = entry->result;
    std::vector<std::unique_ptr<Entry>> leaving;
    if (mode == Mode::go) {
        for (auto& e : m_stack) leaving.push_back(std::move(e));
        m_stack.clear();
    }
    showOnTop(std::move(entry), std::move(leaving));
    if (mode == Mode::push) return result;
    return std::nullopt;
}

namespace {

// A kind without a duration counts as no transition, so neither a picture nor a controller is made
// for it.
bool animates(const PageTransition& transition) {
    return transition.kind != PageTransition::Kind::none && transition.duration.count() > 0;
}

}  // namespace

// Installs `entry` and disposes of `leaving`, which the caller has already taken off m_stack. The
// order matters: the picture is grabbed before the old pages close and the new one becomes a
// child, and the entry is on the stack before locationChanged, so that listeners read the new
// state.
void Router::showOnTop(std::unique_ptr<Entry> entry, std::vector<std::unique_ptr<Entry>> leaving) {
    // The first page is the window's first content: it stands there at once, with nothing to
    // come in over.
    const bool first = m_stack.empty() && leaving.empty();
    const PageTransition transition = first ? PageTransition::none() : entry->transition;
    // What shows now stays underneath while the new page comes in.
    const QPixmap under = animates(transition) ? grab() : QPixmap();
    for (auto& e : leaving) {
        // Closed at once: its timers and listeners stop now; it is only drawn until covered.
        if (e->page) e->page->close();
        completeLater(e->result);
        m_leaving.push_back(std::move(e));
    }
    Page* page = entry->page;
    page->setParent(this);
    page->setGeometry(rect());
    m_stack.push_back(std::move(entry));
    page->show();
    page->raise();
    Q_EMIT locationChanged(currentState());

    if (!animates(transition)) {
        // With nothing to animate, covered pages are hidden and closed ones scheduled for deletion
        // right away.
        settle();
        return;
    }
    AnimationController* controller = runTransition(page, transition);
    m_snapshot->setUnder(under);
    m_snapshot->followMoving(page);
    controller->forward(0);
}

// Used for both directions. It creates the controller and the snapshot but starts nothing, so the
// caller can first hand over the pictures. The controller is a child of the page: if the page is
// deleted early, the controller goes too and m_transition becomes null.
AnimationController* Router::runTransition(Page* page, const PageTransition& transition) {
    auto* controller = new AnimationController(transition.duration, page);
    m_transition = controller;
    // The pages stay in place beneath the snapshot, which draws them moving.
    delete m_snapshot;
    m_snapshot = new TransitionSnapshot(this, transition, controller);
    connect(controller, &AnimationController::settled, this, [this, controller] {
        // Deleted later, because this runs inside a signal of the controller itself.
        controller->deleteLater();
        settle();
    });
    return controller;
}

void Router::pop(const QVariant& result) {
    if (auto* host = OverlayHost::of(this)) {
        if (auto* modal = host->topModal()) {
            modal->close(result);
            return;
        }
    }
    popTopPage(result);
}

void Router::popPage(const Page* page, const QVariant& result) {
    // A page that is covered or already gone from the stack is ignored.
    if (page && !m_stack.empty() && m_stack.back()->page == page) popTopPage(result);
}

void Router::popTopPage(const QVariant& result) {
    // A lone page is kept, so after pop_back() there is still an entry to show.
    if (m_stack.size() <= 1) return;
    finishTransition();
    const PageTransition transition = m_stack.back()->transition;
    // The leaving page as it shows now goes out over the one below.
    const QPixmap leavingPicture = m_stack.back()->page && animates(transition) ? grab() : QPixmap();
    std::unique_ptr<Entry> top = std::move(m_stack.back());
    // The entry is off the stack before page code runs in show() or close(), so that code already
    // sees the state after the pop.
    m_stack.pop_back();
    Entry& below = *m_stack.back();
    if (below.page) below.page->show();
    if (top->page) top->page->close();
    completeLater(top->result, result);
    Q_EMIT locationChanged(currentState());

    // Code run by close() or by locationChanged may have deleted the page. Its controller would
    // need it as parent, so in that case the pop settles without a transition.
    QPointer<Page> page = top->page;
    m_leaving.push_back(std::move(top));
    if (!page || !animates(transition)) {
        settle();
        return;
    }
    page->raise();
    // The reverse run: progress from 1 down to 0 moves the page out the way it came.
    auto* controller = runTransition(page, transition);
    m_snapshot->setMoving(leavingPicture);
    if (below.page) m_snapshot->followUnder(below.page);
    controller->setValue(1);
    controller->reverse();
}

// A pop runs in reverse and ends at 0, a page coming in ends at 1; the duration of zero makes it a
// jump. It does nothing when no transition runs.
void Router::finishTransition() {
    if (!isTransitioning()) return;
    // A new navigation ends the running transition at its end state first.
    m_transition->animateTo(m_transition->status() == AnimationController::Status::Reverse ? 0 : 1, Millis(0));
}

// Brings the widgets in line with m_stack: no snapshot, no leaving pages, and only the top page
// visible.
void Router::settle() {
    delete m_snapshot;
    for (auto& e : m_leaving) {
        // Deleted later, since a navigation may have been started by a handler of this very page
        // that has yet to return.
        if (e->page) e->page->deleteLater();
    }
    m_leaving.clear();
    for (std::size_t i = 0; i < m_stack.size(); ++i) {
        Page* page = m_stack[i]->page;
        if (!page) continue;
        page->setGeometry(rect());
        // Covered pages keep their state but are not drawn.
        page->setVisible(i + 1 == m_stack.size());
    }
}

// Listeners hear of the failure while the old stack still stands. The error page then replaces all
// of it, for a failed push as well, and comes in without a transition, because its entry keeps the
// default kind, none.
void Router::fail(const RouterError& error) {
    Q_EMIT navigationFailed(error);
    auto entry = std::make_unique<Entry>();
    entry->state = parseLocation(error.location);
    entry->page = m_config.errorBuilder ? m_config.errorBuilder(error) : new BareErrorPage(error);
    std::vector<std::unique_ptr<Entry>> leaving;
    for (auto& e : m_stack) leaving.push_back(std::move(e));
    m_stack.clear();
    finishTransition();
    showOnTop(std::move(entry), std::move(leaving));
}

// No layout manages the pages. Covered ones are resized too, so that they fit when they are
// uncovered.
void Router::resizeEvent(QResizeEvent*) {
    for (auto& e : m_stack) {
        if (e->page) e->page->setGeometry(rect());
    }
    if (m_snapshot) m_snapshot->setGeometry(rect());
}

}  // namespace qm::ui

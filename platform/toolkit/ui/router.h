#pragma once

#include "platform/toolkit/ui/route.h"
#include "platform/toolkit/ui/view_result.h"

#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace qm::ui {

class AnimationController;
class NavigatorKey;
class ShellPage;
class TransitionSnapshot;

struct RouterConfig {
    std::vector<RouteEntry> routes;
    RouteGuard guard;                     // none: every navigation is allowed
    NavigatorKey* navigatorKey = nullptr; // attached to this router while it lives
    int redirectLimit = 5;
    // The page for an unknown location or a redirect loop; a bare page when none is given.
    std::function<Page*(const RouterError&)> errorBuilder;
};

// The navigator: a stack of pages with their transitions, driven by locations.
// Every navigation passes the guard first; moves replace the stack (go) or add to it (push).
class Router : public QWidget {
    Q_OBJECT
public:
    explicit Router(RouterConfig config, QWidget* parent = nullptr);
    ~Router() override;

    // The nearest router at or above `context`, or null.
    static Router* of(const QWidget* context);

    // The first navigation; the guard runs for it too.
    void start(const QString& location = QStringLiteral("/"));

    // Replaces the stack with the target's page.
    void go(const QString& location);
    // Puts the target's page on top; completes with the value it is popped with
    // (an invalid QVariant when it leaves otherwise or is never shown), from the event loop.
    QCoro::Task<QVariant> push(const QString& location);
    // Closes the top modal overlay of this root if one is open, else the top page.
    void pop(const QVariant& result = {});
    // Closes `page` when it is the top page, whatever dialogs lie over it: a page that leaves on
    // its own after a pause must not close a dialog that opened meanwhile instead.
    void popPage(const Page* page, const QVariant& result = {});
    bool canPop() const;

    RouteState currentState() const;
    QString location() const { return currentState().location; }
    // The widget on top of the stack (a page, or the shell frame's page).
    QWidget* topPage() const;
    bool isTransitioning() const;

Q_SIGNALS:
    void locationChanged(const qm::ui::RouteState& state);
    void navigationFailed(const qm::ui::RouterError& error);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Mode { go, push };
    struct Entry;
    struct Match;

    // Answers the pushed entry's completion when a page was pushed.
    std::optional<ViewResult> navigate(const QString& location, Mode mode);
    std::optional<ViewResult> apply(const Match& match, const RouteState& target, Mode mode);
    void fail(const RouterError& error);
    void showOnTop(std::unique_ptr<Entry> entry, std::vector<std::unique_ptr<Entry>> leaving);
    void finishTransition();
    void popTopPage(const QVariant& result);
    void settle();

    RouterConfig m_config;
    std::vector<std::unique_ptr<Entry>> m_stack;
    std::vector<std::unique_ptr<Entry>> m_leaving;  // closed, still drawn until the transition ends
    QPointer<AnimationController> m_transition;  // the running transition, owned by its page
    QPointer<TransitionSnapshot> m_snapshot;      // what it shows, over the pages
    AnimationController* runTransition(Page* page, const PageTransition& transition);
    int m_redirects = 0;
};

}  // namespace qm::ui

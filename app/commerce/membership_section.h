#pragma once

#include "common/json.h"

#include <functional>
#include <optional>

class QWidget;

namespace qm {

class AppLocalizations;

// The shop's membership section: for a signed-in user a loading box, the empty state or the
// membership card; for a signed-out user the card that leads to sign-in. It fills a plain
// holder, which the page lays out and owns.
class MembershipSection {
public:
    struct Actions {
        std::function<void()> renew;
        std::function<void()> upgrade;
        std::function<void()> signIn;
    };
    struct Model {
        bool signedIn = false;
        bool loading = false;
        std::optional<Json> membership;
        bool operator==(const Model&) const = default;
    };

    explicit MembershipSection(Actions actions);

    QWidget* widget() const { return m_widget; }
    // Rebuilds only when what it shows changed (or `force`, after a language change).
    void setModel(const Model& model, const AppLocalizations& texts, bool force = false);

private:
    QWidget* build(const Model& model, const AppLocalizations& texts);

    Actions m_actions;
    std::optional<Model> m_shown;
    QWidget* m_widget;
    QWidget* m_content = nullptr;
};

}  // namespace qm

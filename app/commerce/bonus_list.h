#pragma once

#include "common/json.h"

#include <functional>
#include <optional>

class QWidget;

namespace qm {

class AppLocalizations;

// The shop's bonus section body: a loading box, the empty text, or one card per shown bonus
// (the share bonus first, never the refer bonus), 12 apart, signed in or signed out. It fills a
// plain holder, which the page lays out and owns.
class BonusList {
public:
    struct Model {
        bool loading = false;
        bool signedIn = false;
        Json bonuses;
        bool operator==(const Model&) const = default;
    };
    // A tap on a card that takes one, with the bonus map and whether the user is signed in.
    using OnTap = std::function<void(const Json& bonus, bool signedIn)>;

    explicit BonusList(OnTap onTap);

    QWidget* widget() const { return m_widget; }
    void setModel(const Model& model, const AppLocalizations& texts, bool force = false);

private:
    OnTap m_onTap;
    std::optional<Model> m_shown;
    QWidget* m_widget;
};

}  // namespace qm

/*
 * Turns the driver's audit of a frame into readable findings. Some rules judge a frame by itself:
 * text that does not fit, views partly outside the window, rows not mirrored and message bars over
 * controls. The colour of primary buttons and the place of header actions are instead compared
 * with the first frame that showed them, so those results depend on the order of the frames and
 * need one FrameChecks for the whole road. Every finding goes through fail, which puts the frame's
 * label in front.
 */
#include "tests/e2e_gallery/gallery_rules.h"

#include <algorithm>
#include <iterator>

namespace qm::test {
namespace {

using Json = nlohmann::ordered_json;

// A missing or non-string value gives an empty string. The contains check has to come first,
// because operator[] on a const json must not be given a missing key.
QString text(const Json& value, const char* key) {
    return value.contains(key) && value[key].is_string() ? QString::fromStdString(value[key].get<std::string>()) : QString();
}

// Reads [x, y, width, height]: [10, 20, 300, 40] is described as "300x40 at 10,20". Any other
// shape gives a null rectangle, "0x0 at 0,0".
QRect rectOf(const Json& value) {
    if (!value.is_array() || value.size() != 4) return {};
    return QRect(value[0].get<int>(), value[1].get<int>(), value[2].get<int>(), value[3].get<int>());
}

QString describe(const QRect& rect) {
    return QStringLiteral("%1x%2 at %3,%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

// Views that break a rule on purpose, by the start of their keys, and why.
struct Exception {
    const char* keyPrefix;
    // For the reader only; excepted compares keyPrefix alone.
    const char* why;
};
constexpr Exception kOwnColours[] = {
    {"shop-membership-", "the membership card's actions wear the colours of the member's tier"},
    {"delete-account-continue", "deleting the account is confirmed in the error colour"},
};

// Texts the design cuts rather than lets grow, by the start of their keys.
constexpr Exception kCutOnPurpose[] = {
    {"referral-tier-badge", "the tier badge keeps its size and cuts a long tier name"},
};

// Taking the array by reference lets N follow from the list, so an entry can be added without a
// count to update.
template <std::size_t N>
bool excepted(const Exception (&exceptions)[N], const QString& key) {
    return std::any_of(std::begin(exceptions), std::end(exceptions),
                       [&](const Exception& exception) { return key.startsWith(QLatin1String(exception.keyPrefix)); });
}

bool isPrimaryFill(const QString& fill) { return fill == QLatin1String("solid") || fill == QLatin1String("gradient"); }

}  // namespace

namespace {
// A frame taken before any resize (a screen that did not open) has no size of its own.
QString sizeOf(QSize size) { return size.isValid() ? QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) : QStringLiteral("unsized"); }
}  // namespace

// A shop frame could be "en_light_728x450_shop", so files sort by language and look first.
QString Frame::name() const { return QStringLiteral("%1_%2_%3_%4").arg(language, theme, sizeOf(size), screen); }

QString Frame::label() const { return QStringLiteral("%1 | %2 | %3 | %4").arg(screen, language, theme, sizeOf(size)); }

void FrameChecks::fail(const Frame& frame, const QString& what) { m_findings.append(frame.label() + QStringLiteral(": ") + what); }

// The audit must hold every list read here, even if empty, as a const json adds no missing key.
void FrameChecks::check(const Frame& frame, const Json& audit) {
    for (const Json& misfit : audit["misfits"]) {
        if (excepted(kCutOnPurpose, text(misfit, "key"))) continue;
        // All values go into one arg call, so a "%1" inside a text from the screen is not taken
        // for a placeholder.
        fail(frame, QStringLiteral("text does not fit: %1 (%2) \"%3\": %4")
                        .arg(text(misfit, "key"), text(misfit, "class"), text(misfit, "text"), text(misfit, "why")));
    }
    for (const Json& view : audit["outside"]) {
        fail(frame, QStringLiteral("partly outside the window: %1 (%2) %3")
                        .arg(text(view, "key"), text(view, "class"), describe(rectOf(view["rect"]))));
    }
    for (const Json& row : audit["rows"]) {
        // A row without the flag counts as not mirrored. The language is not asked, so every row
        // listed must lead on the right.
        if (!row.value("leadingOnRight", false)) {
            fail(frame, QStringLiteral("not mirrored right to left: %1 (%2)").arg(text(row, "key"), text(row, "class")));
        }
    }
    for (const Json& bar : audit["messageBars"]) {
        QStringList covered;
        for (const Json& key : bar["covers"]) covered.append(QString::fromStdString(key.get<std::string>()));
        if (!covered.isEmpty()) fail(frame, QStringLiteral("the message bar covers %1").arg(covered.join(QStringLiteral(", "))));
    }
    checkPrimaryColour(frame, audit["buttons"]);
    checkHeaderActions(frame, audit["headers"]);
}

void FrameChecks::checkPrimaryColour(const Frame& frame, const Json& buttons) {
    for (const Json& button : buttons) {
        if (!isPrimaryFill(text(button, "fill")) || excepted(kOwnColours, text(button, "key"))) continue;
        const QString colour = text(button, "color");
        // Stores colour and screen only if the look is new. The first colour stays the measure,
        // and later ones that differ are reported without replacing it.
        const auto [known, added] = m_primary.try_emplace(frame.theme, colour, frame.screen);
        if (added || known->second.first == colour) continue;
        fail(frame, QStringLiteral("primary button %1 is %2, not %3 as on %4")
                        .arg(text(button, "key"), colour, known->second.first, known->second.second));
    }
}

void FrameChecks::checkHeaderActions(const Frame& frame, const Json& headers) {
    for (const Json& header : headers) {
        if (!header.contains("actions")) {
            fail(frame, QStringLiteral("the header has no actions"));
            continue;
        }
        // Measured from the header's top: a tab whose header scrolls with its page keeps it there.
        const QRect actions = rectOf(header["actions"]).translated(0, -rectOf(header["rect"]).y());
        // The look is not part of the key, so light and dark must agree. With a header at y -30
        // and actions at y -18, the height compared is 12, as for a header at 0.
        const QString place = frame.language + QLatin1Char(' ') + sizeOf(frame.size);
        const auto [known, added] = m_actions.try_emplace(place, actions, frame.screen);
        if (added || known->second.first == actions) continue;
        fail(frame, QStringLiteral("the header's actions stand at %1 of the header, on %2 at %3")
                        .arg(describe(actions), known->second.second, describe(known->second.first)));
    }
}

}  // namespace qm::test

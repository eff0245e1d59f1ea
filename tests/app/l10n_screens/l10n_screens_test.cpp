#include "app/kit/text.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/service/settings_store.h"
#include "app/shell/bottom_navigation_bar.h"
#include "app/kit/glue/provider_lookups.h"
#include "app/shell/window_title_updater.h"
#include "platform/toolkit/ui/button.h"
#include "tests/app/shell/app_root_fixture.h"
#include "tests/support/render.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QStyle>
#include <QTextDocumentFragment>

#include <cmath>

namespace qm::test {
namespace {

const char* const kLanguages[] = {"de", "es", "fr", "it", "pt", "ru", "tr", "id", "ms", "zh_SG", "zh", "ja", "ko",
                                  "vi", "th", "km", "my", "fil", "jv", "ar", "fa", "ur", "hi", "bn", "ta", "te"};

struct Page {
    const char* name;
    const char* location;
};
// The dashboard is shown inside the shell, so its screenshot is also the shell's.
const Page kPages[] = {{"login", "/login"}, {"shop", "/shop"}, {"dashboard", "/dashboard"}};

constexpr double kNarrowWidth = 390;
constexpr double kPhoneHeight = 844;

struct CutText {
    QString page;
    QString name;
    QString text;
    QSize needed;
    QSize room;
};

// The objectName, or the nearest named ancestor's with the class, so that a report finds the widget.
QString nameOf(const QWidget* widget) {
    if (!widget->objectName().isEmpty()) return widget->objectName();
    const QString type = QString::fromLatin1(widget->metaObject()->className());
    for (const QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
        if (!up->objectName().isEmpty()) return up->objectName() + QLatin1Char('/') + type;
    return type;
}

QString plainTextOf(const QLabel& label) {
    const bool rich = label.textFormat() == Qt::RichText ||
                      (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    return rich ? QTextDocumentFragment::fromHtml(label.text()).toPlainText() : label.text();
}

// Where a text is drawn in its widget and the room the widget gives it.
struct TextBox {
    QRect drawn;
    QSize room;
    bool cut() const { return drawn.width() > room.width() || drawn.height() > room.height(); }
};

// The room a label's text needs, laid out as the label lays it out: through the text layout, so
// that the fonts a script falls back to give the line heights (the label font's own metrics
// are those of its Latin face). A wrapped text is held to the label's width and its longest word.
std::optional<TextBox> labelText(const QLabel& label) {
    const QString text = plainTextOf(label);
    if (text.trimmed().isEmpty()) return std::nullopt;
    const int margin = label.margin();
    const QRect room = label.contentsRect().adjusted(margin, margin, -margin, -margin);
    const int wrap = label.wordWrap() ? int(Qt::TextWordWrap) : 0;
    const int width = label.wordWrap() ? room.width() : QWIDGETSIZE_MAX;
    // Measured from the top: a centred measure in a tall box rounds a pixel onto the height.
    const QSize needed = QFontMetrics(label.font()).boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX),
                                                                 Qt::AlignLeft | Qt::AlignTop | wrap, text).size();
    return TextBox{QStyle::alignedRect(label.layoutDirection(), label.alignment(), needed, room), room.size()};
}

// A kit button asks for its label's full width with padding and icon and elides below that; other
// buttons are held to their text's advance in their own font.
std::optional<TextBox> buttonText(const QAbstractButton& button) {
    if (button.text().trimmed().isEmpty()) return std::nullopt;
    const QRect room = button.contentsRect();
    const int needed = qobject_cast<const ui::Button*>(&button) ? button.sizeHint().width()
                                                                : QFontMetrics(button.font()).horizontalAdvance(button.text());
    return TextBox{QStyle::alignedRect(button.layoutDirection(), Qt::AlignCenter, QSize(needed, room.height()), room), room.size()};
}

class L10nScreensTest : public AppRootFixture, public testing::WithParamInterface<const char*> {
protected:
    void switchLanguage(const QString& code) {
        // The settings are provided by the root to the widgets below it.
        SettingsStore* settings = findSettingsStore(root->findChild<WindowTitleUpdater*>());
        ASSERT_TRUE(settings);
        ASSERT_TRUE(drive(settings->setLanguage(code)));
        settleUi();
    }

    std::vector<CutText> cutTexts(const QString& page) const {
        std::vector<CutText> cut;
        // Only the page on top is seen: pages it covers or closed ones stay behind it.
        QWidget* front = root->router()->topPage();
        if (!front) return cut;
        for (const QWidget* widget : front->findChildren<QWidget*>()) {
            if (!widget->isVisible()) continue;
            std::optional<TextBox> box;
            QString text;
            if (const auto* label = qobject_cast<const QLabel*>(widget)) {
                box = labelText(*label);
                text = plainTextOf(*label);
                // A label with a line limit shows an ellipsis rather than overflowing.
                const auto* clamped = qobject_cast<const Text*>(widget);
                if (box && clamped && clamped->text() != clamped->fullText()) {
                    cut.push_back({page, nameOf(widget), clamped->fullText(), box->drawn.size(), box->room});
                    continue;
                }
            } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
                box = buttonText(*button);
                text = button->text();
            }
            if (!box) continue;
            // A text whose widget fits it can still run past the window's side, as a label that
            // will not wrap widens its column beyond the screen.
            const int left = widget->mapTo(root.get(), box->drawn.topLeft()).x();
            const int shown = std::min(root->width(), left + box->drawn.width()) - std::max(0, left);
            if (box->cut()) cut.push_back({page, nameOf(widget), text, box->drawn.size(), box->room});
            else if (shown < box->drawn.width())
                cut.push_back({page, nameOf(widget), text, box->drawn.size(), QSize(std::max(0, shown), box->room.height())});
        }
        return cut;
    }

    // The narrow bar paints its labels centred in equal cells, without eliding them.
    std::vector<CutText> cutTabLabels() const {
        std::vector<CutText> cut;
        const auto* bar = root->findChild<BottomNavigationBar*>();
        const AppLocalizations* texts = catalogueOf(root.get());
        if (!bar || !bar->isVisible() || !texts) return cut;
        const QString labels[] = {texts->dashboard(), texts->shop(), texts->profile()};
        const QFontMetricsF metrics(BottomNavigationBar::labelFont());
        for (int i = 0; i < 3; ++i) {
            const QSize needed(int(std::ceil(metrics.horizontalAdvance(labels[i]))), int(std::ceil(metrics.height())));
            const QSize room(bar->destinationRect(i).width(), needed.height());
            if (needed.width() > room.width()) cut.push_back({QStringLiteral("shell"), bar->objectName(), labels[i], needed, room});
        }
        return cut;
    }
};

TEST_P(L10nScreensTest, NarrowPagesShowEveryTextWhole) {
    const QString language = QString::fromLatin1(GetParam());
    // Shown from the start, as in the app: pages placed while the root is hidden keep its unshown size.
    root->show();
    switchLanguage(language);
    setWidth(kNarrowWidth, kPhoneHeight);
    const LocalizationScope* scope = LocalizationScope::of(root.get());
    ASSERT_TRUE(scope && scope->catalogue());
    EXPECT_EQ(scope->locale().languageCode(), language.section(QLatin1Char('_'), 0, 0));
    EXPECT_EQ(root->layoutDirection(), layoutDirectionFor(language));

    const QString dir = QStringLiteral(QM_SCREENS_DIR);
    QDir().mkpath(dir);
    std::vector<CutText> cut;
    for (const Page& page : kPages) {
        const QString location = QString::fromLatin1(page.location);
        ASSERT_EQ(go(location), location);
        const QImage shot = render(*root);
        EXPECT_FALSE(isBlank(shot)) << page.name;
        EXPECT_TRUE(shot.save(dir + QStringLiteral("/%1_%2.png").arg(language, QString::fromLatin1(page.name))));
        const std::vector<CutText> onPage = cutTexts(QString::fromLatin1(page.name));
        cut.insert(cut.end(), onPage.begin(), onPage.end());
    }
    const std::vector<CutText> onBar = cutTabLabels();
    cut.insert(cut.end(), onBar.begin(), onBar.end());
    for (const CutText& text : cut) {
        ADD_FAILURE() << "cut off: " << language.toStdString() << " / " << text.page.toStdString() << " / "
                      << text.name.toStdString() << " / \"" << text.text.toStdString() << "\" needs " << text.needed.width()
                      << "x" << text.needed.height() << " px, has " << text.room.width() << "x" << text.room.height();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, L10nScreensTest, testing::ValuesIn(kLanguages),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace qm::test

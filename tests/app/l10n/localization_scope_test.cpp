/*
 * Checks that a LocalizationScope carries its language to the widgets under its parent. Setting a
 * locale loads a catalogue, sets the layout direction and sends LanguageChange, on which a page
 * rebuilds its texts through catalogueOf. Setting the same locale again must do none of this, and
 * a locale without a catalogue must leave none behind.
 */
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"

#include <QEvent>
#include <QLabel>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace qm {
namespace {

// A page as the app writes them: it builds its texts from the catalogue and again on a change
// of language.
class PackagePage : public QWidget {
public:
    explicit PackagePage(QWidget* parent) : QWidget(parent), m_title(new QLabel(this)) { retranslate(); }

    QLabel* title() const { return m_title; }
    // Counts calls of retranslate, including the one in the constructor, so a test can tell that
    // no rebuild took place even when the text would look the same.
    int builds = 0;

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) retranslate();
        QWidget::changeEvent(event);
    }

private:
    void retranslate() {
        ++builds;
        // Without a catalogue the title keeps its previous text.
        if (const AppLocalizations* texts = catalogueOf(this)) m_title->setText(texts->daysPackage(30));
    }

    QLabel* m_title;
};

class LocalizationScopeTest : public testing::Test {
protected:
    // The root is declared first because the scope and the page hang below it; as their ancestor
    // it also deletes them. The widget between root and page makes the catalogue lookup climb more
    // than one level.
    QWidget root;
    LocalizationScope* scope = new LocalizationScope(&root);
    PackagePage* page = new PackagePage(new QWidget(&root));
};

TEST_F(LocalizationScopeTest, PageRebuildsItsTextsAndDirectionOnALanguageChange) {
    scope->setLocale(AppLocale(u"en"_s, {}, u"AU"_s));
    EXPECT_EQ(page->title()->text(), u"30 Days Package"_s);
    EXPECT_EQ(page->title()->layoutDirection(), Qt::LeftToRight);

    scope->setLocale(AppLocale(u"ar"_s));
    EXPECT_EQ(page->title()->text(), u"باقة 30 يوم"_s);
    EXPECT_EQ(page->title()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(catalogueOf(page)->localeName(), u"ar"_s);

    scope->setLocale(AppLocale(u"de"_s));
    EXPECT_EQ(page->title()->text(), u"30-Tage-Paket"_s);
    EXPECT_EQ(page->layoutDirection(), Qt::LeftToRight);
}

TEST_F(LocalizationScopeTest, SameLocaleKeepsTheLoadedCatalogue) {
    scope->setLocale(AppLocale(u"zh"_s, {}, u"SG"_s));
    // The address is remembered to show that the catalogue is kept, not replaced by an equal one.
    const AppLocalizations* loaded = catalogueOf(page);
    const int builds = page->builds;
    QSignalSpy changed(scope, &LocalizationScope::changed);

    scope->setLocale(AppLocale(u"zh"_s, {}, u"SG"_s));

    EXPECT_EQ(catalogueOf(page), loaded);
    EXPECT_EQ(page->builds, builds);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(LocalizationScopeTest, NoCatalogueOutsideAScopeOrForAnUnsupportedLocale) {
    QWidget outside;
    scope->setLocale(AppLocale(u"fr"_s));
    EXPECT_EQ(catalogueOf(&outside), nullptr);
    EXPECT_EQ(catalogueOf(nullptr), nullptr);
    EXPECT_NE(catalogueOf(page), nullptr);

    // The French catalogue was loaded just before, so null here shows that the old one is not kept
    // for an unsupported locale.
    scope->setLocale(AppLocale(u"tl"_s));
    EXPECT_EQ(catalogueOf(page), nullptr);
}

TEST(LayoutDirection, RightToLeftForArabicPersianAndUrdu) {
    for (const QString& code : supportedLanguageCodes()) {
        const bool rtl = code == u"ar" || code == u"fa" || code == u"ur";
        EXPECT_EQ(layoutDirectionFor(code), rtl ? Qt::RightToLeft : Qt::LeftToRight) << code.toStdString();
    }
}

}  // namespace
}  // namespace qm

#include "app/account/language_tile.h"

#include "app/kit/text.h"
#include "app/account/account_font.h"
#include "app/account/sheet_buttons.h"
#include "app/account/texts_of.h"
#include "app/account/themed_icon.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/language_native_names.h"
#include "app/service/settings_store.h"
#include "app/kit/active_theme.h"
#include "app/kit/app_bottom_sheet.h"
#include "app/kit/app_scroll_behavior.h"
#include "app/kit/glue/haptic_feedback.h"
#include "app/kit/kit_painting.h"
#include "app/kit/responsive_metrics.h"
#include "common/async.h"
#include "platform/toolkit/ui/lerp.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace qm {
namespace {

const QString kSystem = QStringLiteral("system");

// One language of the picker: its name and, when it is the current one, a check mark.
class LanguageOptionRow : public QWidget {
public:
    LanguageOptionRow(const QString& name, const QString& code, bool selected, std::function<void()> onChoose)
        : m_selected(selected), m_onChoose(std::move(onChoose)) {
        setObjectName(QStringLiteral("language-option-") + code);
        if (m_onChoose) setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 12, 14, 12);
        row->addWidget(new Text(name, accountFont(15, selected ? QFont::DemiBold : QFont::Normal),
                                       Text::onSurface()), 1);
        if (selected) {
            auto* check = new ThemedIcon(ui::Icon::material(u"check"), 20, Text::primary());
            check->setObjectName(QStringLiteral("language-selected"));
            row->addWidget(check);
        }
        connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_selected) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintBox(painter, QRectF(rect()), 8, ui::withOpacity(ActiveTheme::instance().colors().primary, 0.08));
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (m_onChoose && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) m_onChoose();
    }

private:
    bool m_selected;
    std::function<void()> m_onChoose;
};

QCoro::Task<> chooseLanguage(QPointer<QWidget> sheet, QPointer<SettingsStore> store, QString code) {
    toggleHaptic();
    if (!store) co_return;
    std::optional<QString> chosen;
    if (code != kSystem) chosen = code;
    auto call = store->setLanguage(chosen);
    co_await std::move(call);
    if (sheet) closeOverlayOf(sheet);
}

}  // namespace

QString languageNameFor(const SettingsStore* store, const QString& systemDefault) {
    if (!store) return systemDefault;
    const QString code = store->localeTag();
    for (const auto& [tag, name] : languageNativeNames()) {
        if (tag == code) return name;
    }
    return systemDefault;
}

LanguageTile::LanguageTile(SettingsStore* store, QWidget* parent) : QWidget(parent), m_store(store) {
    setObjectName(QStringLiteral("profile-language-tile"));
    setCursor(Qt::PointingHandCursor);
    m_caption = new Text(QString(), accountFont(13, QFont::DemiBold), Text::onSurface(0.7));
    m_caption->setObjectName(QStringLiteral("profile-language-caption"));
    m_name = new Text(QString(), accountFont(15, QFont::DemiBold), Text::onSurface());
    m_name->setObjectName(QStringLiteral("profile-language-name"));
    m_name->setWordWrap(true);
    auto* captionRow = new QHBoxLayout;
    captionRow->setSpacing(6);
    captionRow->addWidget(new ThemedIcon(ui::Icon::material(u"translate"), 16, Text::primary()));
    captionRow->addWidget(m_caption, 1);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(m_name, 1);
    auto* expand = new ThemedIcon(ui::Icon::material(u"expand_more"), 18, Text::onSurface());
    expand->setObjectName(QStringLiteral("profile-language-expand"));
    nameRow->addWidget(expand);
    auto* column = new QVBoxLayout(this);
    const int padding = int(scaledSpacing(12));
    column->setContentsMargins(padding, padding, padding, padding);
    column->addLayout(captionRow);
    auto* nameBox = new QWidget;
    nameBox->setFixedHeight(48);
    nameBox->setLayout(nameRow);
    nameRow->setContentsMargins(0, 0, 0, 0);
    column->addWidget(nameBox);
    follow();
    if (m_store) connect(m_store, &SettingsStore::changed, this, &LanguageTile::follow);
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, qOverload<>(&QWidget::update));
}

QString LanguageTile::shownName() const { return m_name->text(); }

void LanguageTile::follow() {
    const AppLocalizations& t = textsOf(this);
    m_caption->setText(t.language());
    m_name->setText(languageNameFor(m_store, t.systemDefault()));
}

void LanguageTile::showEvent(QShowEvent* event) {
    // Built before it hangs below the page, the tile reads its texts again once it shows.
    QWidget::showEvent(event);
    follow();
}

void LanguageTile::paintEvent(QPaintEvent*) {
    const ColorScheme& colors = ActiveTheme::instance().colors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintBox(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, colors.surface,
             ui::withOpacity(colors.outline, 0.3), 1);
}

void LanguageTile::mousePressEvent(QMouseEvent* event) { event->accept(); }

void LanguageTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
    showLanguagePicker(this, m_store);
}

void showLanguagePicker(QWidget* context, SettingsStore* store) {
    const AppLocalizations& t = textsOf(context);
    // The current value: the store's language (or the platform's), "system" without a store.
    const QString current = store ? store->localeTag() : kSystem;
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(4);
    std::vector<std::pair<QString, QString>> rows{{t.systemDefault(), kSystem}};
    for (const auto& [code, name] : languageNativeNames()) rows.emplace_back(name, code);
    for (const auto& [name, code] : rows) {
        std::function<void()> choose;
        if (store) {
            choose = [sheet = QPointer<QWidget>(list), target = QPointer<SettingsStore>(store), code = code] {
                detach(chooseLanguage(sheet, target, code), "chooseLanguage");
            };
        }
        column->addWidget(new LanguageOptionRow(name, code, code == current, std::move(choose)));
    }
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    applyAppScrollBehavior(scroll);
    auto* close = sheetButton(QStringLiteral("language-sheet-close"), {.label = t.close()});
    detach(showAppBottomSheet(context, t.selectLanguage(), ui::Icon::material(u"language"), scroll, close), "languagePicker");
}

}  // namespace qm

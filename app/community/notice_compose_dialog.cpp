#include "app/community/notice_compose_dialog.h"

#include "app/community/multi_line_field.h"
#include "app/kit/app_scroll_behavior.h"
#include "app/kit/text.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/kit/active_theme.h"
#include "app/kit/kit_painting.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/input_formatter.h"
#include "platform/toolkit/ui/modal_dialog.h"
#include "platform/toolkit/ui/text_field.h"

#include <QBoxLayout>
#include <QScrollArea>

namespace qm {
namespace {

constexpr int kTitleMin = 5;
constexpr int kContentMin = 10;
constexpr int kPadding = 24;

}  // namespace

std::optional<QString> validateNoticeTitle(const QString& text, const AppLocalizations& texts) {
    const qsizetype length = text.trimmed().size();
    if (length < kTitleMin || length > NoticeComposeDialog::kTitleMax) return texts.ticketLengthHint();
    return std::nullopt;
}

std::optional<QString> validateNoticeContent(const QString& text, const AppLocalizations& texts) {
    if (text.trimmed().size() < kContentMin) return texts.ticketLengthHint();
    return std::nullopt;
}

NoticeComposeDialog::NoticeComposeDialog(QWidget* parent)
    : QWidget(parent),
      m_title(new ui::TextField),
      m_content(new MultiLineField(kContentMax, 4, 8, MultiLineField::EnterAction::newLine)),
      m_titleCounter(nullptr),
      m_contentError(nullptr) {
    setObjectName(QStringLiteral("notice-compose-dialog"));
    const AppLocalizations* texts = catalogueOf(parent);
    Q_ASSERT(texts);
    const ColorScheme& colors = ActiveTheme::instance().colors();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding - 4, kPadding, kPadding - 8);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(new ui::IconView(ui::Icon::material(u"campaign"), 24, colors.primary));
    header->addWidget(plainLabel(texts->newNotice(), fixedTextFont(TextRole::headline), colors.onSurface, LabelOptions().singleLine()), 1);
    column->addLayout(header);

    auto* body = new QWidget;
    auto* fields = new QVBoxLayout(body);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(8);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new ui::IconView(ui::Icon::material(u"title"), 20, colors.onSurfaceVariant));
    m_title->setObjectName(QStringLiteral("notice-compose-title"));
    m_title->setLabel(texts->title());
    m_title->setFormatters({ui::lengthLimit(kTitleMax)});
    m_title->setValidator([texts](const QString& value) { return validateNoticeTitle(value, *texts); });
    titleRow->addWidget(m_title, 1);
    fields->addLayout(titleRow);
    m_titleCounter = plainLabel({}, fixedTextFont(TextRole::small), colors.onSurfaceVariant, LabelOptions().singleLine());
    m_titleCounter->setObjectName(QStringLiteral("notice-compose-title-counter"));
    fields->addWidget(m_titleCounter, 0, Qt::AlignRight);

    fields->addWidget(plainLabel(texts->messageAlt(), fixedTextFont(TextRole::label, QFont::DemiBold), colors.onSurfaceVariant, LabelOptions().singleLine()));
    auto* contentRow = new QHBoxLayout;
    contentRow->addWidget(new ui::IconView(ui::Icon::material(u"notes"), 20, colors.onSurfaceVariant), 0, Qt::AlignTop);
    m_content->setObjectName(QStringLiteral("notice-compose-content"));
    contentRow->addWidget(m_content, 1);
    fields->addLayout(contentRow);
    m_contentError = plainLabel({}, fixedTextFont(TextRole::small), colors.error);
    m_contentError->setObjectName(QStringLiteral("notice-compose-content-error"));
    m_contentError->hide();
    fields->addWidget(m_contentError);

    auto* scroll = new QScrollArea;
    scroll->setWidget(body);
    scroll->setWidgetResizable(true);
    applyAppScrollBehavior(scroll);
    column->addWidget(scroll, 1);

    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    auto* cancel = new ui::Button(ui::ButtonKind::text, texts->cancel());
    cancel->setObjectName(QStringLiteral("notice-compose-cancel"));
    connect(cancel, &QAbstractButton::clicked, this, [this] {
        if (auto* overlay = ui::ModalOverlay::of(this)) overlay->close();
    });
    actions->addWidget(cancel);
    auto* send = new ui::Button(ui::ButtonKind::filled, texts->sendToAllUsers());
    send->setObjectName(QStringLiteral("notice-compose-submit"));
    send->setIcon(ui::Icon::material(u"send"));
    connect(send, &QAbstractButton::clicked, this, &NoticeComposeDialog::submitNoticeCompose);
    actions->addWidget(send);
    column->addLayout(actions);

    // Enter in the title moves on to the message.
    connect(m_title, &ui::TextField::submitted, m_content, [this] { m_content->setFocus(Qt::TabFocusReason); });
    connect(m_title, &ui::TextField::textChanged, this, &NoticeComposeDialog::updateTitleCounter);
    updateTitleCounter();
}

void NoticeComposeDialog::updateTitleCounter() {
    m_titleCounter->setText(QStringLiteral("%1/%2").arg(m_title->text().size()).arg(kTitleMax));
}

void NoticeComposeDialog::submitNoticeCompose() {
    const AppLocalizations* texts = catalogueOf(this);
    const bool titleFine = m_title->validate();
    const auto contentError = texts ? validateNoticeContent(m_content->text(), *texts) : std::nullopt;
    m_contentError->setText(contentError.value_or(QString()));
    m_contentError->setVisible(contentError.has_value());
    if (!titleFine || contentError) return;
    if (auto* overlay = ui::ModalOverlay::of(this)) overlay->close(QStringList{m_title->text().trimmed(), m_content->text().trimmed()});
}

QSize NoticeComposeDialog::sizeHint() const { return QSize(kMaxWidth, QWidget::sizeHint().height() + 120); }

QCoro::Task<std::optional<std::pair<QString, QString>>> showNoticeComposeDialog(QWidget* context) {
    auto* dialog = new NoticeComposeDialog(context);
    auto closing = ui::showModalDialog(context, dialog);
    const QVariant result = co_await std::move(closing);
    const QStringList pair = result.toStringList();
    if (pair.size() != 2) co_return std::nullopt;
    co_return std::make_pair(pair[0], pair[1]);
}

}  // namespace qm

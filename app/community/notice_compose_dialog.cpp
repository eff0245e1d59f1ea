#include "app/community/notice_compose_dialog.h"

#include "app/kit/multi_line_field.h"
#include "app/kit/text.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/kit/active_theme.h"
#include "app/kit/dialog_body.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/input_formatter.h"
#include "platform/toolkit/ui/modal_dialog.h"
#include "platform/toolkit/ui/text_field.h"

#include <QBoxLayout>

namespace qm {
namespace {

constexpr int kTitleMin = 5;
constexpr int kContentMin = 10;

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

NoticeComposeDialog::NoticeComposeDialog(QWidget* context)
    : m_body(new DialogBody([] {
          DialogBodyStyle style = DialogBodyStyle::standard();
          style.width = scaledSpacing(480);
          style.titleRole = TextRole::headline;
          return style;
      }())),
      m_title(new ui::TextField),
      m_content(new MultiLineField(kContentMax, 4, 8, MultiLineField::EnterAction::newLine)),
      m_titleCounter(nullptr),
      m_contentError(nullptr) {
    setParent(m_body);
    m_body->setObjectName(QStringLiteral("notice-compose-dialog"));
    const AppLocalizations* texts = catalogueOf(context);
    Q_ASSERT(texts);
    const ColorScheme& colors = ActiveTheme::instance().colors();
    m_body->setIcon(new ui::IconView(ui::Icon::material(u"campaign"), scaledIconSize(24), colors.primary));
    m_body->setTitle(texts->newNotice());

    auto* fields = new QWidget;
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(int(scaledSpacing(8)));
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(new ui::IconView(ui::Icon::material(u"title"), scaledIconSize(20), colors.onSurfaceVariant));
    m_title->setObjectName(QStringLiteral("notice-compose-title"));
    m_title->setLabel(texts->title());
    m_title->setFormatters({ui::lengthLimit(kTitleMax)});
    m_title->setValidator([texts](const QString& value) { return validateNoticeTitle(value, *texts); });
    titleRow->addWidget(m_title, 1);
    column->addLayout(titleRow);
    m_titleCounter = new Text({}, TextRole::small, Text::muted());
    m_titleCounter->setObjectName(QStringLiteral("notice-compose-title-counter"));
    column->addWidget(m_titleCounter, 0, Qt::AlignRight);

    auto* contentLabel = new Text(texts->messageAlt(), textFont(TextRole::label, QFont::DemiBold), Text::muted());
    contentLabel->setWordWrap(true);
    column->addWidget(contentLabel);
    auto* contentRow = new QHBoxLayout;
    contentRow->addWidget(new ui::IconView(ui::Icon::material(u"notes"), scaledIconSize(20), colors.onSurfaceVariant), 0, Qt::AlignTop);
    m_content->setObjectName(QStringLiteral("notice-compose-content"));
    contentRow->addWidget(m_content, 1);
    column->addLayout(contentRow);
    m_contentError = new Text({}, TextRole::small, Text::error());
    m_contentError->setObjectName(QStringLiteral("notice-compose-content-error"));
    m_contentError->setWordWrap(true);
    m_contentError->hide();
    column->addWidget(m_contentError);
    m_body->addContent(fields);

    auto* cancel = new ui::Button(ui::ButtonKind::text, texts->cancel());
    cancel->setObjectName(QStringLiteral("notice-compose-cancel"));
    connect(cancel, &QAbstractButton::clicked, m_body, [this] { m_body->closeDialog(); });
    m_body->addAction(cancel);
    auto* send = new ui::Button(ui::ButtonKind::filled, texts->sendToAllUsers());
    send->setObjectName(QStringLiteral("notice-compose-submit"));
    send->setIcon(ui::Icon::material(u"send"));
    connect(send, &QAbstractButton::clicked, this, &NoticeComposeDialog::submitNoticeCompose);
    m_body->addAction(send);

    // Enter in the title moves on to the message.
    connect(m_title, &ui::TextField::submitted, m_content, [this] { m_content->setFocus(Qt::TabFocusReason); });
    connect(m_title, &ui::TextField::textChanged, this, &NoticeComposeDialog::updateTitleCounter);
    updateTitleCounter();
}

void NoticeComposeDialog::updateTitleCounter() {
    m_titleCounter->setText(QStringLiteral("%1/%2").arg(m_title->text().size()).arg(kTitleMax));
}

void NoticeComposeDialog::submitNoticeCompose() {
    const AppLocalizations* texts = catalogueOf(m_body);
    const bool titleFine = m_title->validate();
    const auto contentError = texts ? validateNoticeContent(m_content->text(), *texts) : std::nullopt;
    m_contentError->setText(contentError.value_or(QString()));
    m_contentError->setVisible(contentError.has_value());
    if (!titleFine || contentError) return;
    m_body->closeDialog(QStringList{m_title->text().trimmed(), m_content->text().trimmed()});
}

QCoro::Task<std::optional<std::pair<QString, QString>>> showNoticeComposeDialog(QWidget* context) {
    auto* dialog = new NoticeComposeDialog(context);
    auto closing = ui::showModalDialog(context, dialog->body());
    const QVariant result = co_await std::move(closing);
    const QStringList pair = result.toStringList();
    if (pair.size() != 2) co_return std::nullopt;
    co_return std::make_pair(pair[0], pair[1]);
}

}  // namespace qm

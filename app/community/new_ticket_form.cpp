/*
 * Collects the subject and message of a support ticket and shows live character counts. It sends
 * nothing itself: pressing the button emits a signal, and the owner can then read the two texts,
 * switch the busy state and clear the form. Edits in either field and theme changes all end in the
 * same counter update, which sets both the numbers and their colours. The length limits are shared
 * constants, used by the fields as well as by the counters.
 */
#include "app/community/new_ticket_form.h"

#include "app/kit/multi_line_field.h"
#include "app/kit/text.h"
#include "app/community/ticket_texts.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/localization_scope.h"
#include "app/kit/active_theme.h"
#include "app/kit/button.h"
#include "app/kit/callout.h"
#include "app/kit/responsive_metrics.h"
#include "app/kit/type_scale.h"
#include "platform/toolkit/ui/icon_view.h"
#include "platform/toolkit/ui/input_formatter.h"
#include "platform/toolkit/ui/text_field.h"

#include <QBoxLayout>

namespace qm {
namespace {

// The returned row has no parent, so the caller must add it to a layout. The label takes all the
// spare width, which pushes the counter to the far end.
QHBoxLayout* labelRow(const QString& label, QLabel* counter) {
    auto* row = new QHBoxLayout;
    auto* text = plainLabel(label, textFont(TextRole::body, QFont::DemiBold), {}, LabelOptions().singleLine());
    setColorRole(text, ColorRole::text);
    row->addWidget(text, 1);
    row->addWidget(counter);
    return row;
}

}  // namespace

// The child widgets are created without a parent and are adopted as the layouts take them in. The
// button stays null until its text has been looked up further down, so nothing before that point
// may use it.
NewTicketForm::NewTicketForm(QWidget* parent)
    : QWidget(parent),
      m_subject(new ui::TextField),
      m_message(new MultiLineField(kMessageMax, 5, 8, MultiLineField::EnterAction::newLine)),
      m_subjectCounter(plainLabel({}, textFont(TextRole::small), {}, LabelOptions().singleLine())),
      m_messageCounter(plainLabel({}, textFont(TextRole::small), {}, LabelOptions().singleLine())),
      m_submit(nullptr) {
    setObjectName(QStringLiteral("support-new-ticket-form"));
    // The catalogue is found through the parent, and the texts are read from it once, during
    // construction. Without a catalogue every text is empty and the form still gets built.
    const AppLocalizations* texts = catalogueOf(parent);
    auto text = [texts](QString (AppLocalizations::*key)() const) { return texts ? (texts->*key)() : QString(); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, int(scaledSpacing(16)), 0, int(scaledSpacing(16)));
    column->setSpacing(int(scaledSpacing(8)));

    m_subjectCounter->setObjectName(QStringLiteral("support-subject-counter"));
    column->addLayout(labelRow(text(&AppLocalizations::subject), m_subjectCounter));
    auto* subjectRow = new QHBoxLayout;
    subjectRow->setSpacing(int(scaledSpacing(8)));
    auto* envelope = new ui::IconView(ui::Icon::fromCodePoint(ui::IconFamily::faRegular, 61664), scaledIconSize(18), {});
    setColorRole(envelope, ColorRole::muted);
    subjectRow->addWidget(envelope);
    m_subject->setObjectName(QStringLiteral("support-subject-field"));
    m_subject->setHint(text(&AppLocalizations::enterSubject));
    // This is the same constant that the counter shows after the slash, so the limit and its
    // display change together.
    m_subject->setFormatters({ui::lengthLimit(kSubjectMax)});
    subjectRow->addWidget(m_subject, 1);
    column->addLayout(subjectRow);
    column->addSpacing(int(scaledSpacing(8)));

    m_messageCounter->setObjectName(QStringLiteral("support-message-counter"));
    column->addLayout(labelRow(text(&AppLocalizations::message), m_messageCounter));
    m_message->setObjectName(QStringLiteral("support-message-field"));
    m_message->setHint(text(&AppLocalizations::describeIssueHint));
    column->addWidget(m_message);
    column->addSpacing(int(scaledSpacing(16)));

    // The press is passed on as it is, without looking at the fields; any check of their content
    // belongs to whoever handles the signal.
    m_submit = new Button(QStringLiteral("support-submit-button"), text(&AppLocalizations::submitTicket), ButtonStyle::progress(),
                          [this] { Q_EMIT submitPressed(); });
    m_submit->setIcon(ui::Icon::fromCodePoint(ui::IconFamily::faRegular, 61912));
    column->addWidget(m_submit);
    column->addSpacing(int(scaledSpacing(16)));
    auto* responseTime = new Callout(Tone::info, ui::Icon::fromCodePoint(ui::IconFamily::faSolid, 61530),
                                     text(&AppLocalizations::responseTime), text(&AppLocalizations::responseTimeHint));
    responseTime->setObjectName(QStringLiteral("support-response-time"));
    column->addWidget(responseTime);
    column->addStretch(1);

    // The keyboard's Next: on to the message.
    connect(m_subject, &ui::TextField::submitted, m_message, [this] { m_message->setFocus(Qt::TabFocusReason); });
    connect(m_subject, &ui::TextField::textChanged, this, &NewTicketForm::updateCounters);
    connect(m_message, &MultiLineField::textEdited, this, &NewTicketForm::updateCounters);
    // Labels with a colour role are restyled in one go, but the counters have no role: their
    // colour depends on the text length and has to be worked out again. Passing this as the
    // context ends the connection with the form, since the theme object is shared and does not
    // belong to it.
    connect(&ActiveTheme::instance(), &ActiveTheme::changed, this, [this] {
        restyleColorRoles(this);
        updateCounters();
    });
    // The counters were created empty, so this first call gives them their starting "0/" text.
    updateCounters();
}

QString NewTicketForm::subject() const { return m_subject->text(); }
QString NewTicketForm::message() const { return m_message->text(); }

void NewTicketForm::clear() {
    m_subject->setText({});
    m_message->clear();
    // Called directly so that the counters return to zero whether or not the fields signal a
    // change made by code.
    updateCounters();
}

// Nothing here ends the busy state, so the owner must call again with false, also after a failed
// submit.
void NewTicketForm::setSubmitting(bool submitting) { m_submit->setBusy(submitting); }

void NewTicketForm::updateCounters() {
    // Read on each call rather than stored, which is what lets a theme change reach the counters.
    const QColor muted = ActiveTheme::instance().colors().onSurfaceVariant;
    // Lengths are UTF-16 units of the untrimmed text, so blanks count and some emoji count twice.
    const qsizetype subject = m_subject->text().size();
    const qsizetype message = m_message->text().size();
    m_subjectCounter->setText(QStringLiteral("%1/%2").arg(subject).arg(kSubjectMax));
    setLabelColor(m_subjectCounter, counterColor(counterLevel(subject, kSubjectMax, 20, 0), muted));
    m_messageCounter->setText(QStringLiteral("%1/%2").arg(message).arg(kMessageMax));
    setLabelColor(m_messageCounter, counterColor(counterLevel(message, kMessageMax, 100, 50), muted));
}

}  // namespace qm

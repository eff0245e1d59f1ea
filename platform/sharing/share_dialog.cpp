/*
 * Builds the panel of the share sheet from a request: a title, the shortened text, the file names,
 * a row of buttons and a hidden line for problems. Button clicks are passed straight on as the
 * dialog's own signals, and nothing here copies, saves or closes. The labels take their colours
 * from the shared theme, once during construction and again whenever the theme changes. The
 * request is read only in the constructor and not kept.
 */
#include "platform/sharing/share_dialog.h"

#include "platform/toolkit/ui/button.h"
#include "platform/toolkit/ui/kit_theme.h"

#include <QBoxLayout>
#include <QLabel>

namespace qm::sharing {
namespace {

constexpr int kWidth = 400;
constexpr int kPadding = 24;
constexpr int kPreviewLines = 6;

QLabel* plainLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Shared text and file names come from outside the dialog, so any markup in them is shown as
    // typed and not rendered.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

// The first lines of the text; a share can be long and the panel is not.
QString preview(const QString& text) {
    // Counts line breaks, not wrapped lines: six lines are shown whole, while of seven the first
    // six are shown, followed by a line with "…". One very long line therefore passes uncut.
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() <= kPreviewLines) return text;
    return lines.mid(0, kPreviewLines).join(QLatin1Char('\n')) + QStringLiteral("\n…");
}

}  // namespace

ShareDialog::ShareDialog(const ShareRequest& request, QWidget* parent)
    : QWidget(parent),
      m_title(plainLabel(QStringLiteral("share-sheet-title"), this)),
      m_text(plainLabel(QStringLiteral("share-sheet-text"), this)),
      m_files(plainLabel(QStringLiteral("share-sheet-files"), this)),
      m_problem(plainLabel(QStringLiteral("share-sheet-problem"), this)) {
    setObjectName(QStringLiteral("share-sheet"));
    m_title->setText(QStringLiteral("Share"));
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    m_text->setText(preview(request.text));
    // A request may carry only text or only files; the label with nothing to show is hidden so
    // that it takes no room in the column.
    m_text->setVisible(!request.text.isEmpty());
    QStringList names;
    for (const SharedFile& file : request.files) names << file.name;
    m_files->setText(names.join(QLatin1Char('\n')));
    m_files->setVisible(!names.isEmpty());
    m_problem->hide();

    auto* cancel = new ui::Button(ui::ButtonKind::text, QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("share-sheet-cancel"));
    auto* copy = new ui::Button(ui::ButtonKind::filled, QStringLiteral("Copy"), this);
    copy->setObjectName(QStringLiteral("share-sheet-copy"));
    connect(cancel, &QAbstractButton::clicked, this, &ShareDialog::cancelChosen);
    connect(copy, &QAbstractButton::clicked, this, &ShareDialog::copyChosen);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    // Saving applies to files only, so a request with just text offers Cancel and Copy. The
    // stretch added before this keeps Cancel at the left edge and the other buttons at the right.
    if (!request.files.isEmpty()) {
        auto* save = new ui::Button(ui::ButtonKind::outlined, QStringLiteral("Save files…"), this);
        save->setObjectName(QStringLiteral("share-sheet-save"));
        connect(save, &QAbstractButton::clicked, this, &ShareDialog::saveChosen);
        buttons->addWidget(save);
    }
    buttons->addWidget(copy);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(12);
    column->addWidget(m_title);
    column->addWidget(m_text);
    column->addWidget(m_files);
    column->addLayout(buttons);
    column->addWidget(m_problem);

    // Called directly once because the signal connected below reports later changes only.
    applyTheme();
    connect(&ui::KitTheme::instance(), &ui::KitTheme::changed, this, &ShareDialog::applyTheme);
}

void ShareDialog::showProblem(const QString& text) {
    m_problem->setText(text);
    m_problem->show();
    if (parentWidget()) parentWidget()->update();
}

// The width is fixed and the height follows from the layout, so hidden labels make the panel
// shorter.
QSize ShareDialog::sizeHint() const { return {kWidth, QWidget::sizeHint().height()}; }

void ShareDialog::applyTheme() {
    const ui::TextFieldStyle& text = ui::KitTheme::instance().styles().textField;
    // Changes one colour in a copy of the label's own palette, which leaves its other colours as
    // they were.
    const auto colour = [](QLabel* label, const QColor& color) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, color);
        label->setPalette(palette);
    };
    colour(m_title, text.textColor);
    colour(m_text, text.textColor);
    colour(m_files, text.hintColor);
    colour(m_problem, text.errorColor);
}

}  // namespace qm::sharing

#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

class QLabel;

namespace qm {

class AppLocalizations;
class DialogBody;
class MultiLineField;
namespace ui { class TextField; }

// The length rules of a new notice, on the trimmed texts: a title of 5 to 100 characters,
// a message of at least 10. Each answers the hint to show, or nothing when the text passes.
std::optional<QString> validateNoticeTitle(const QString& text, const AppLocalizations& texts);
std::optional<QString> validateNoticeContent(const QString& text, const AppLocalizations& texts);

// The administrator's form for a notice to all users. Sending checks both fields first and
// closes with the trimmed title and message; Cancel closes with nothing. It lives as long as
// the dialog's body.
class NoticeComposeDialog : public QObject {
    Q_OBJECT
public:
    static constexpr int kTitleMax = 100;
    static constexpr int kContentMax = 5000;

    explicit NoticeComposeDialog(QWidget* context);

    DialogBody* body() const { return m_body; }

    // Validates and, when both fields pass, closes the dialog with its pair.
    void submitNoticeCompose();

private:
    void updateTitleCounter();

    DialogBody* m_body;
    ui::TextField* m_title;
    MultiLineField* m_content;
    QLabel* m_titleCounter;
    QLabel* m_contentError;
};

// Opens the dialog over `context`; the trimmed (title, message), or nothing when cancelled.
QCoro::Task<std::optional<std::pair<QString, QString>>> showNoticeComposeDialog(QWidget* context);

}  // namespace qm

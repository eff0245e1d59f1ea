#pragma once

#include <QWidget>

class QLabel;

namespace qm {

class MultiLineField;
class Button;
namespace ui { class TextField; }

// The new-ticket form: a subject of at most 100 characters and a message of at most 1000,
// each with its length counter, the submit button and the note on response times.
class NewTicketForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSubjectMax = 100;
    static constexpr int kMessageMax = 1000;

    explicit NewTicketForm(QWidget* parent = nullptr);

    QString subject() const;
    QString message() const;
    void clear();
    void setSubmitting(bool submitting);

Q_SIGNALS:
    void submitPressed();

private:
    void updateCounters();

    ui::TextField* m_subject;
    MultiLineField* m_message;
    QLabel* m_subjectCounter;
    QLabel* m_messageCounter;
    Button* m_submit;
};

}  // namespace qm

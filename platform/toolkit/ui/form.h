#pragma once

#include <QWidget>

namespace qm::ui {

// A group of text fields checked together: validate() runs every field's validator, shows
// each field's error, and answers whether all passed. Enter in a field submits the form.
class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);

    bool validate();

Q_SIGNALS:
    // Emitted on Enter in any field once validate() passed.
    void submitted();

protected:
    void childEvent(QChildEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void connectFields();
    void onFieldSubmitted();
};

}  // namespace qm::ui
